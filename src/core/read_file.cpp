#include "core/read_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/fifo_waiting.h"

namespace wobble {

FileReadResult readFromDescriptor(int fd, const std::string &path) {
  FileReadResult result;
  // A file's size is known: room for it at once, instead of the copies of a growing string.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::uint64_t>(info.st_size) <= kLargestRecipeBytes) {
    result.bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::array<char, 65536> piece{};
  while (true) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      if (error == EAGAIN) {
        error = waitUntilReady(fd, POLLIN, path);
        if (error == 0) continue;
      }
      result.error = error == ECANCELED ? kWaitGivenUp : std::strerror(error);
      result.bytes.clear();
      return result;
    }
    if (n == 0) break;
    if (result.bytes.size() + static_cast<std::size_t>(n) > kLargestRecipeBytes) {
      result.error = kTooLargeMessage;
      result.bytes.clear();
      result.bytes.shrink_to_fit();
      return result;
    }
    try {
      result.bytes.append(piece.data(), static_cast<std::size_t>(n));
    } catch (const std::bad_alloc &) {
      result.error = std::strerror(ENOMEM);
      result.bytes.clear();
      result.bytes.shrink_to_fit();
      return result;
    }
  }
  result.ok = true;
  return result;
}

FileReadResult readFile(const std::string &path) {
  // Where opens may not wait, a FIFO is opened without waiting for a writer; whether one
  // is there shows in the first read.
  const bool mayWait = fifoOpensMayWait();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | (mayWait ? 0 : O_NONBLOCK));
  if (fd < 0) return {false, {}, std::strerror(errno)};
  struct stat info {};
  FileReadResult result;
  std::string first;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    result.error = std::strerror(EISDIR);
  } else if (!mayWait && S_ISFIFO(info.st_mode)) {
    std::array<char, 65536> piece{};
    ssize_t n = -1;
    do {
      n = ::read(fd, piece.data(), piece.size());
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
      result.error = kNoFifoWriter;  // the end at once: nobody holds the other end
    } else if (n < 0 && errno != EAGAIN) {
      result.error = std::strerror(errno);
    } else {
      // A writer is there: read the rest as from any descriptor, still without blocking,
      // so a writer that sends nothing is a wait the window can give up.
      if (n > 0) first.assign(piece.data(), static_cast<std::size_t>(n));
      result = readFromDescriptor(fd, path);
      if (result.ok) {
        if (first.size() + result.bytes.size() > kLargestRecipeBytes) {
          result = {false, {}, kTooLargeMessage};
        } else {
          result.bytes.insert(0, first);
        }
      }
    }
  } else {
    // A device (a terminal) stays non-blocking where opens may not wait: a wait for it is
    // one the window can give up too.
    if (!mayWait && S_ISREG(info.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result = readFromDescriptor(fd, path);
  }
  ::close(fd);
  return result;
}

}  // namespace wobble
