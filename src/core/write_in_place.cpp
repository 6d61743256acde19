#include "core/write_in_place.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "core/save_leftovers.h"
#include "core/save_steps.h"

namespace wobble::saving {
namespace {

// Reads what a descriptor holds from its start, up to `limit` bytes; false when
// it holds more or cannot be read.
bool readUpTo(int fd, std::size_t limit, std::string &content) {
  content.clear();
  std::array<char, 65536> piece{};
  off_t offset = 0;
  while (true) {
    const ssize_t n = ::pread(fd, piece.data(), piece.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    content.append(piece.data(), static_cast<std::size_t>(n));
    if (content.size() > limit) return false;
    offset += n;
  }
}

// Makes `folder` and its parents, owner-only where it creates them.
bool makeFolders(const std::string &folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Copies the whole of `from` (read from its start, `size` bytes) into a new file `path`, by
// way of a partial one beside it, flushed with its folder: the old content of a file about
// to be written in place. 0 or the errno.
int writeBackup(int from, off_t size, const std::string &path, const std::string &target, const struct stat &identity) {
  const std::size_t markerAt = path.rfind(kBackupMarker);
  const std::string partialStart = path.substr(0, markerAt) + std::string(kPartialBackupMarker) +
                                   path.substr(markerAt + std::string_view(kBackupMarker).size()) + "-";
  // A name no file had before, made here and locked until the copy is done: only such a file
  // is ever removed as a partial backup.
  std::string partial;
  Descriptor to;
  for (int attempt = 0; attempt < 100 && to.get() < 0; ++attempt) {
    partial = partialStart + sixRandomLetters();
    to = Descriptor(::open(partial.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (to.get() < 0 && errno != EEXIST) break;
  }
  if (to.get() < 0) return errno;
  ::flock(to.get(), LOCK_EX);
  markBackupOf(to.get(), target, identity);
  // Copied by the kernel, file to file; between file systems it cannot, through a buffer.
  int error = 0;
  off_t offset = 0;
  bool byKernel = true;
  while (true) {
    ssize_t n = -1;
    if (byKernel) {
      n = ::copy_file_range(from, &offset, to.get(), nullptr, std::size_t{1} << 30, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
        byKernel = false;
        continue;
      }
    } else {
      std::array<char, 65536> piece{};
      n = ::pread(from, piece.data(), piece.size(), offset);
      if (n > 0 && ::write(to.get(), piece.data(), static_cast<std::size_t>(n)) != n) {
        error = errno != 0 ? errno : EIO;
        break;
      }
      if (n > 0) offset += n;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
  }
  // Only a copy of every byte is a backup (the file is locked: nothing of ours changed it).
  if (error == 0 && offset != size) error = EIO;
  if (error == 0 && ::fsync(to.get()) != 0) error = errno;
  if (const int closeError = to.close(); error == 0) error = closeError;
  if (error == 0 && ::link(partial.c_str(), path.c_str()) != 0) error = errno;  // never over another file
  ::unlink(partial.c_str());
  if (error != 0) return error;
  flushFolder(folderOf(path));
  return 0;
}

// The backup of `target`: beside it as "<name>.wobbletone-backup-<pid>", where the user
// will see it; else, in a folder where nothing can be made, in the state folder. Empty
// when neither could be written, with `why` saying what stopped each.
std::string backUp(int from, off_t size, const std::string &target, const struct stat &identity, std::string &why) {
  const std::string suffix = kBackupMarker + std::to_string(::getpid());
  std::string beside = target + suffix;
  const int besideError = writeBackup(from, size, beside, target, identity);
  if (besideError == 0) return beside;
  why = std::string("beside it: ") + std::strerror(besideError);
  const std::string folder = backupStateFolder();
  if (folder.empty()) {
    why += "; no folder for backups: HOME is not set";
    return {};
  }
  if (!makeFolders(folder)) {
    why += "; in " + folder + ": " + std::strerror(errno);
    return {};
  }
  // The file's name, shortened to leave room for the marker within a name's 255 bytes.
  std::string name = target.substr(target.find_last_of('/') + 1);
  name.resize(std::min<std::size_t>(name.size(), 200));
  const std::string kept = folder + "/" + name + suffix;
  const int stateError = writeBackup(from, size, kept, target, identity);
  if (stateError == 0) return kept;
  why += "; in " + folder + ": " + std::strerror(stateError);
  return {};
}

// Takes the file's lock, which every in-place save of it holds from before it looks for a
// backup until its backup is gone: two saves of one file never both copy it, nor one copy
// what the other is writing. A lock someone else holds for long is waited out for a while,
// then the save is refused rather than made unguarded.
int lockFile(int fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return 0;  // a file system without locks: nothing to wait for
    ::usleep(20000);
  }
  return EWOULDBLOCK;
}

// The first bytes of a file written in place are written last and held at zero until then:
// every format this program writes starts with a signature there ("RIFF", "fLaC", "OggS",
// "ID3", "< Wobbletone"), so a write cut short leaves a file its readers refuse rather than
// one that passes for whole.
constexpr std::size_t kSignatureBytes = 4;

}  // namespace

std::string backupStateFolder() {
  const char *state = std::getenv("XDG_STATE_HOME");
  const char *home = std::getenv("HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    return {};
  }
  return base + "/wobbletone/backups";
}

FileWriteResult overwriteInPlace(const std::string &path, const FileContent &bytes, std::string &keptBackup) {
  Descriptor fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0 && errno == EACCES && ::access(path.c_str(), W_OK) == 0) {
    // Writable but not readable: its old content cannot be copied.
    return {false, "its old content cannot be read for a backup, so it was left as it was", {}};
  }
  if (fd.get() < 0) return failure(errno);
  if (lockFile(fd.get()) != 0) return {false, "another program is writing it, so it was left as it was", {}};
  struct stat identity {};
  if (::fstat(fd.get(), &identity) != 0) return failure(errno);
  constexpr std::size_t kLargestKeptForRestore = std::size_t{64} << 20;
  std::string old;
  const bool canRestore = readUpTo(fd.get(), kLargestKeptForRestore, old);

  // A backup an earlier save left holds the content the file had before that save was cut
  // short: it stays as it is, and the file (perhaps torn since) is never copied over it.
  // Otherwise the old content is copied whole and flushed before the file is touched at all.
  const std::string state = backupStateFolder();
  std::string backup = earlierBackup(path, identity, state);
  const bool backupMadeNow = backup.empty();
  if (backupMadeNow) {
    std::string why;
    backup = backUp(fd.get(), identity.st_size, path, identity, why);
    if (backup.empty()) {
      return {false, "no backup of its old content could be made (" + why + "), so it was left as it was", {}};
    }
  }

  // The content, its signature held back: zeros over the old one first, flushed, so from
  // here on a kill leaves a file no reader takes for whole; then room for the rest (a full
  // disk met before the old content is overwritten), the rest, and the signature last.
  std::vector<std::uint8_t> signature;
  for (const std::span<const std::uint8_t> piece : bytes) {
    for (std::size_t i = 0; i < piece.size() && signature.size() < kSignatureBytes; ++i) signature.push_back(piece[i]);
  }
  std::span<const std::uint8_t> rest[2];
  std::size_t skip = signature.size();
  std::size_t n = 0;
  for (const std::span<const std::uint8_t> piece : bytes) {
    const std::size_t cut = std::min(skip, piece.size());
    skip -= cut;
    rest[n++] = piece.subspan(cut);
  }
  const std::vector<std::uint8_t> zeros(signature.size(), 0);
  int error = 0;
  if (!zeros.empty() && ::pwrite(fd.get(), zeros.data(), zeros.size(), 0) != static_cast<ssize_t>(zeros.size())) {
    error = errno != 0 ? errno : EIO;
  }
  if (error == 0 && ::fdatasync(fd.get()) != 0) error = errno;
  if (error == 0 && bytes.size() != 0 && ::fallocate(fd.get(), 0, 0, static_cast<off_t>(bytes.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    error = errno;
  }
  if (error == 0 && ::lseek(fd.get(), static_cast<off_t>(signature.size()), SEEK_SET) < 0) error = errno;
  if (error == 0) error = writeAll(fd.get(), FileContent(rest[0], rest[1]));
  if (error == 0 && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (error == 0 && !signature.empty() &&
      ::pwrite(fd.get(), signature.data(), signature.size(), 0) != static_cast<ssize_t>(signature.size())) {
    error = errno != 0 ? errno : EIO;
  }
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (error != 0) {
    // This save's backup goes only once the old content is back whole; a file too large to
    // keep in memory, or a restore that fails too, leaves it torn and the backup for the user.
    const bool restored = canRestore &&
                          ::pwrite(fd.get(), old.data(), old.size(), 0) == static_cast<ssize_t>(old.size()) &&
                          ::ftruncate(fd.get(), static_cast<off_t>(old.size())) == 0 && ::fsync(fd.get()) == 0;
    if (restored && backupMadeNow) {
      ::unlink(backup.c_str());
    } else if (!restored) {
      keptBackup = backup;
    }
    return failure(error);
  }
  // The backup this save made goes once the new content is whole; one an earlier save left
  // is the user's to look at and to remove.
  if (backupMadeNow) {
    ::unlink(backup.c_str());
    flushFolder(folderOf(backup));
  }
  if (const int closeError = fd.close(); closeError != 0) return failure(closeError);
  return {true, {}, {}};
}

}  // namespace wobble::saving
