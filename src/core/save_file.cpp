#include "core/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fifo_waiting.h"

namespace wobble {
namespace {

std::function<bool(std::size_t)> &writeFailureHook() {
  static std::function<bool(std::size_t)> hook;
  return hook;
}

FileWriteResult failure(int error) { return {false, std::strerror(error), {}}; }

// Closes a descriptor on every way out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  Descriptor &operator=(Descriptor &&other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, returning close()'s errno (0 when it succeeded).
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

std::string folderOf(const std::string &path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes all of the content at the descriptor's position; returns 0 or the errno.
int writeAll(int fd, const FileContent &content) {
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
          pollfd waiting{fd, POLLOUT, 0};
          if (::poll(&waiting, 1, -1) < 0 && errno != EINTR) return errno;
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

// The name a chain of symbolic links ends in, also when the last link dangles
// (the new file is then made where it points). Relative links are read from the
// link's folder.
int resolveLinks(const std::string &path, std::string &resolved) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      resolved = current;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      resolved = current;
      return 0;
    }
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;
    std::string next(target.data(), static_cast<std::size_t>(length));
    if (next.empty()) return ENOENT;
    if (next.front() != '/' && current.find('/') != std::string::npos) next = folderOf(current) + "/" + next;
    current = next;
  }
  return ELOOP;
}

// Flushes a folder's entries, so a rename in it survives a crash. Some file
// systems refuse: nothing more can be done there.
void flushFolder(const std::string &folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// Whether `name` is one of this program's temporary files, ".wobbletone-save-<pid>-<six
// letters or digits>", and if so the pid of the process that made it.
bool temporaryWriter(std::string_view name, pid_t &writer) {
  const std::string_view prefix = kTemporaryFilePrefix;
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() != dash + 7) return false;
  long long pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  for (const char c : name.substr(dash + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  writer = static_cast<pid_t>(pid);
  return pid > 0;
}

// Removes temporary files of saves that were killed before their rename. A file is taken
// for one only by all of: its name (with the pid of the process that made it), that
// process being gone, and no lock on it (a writer holds an exclusive lock until the
// rename). A user's own ".wobbletone-backup" is none of these.
void removeStaleTemporaries(const std::string &folder) {
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent *entry = ::readdir(dir)) {
    pid_t writer = 0;
    if (!temporaryWriter(entry->d_name, writer)) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // the writer may still be at work
    Descriptor fd(::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the same file under that name (not one a new save has just made).
    struct stat named {};
    if (::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

std::string randomTemporaryName(const std::string &folder) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = folder + "/" + kTemporaryFilePrefix + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 6; ++i) name += kLetters[pick(generator)];
  return name;
}

// The file being written before it replaces the target. Where the file system
// allows, it has no name until it is complete, so a kill while writing leaves
// nothing behind; once named it is locked (see removeStaleTemporaries) and
// renamed at once.
class TemporaryFile {
 public:
  // Returns 0 or the errno of the failed creation.
  int create(const std::string &folder) {
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      unnamed_ = true;
    } else {
      // File systems without unnamed files: a named one, locked from the start.
      for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        name_ = randomTemporaryName(folder);
        fd_ = ::open(name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
      }
      if (fd_ < 0) {
        name_.clear();
        return errno;
      }
    }
    ::flock(fd_, LOCK_EX);
    return 0;
  }

  // Gives an unnamed file its temporary name in `folder`.
  int name(const std::string &folder) {
    if (!unnamed_) return 0;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string candidate = randomTemporaryName(folder);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          ::linkat(fd_, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0) {
        name_ = candidate;
        unnamed_ = false;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int fd() const { return fd_; }
  const std::string &path() const { return name_; }
  void renamed() { name_.clear(); }

  ~TemporaryFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
  bool unnamed_ = false;
  std::string name_;
};

// The permissions a newly created file gets: 0666 less the umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Copies every extended attribute of `from` onto the open file `to`: POSIX ACLs are kept as
// ones, and so are a user's own tags. False when one could not be carried over (an
// attribute the file system gives every new file, such as a security label it already
// holds with the same value, counts as carried).
bool copyExtendedAttributes(const std::string &from, int to) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;  // a file system without them
  std::vector<char> names(static_cast<std::size_t>(size));
  if (size > 0 && (size = ::listxattr(from.c_str(), names.data(), names.size())) < 0) return false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size); at += std::strlen(names.data() + at) + 1) {
    const char *name = names.data() + at;
    ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(length));
    if (length > 0 && (length = ::getxattr(from.c_str(), name, value.data(), value.size())) < 0) return false;
    if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0) == 0) continue;
    std::vector<char> held(value.size());
    if (::fgetxattr(to, name, held.data(), held.size()) != length || held != value) return false;
  }
  return true;
}

// Temporary file, write, flush, rename over `target`. `existing` is the target's status
// when there is one; its owner, group, mode and extended attributes carry over. When they
// cannot (no temporary file can be made in the folder, the owner cannot be given to the new
// file, an attribute cannot be copied), `inPlaceInstead` tells the caller to write through
// the existing file instead, which keeps them all.
FileWriteResult replaceByRename(const std::string &target, const struct stat *existing, const FileContent &bytes,
                                bool &inPlaceInstead) {
  inPlaceInstead = false;
  const std::string folder = folderOf(target);
  removeStaleTemporaries(folder);
  TemporaryFile temp;
  if (const int error = temp.create(folder); error != 0) {
    inPlaceInstead = true;
    return failure(error);
  }
  if (const int error = writeAll(temp.fd(), bytes); error != 0) return failure(error);
  if (existing != nullptr) {
    // Ownership first: changing it clears set-id bits, which the mode then restores; the
    // mode before the attributes, so an ACL's entries end consistent with it.
    if (::fchown(temp.fd(), existing->st_uid, existing->st_gid) != 0) {
      inPlaceInstead = true;
      return failure(errno);
    }
    if (::fchmod(temp.fd(), existing->st_mode & 07777) != 0) return failure(errno);
    if (!copyExtendedAttributes(target, temp.fd())) {
      inPlaceInstead = true;
      return failure(ENOTSUP);
    }
  } else if (::fchmod(temp.fd(), newFileMode()) != 0) {
    return failure(errno);
  }
  if (::fsync(temp.fd()) != 0) return failure(errno);
  if (const int error = temp.name(folder); error != 0) return failure(error);
  if (::rename(temp.path().c_str(), target.c_str()) != 0) return failure(errno);
  temp.renamed();
  flushFolder(folder);
  return {true, {}, {}};
}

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

// The folder for backups that cannot sit beside their file (a read-only folder):
// $XDG_STATE_HOME/wobbletone/backups, or ~/.local/state/wobbletone/backups.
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

// Makes `folder` and its parents, owner-only where it creates them.
bool makeFolders(const std::string &folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A backup while it is being written: it takes its backup name only once whole, so a kill
// during the copy (when the file itself is still untouched) leaves nothing that claims to
// hold the old content; the next save removes such a part whose writer is gone.
constexpr std::string_view kPartialBackupMarker = ".wobbletone-partial-";

// Copies the whole of `from` (read from its start) into a new file `path`, by way of a
// partial one beside it, flushed with its folder: the old content of a file about to be
// written in place. 0 or the errno.
int writeBackup(int from, const std::string &path) {
  const std::size_t markerAt = path.rfind(kBackupMarker);
  const std::string partial = path.substr(0, markerAt) + std::string(kPartialBackupMarker) +
                              path.substr(markerAt + std::string_view(kBackupMarker).size());
  Descriptor to(::open(partial.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (to.get() < 0) return errno;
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
// when neither could be written: the save goes on, its target marked while torn.
std::string backUp(int from, const std::string &target) {
  const std::string suffix = kBackupMarker + std::to_string(::getpid());
  std::string beside = target + suffix;
  if (writeBackup(from, beside) == 0) return beside;
  const std::string folder = backupStateFolder();
  if (folder.empty() || !makeFolders(folder)) return {};
  // The file's name, shortened to leave room for the marker within a name's 255 bytes.
  std::string name = target.substr(target.find_last_of('/') + 1);
  name.resize(std::min<std::size_t>(name.size(), 200));
  const std::string kept = folder + "/" + name + suffix;
  return writeBackup(from, kept) == 0 ? kept : std::string();
}

// The first bytes of a file written in place are written last and held at zero until then:
// every format this program writes starts with a signature there ("RIFF", "fLaC", "OggS",
// "ID3", "< Wobbletone"), so a write cut short leaves a file its readers refuse rather than
// one that passes for whole.
constexpr std::size_t kSignatureBytes = 4;

// Truncate and write through the existing inode: hard links, the owner, the mode and the
// attributes stay. The old content is first copied to a backup beside the file (see
// backUp), removed once the new content is whole and flushed; a kill in between leaves the
// backup, which the next save reports. Room is claimed first where the file system can, so
// a full disk is met before the old content is touched; should a write still fail, the old
// content is put back (files of the size this program writes are kept in memory for that).
FileWriteResult overwriteInPlace(const std::string &path, const FileContent &bytes) {
  Descriptor fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) fd = Descriptor(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return failure(errno);
  constexpr std::size_t kLargestKeptForRestore = std::size_t{64} << 20;
  std::string old;
  const bool canRestore = readUpTo(fd.get(), kLargestKeptForRestore, old);
  if (bytes.size() != 0 && ::fallocate(fd.get(), 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    const int error = errno;
    if (canRestore) [[maybe_unused]]
      const int ignored = ::ftruncate(fd.get(), static_cast<off_t>(old.size()));
    return failure(error);
  }
  const std::string backup = backUp(fd.get(), path);

  // The content, its signature held back: zeros over the old one first, then the rest,
  // then the signature.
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
    if (canRestore && ::pwrite(fd.get(), old.data(), old.size(), 0) == static_cast<ssize_t>(old.size())) {
      [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), static_cast<off_t>(old.size()));
      ::fsync(fd.get());
    }
    if (!backup.empty()) ::unlink(backup.c_str());
    return failure(error);
  }
  if (const int closeError = fd.close(); closeError != 0) return failure(closeError);
  if (!backup.empty()) {
    ::unlink(backup.c_str());
    flushFolder(folderOf(backup));
  }
  return {true, {}, {}};
}

// Backups left by in-place saves that were killed (their writer is gone) in `folder`, as
// one sentence naming them; empty when there are none.
std::string interruptedSaves(const std::string &folder) {
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::vector<std::string> found;
  const std::string_view marker = kBackupMarker;
  // The pid after `marker` at the end of `name`, or 0.
  const auto writerAfter = [](std::string_view name, std::string_view marker) -> pid_t {
    const std::size_t at = name.rfind(marker);
    if (at == std::string_view::npos || at == 0) return 0;
    const std::string_view digits = name.substr(at + marker.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(digits)));
  };
  const auto gone = [](pid_t writer) { return ::kill(writer, 0) != 0 && errno == ESRCH; };
  while (const dirent *entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (const pid_t writer = writerAfter(name, marker); writer > 0 && gone(writer)) {
      found.push_back(folder + "/" + std::string(name));
    } else if (const pid_t copier = writerAfter(name, kPartialBackupMarker); copier > 0 && gone(copier)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);  // its file was never touched
    }
  }
  ::closedir(dir);
  if (found.empty()) return {};
  std::sort(found.begin(), found.end());
  std::string text = "An earlier save was cut short; the old content of the file it was writing is kept in ";
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i > 0) text += i + 1 == found.size() ? " and " : ", ";
    text += found[i];
  }
  return text + ".";
}

// A FIFO, a device or a terminal: written as it is, never replaced. Where opens may not
// wait, a FIFO without a reader is refused at once (the open fails rather than waits).
FileWriteResult writeDirectly(const std::string &path, const FileContent &bytes) {
  const bool mayWait = fifoOpensMayWait();
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (mayWait ? 0 : O_NONBLOCK)));
  if (fd.get() < 0 && errno == ENXIO && !mayWait) return {false, kNoFifoReader, {}};
  if (fd.get() < 0) return failure(errno);
  if (const int error = writeAll(fd.get(), bytes); error != 0) return failure(error);
  if (const int error = fd.close(); error != 0) return failure(error);
  return {true, {}, {}};
}

}  // namespace

namespace {
FileWriteResult saveByTheRules(const std::string &path, const FileContent &bytes);
}  // namespace

void setWriteFailureHookForTesting(std::function<bool(std::size_t)> hook) { writeFailureHook() = std::move(hook); }

FileWriteResult writeToDescriptor(int fd, const FileContent &bytes) {
  if (const int error = writeAll(fd, bytes); error != 0) return failure(error);
  return {true, {}, {}};
}

FileWriteResult saveFile(const std::string &path, const FileContent &bytes) {
  FileWriteResult result = saveByTheRules(path, bytes);
  // Told after every save into the folder (and into any folder for the state folder's),
  // until the user has dealt with the backup.
  std::string notice = interruptedSaves(folderOf(path));
  if (const std::string state = backupStateFolder(); !state.empty()) {
    const std::string more = interruptedSaves(state);
    notice += notice.empty() || more.empty() ? more : " " + more;
  }
  result.notice = std::move(notice);
  return result;
}

namespace {

FileWriteResult saveByTheRules(const std::string &path, const FileContent &bytes) {
  if (path.empty()) return failure(ENOENT);
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) return failure(errno);
    std::string resolved;  // a new file, or one a dangling link points to
    if (const int error = resolveLinks(path, resolved); error != 0) return failure(error);
    bool nothingToKeep = false;
    return replaceByRename(resolved, nullptr, bytes, nothingToKeep);
  }
  if (S_ISDIR(target.st_mode)) return failure(EISDIR);
  if (!S_ISREG(target.st_mode)) return writeDirectly(path, bytes);
  // A file nobody may write was made so on purpose: root, whom the system lets through, is
  // refused with everyone else.
  if ((target.st_mode & 0222) == 0) return failure(EACCES);

  std::string resolved;
  if (const int error = resolveLinks(path, resolved); error != 0) return failure(error);
  struct stat named {};
  if (::lstat(resolved.c_str(), &named) != 0 || named.st_ino != target.st_ino || named.st_dev != target.st_dev) {
    // The path reaches a file its links do not name (an open file through a
    // descriptor link, say): only writing through the path itself reaches it.
    return overwriteInPlace(path, bytes);
  }
  // A file the user may not write is not replaced behind its back.
  if (::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) return failure(errno);
  if (target.st_nlink > 1) return overwriteInPlace(resolved, bytes);
  bool inPlaceInstead = false;
  FileWriteResult result = replaceByRename(resolved, &target, bytes, inPlaceInstead);
  if (!result.ok && inPlaceInstead) return overwriteInPlace(resolved, bytes);
  return result;
}

}  // namespace
}  // namespace wobble
