/*
 * Writes bytes straight to a process descriptor until all are taken, tells whether that descriptor
 * is a terminal, and checks whether an input descriptor is the file at a path by comparing device
 * and inode.
 */
#include "app/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wobble {

bool DescriptorOutput::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that takes no bytes sets no errno, so EIO gives the caller a reason to report.
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool DescriptorOutput::isTerminal() const { return ::isatty(fd_) != 0; }

bool DescriptorInput::isFileAt(const std::string& path) const {
  struct stat input {};
  struct stat file {};
  return ::fstat(fd_, &input) == 0 && ::stat(path.c_str(), &file) == 0 && input.st_dev == file.st_dev &&
         input.st_ino == file.st_ino;
}

}  // namespace wobble
