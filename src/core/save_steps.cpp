#include "core/save_steps.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

#include "core/fifo_waiting.h"

namespace wobble::saving {

std::function<bool(std::size_t)> &writeFailureHook() {
  static std::function<bool(std::size_t)> hook;
  return hook;
}

FileWriteResult failure(int error) { return {false, std::strerror(error), {}}; }

std::string folderOf(const std::string &path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int writeAll(int fd, const FileContent &content, const std::string &path) {
  std::size_t before = 0;  // bytes of the earlier pieces
  for (const std::span<const std::uint8_t> bytes : content) {
    std::size_t written = 0;
    while (written < bytes.size()) {
      if (writeFailureHook() && !writeFailureHook()(before + written)) return ENOSPC;
      // In pieces of at most 1 MiB, so a full disk is met part-way rather than all at once.
      const std::size_t piece = std::min<std::size_t>(bytes.size() - written, std::size_t{1} << 20);
      const ssize_t n = ::write(fd, bytes.data() + written, piece);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {  // a non-blocking pipe that is full: wait until it drains
          if (const int error = waitUntilReady(fd, POLLOUT, path); error != 0) return error;
          continue;
        }
        return errno;
      }
      if (n == 0) return EIO;
      written += static_cast<std::size_t>(n);
    }
    before += bytes.size();
  }
  return 0;
}

void flushFolder(const std::string &folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace wobble::saving
