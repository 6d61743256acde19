#include "core/replace_by_rename.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/save_leftovers.h"
#include "core/save_steps.h"

namespace wobble::saving {
namespace {

std::string randomTemporaryName(const std::string &folder) {
  return folder + "/" + kTemporaryFilePrefix + std::to_string(::getpid()) + "-" + sixRandomLetters();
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

// The process's umask as Linux reports it ("Umask:\t0022" in /proc/self/status), read
// without changing it; -1 where the system does not say.
int reportedUmask() {
  Descriptor fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return -1;
  std::string status;
  char block[4096];
  for (ssize_t got; (got = ::read(fd.get(), block, sizeof block)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    status.append(block, static_cast<std::size_t>(got));
  }
  const std::size_t at = status.find("\nUmask:\t");
  if (at == std::string::npos) return -1;
  int mask = 0;
  for (std::size_t i = at + 8; i < status.size() && status[i] >= '0' && status[i] <= '7'; ++i) {
    mask = mask * 8 + (status[i] - '0');
  }
  return mask;
}

// The permissions a newly created file gets: 0666 less the umask. Saves run on several
// threads at once (a set): setting the umask to read it back would let another save read
// the 0 set meanwhile and make its file writable by all, so it is read where the system
// reports it, and otherwise set and read back by one save at a time.
mode_t newFileMode() {
  if (const int reported = reportedUmask(); reported >= 0) return 0666 & ~static_cast<mode_t>(reported);
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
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

}  // namespace

FileWriteResult replaceByRename(const std::string &target, const struct stat *existing, const FileContent &bytes,
                                bool &inPlaceInstead, bool folderChecked) {
  inPlaceInstead = false;
  const std::string folder = folderOf(target);
  if (!folderChecked) removeStaleTemporaries(folder);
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
  if (!folderChecked) flushFolder(folder);
  return {true, {}, {}};
}

}  // namespace wobble::saving
