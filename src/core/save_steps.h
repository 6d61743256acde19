#pragma once
// The small steps every way of saving shares: a descriptor closed on every way out, writing
// all of a content, flushing a folder's entries, and a failure with the system's reason.

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "core/save_file.h"

namespace wobble::saving {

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

// The folder a path names its file in: "." for a bare name.
std::string folderOf(const std::string &path);

// Writes all of the content at the descriptor's position, waiting out interruptions, short
// writes and a full non-blocking pipe (as `path`, which the window may give up: ECANCELED);
// returns 0 or the errno. The write-failure hook for tests is asked before each write.
int writeAll(int fd, const FileContent &content, const std::string &path = {});

// Flushes a folder's entries, so a rename in it survives a crash. Some file systems
// refuse: nothing more can be done there.
void flushFolder(const std::string &folder);

FileWriteResult failure(int error);

// The test seam behind setWriteFailureHookForTesting.
std::function<bool(std::size_t)> &writeFailureHook();

}  // namespace wobble::saving
