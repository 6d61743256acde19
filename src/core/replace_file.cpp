/*
 * Replaces a file's content by writing a temporary file beside it, setting its mode, flushing it
 * and renaming it over the target. Each failure path closes the file if it is still open and
 * removes the temporary. A single static hook can make any write fail as a full disk would.
 */
#include "core/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

namespace wobble {
namespace {

// Shared by every call; when empty, no failure is injected.
std::function<bool(std::size_t)>& writeFailureHook() {
  static std::function<bool(std::size_t)> hook;
  return hook;
}

// "a/b.wav" gives "a", "/b.wav" gives "/", "b.wav" gives ".", so the temporary is made in the
// target's own folder.
std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string systemError(int error) { return std::strerror(error); }

// The permissions a newly created file would get: 0666 less the umask.
mode_t newFileMode() {
  // The umask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void setWriteFailureHookForTesting(std::function<bool(std::size_t)> hook) {
  writeFailureHook() = std::move(hook);
}

FileWriteResult replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return {false, systemError(ENOENT)};
  // mkstemp fills the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::string pattern = folderOf(path) + "/.wobbletone-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {false, systemError(errno)};
  const std::string tempPath(name.data());

  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(tempPath.c_str());
    return FileWriteResult{false, systemError(error)};
  };

  std::size_t written = 0;
  while (written < bytes.size()) {
    if (writeFailureHook() && !writeFailureHook()(written)) return fail(ENOSPC);
    // In pieces of at most 1 MiB, so a full disk is met part-way rather than all at once.
    const std::size_t piece = std::min<std::size_t>(bytes.size() - written, std::size_t{1} << 20);
    // A short write advances `written` by n and the loop sends the rest; EINTR retries the same
    // piece.
    const ssize_t n = ::write(fd, bytes.data() + written, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file 0600.
  if (::fchmod(fd, newFileMode()) != 0) return fail(errno);
  // Flushing before the rename ensures the target name never points at unwritten data after a
  // crash.
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(tempPath.c_str());
    return {false, systemError(error)};
  }
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(tempPath.c_str());
    return {false, systemError(error)};
  }
  return {true, {}};
}

}  // namespace wobble
