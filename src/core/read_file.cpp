#include "core/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace wobble {

FileReadResult readFromDescriptor(int fd) {
  FileReadResult result;
  std::array<char, 65536> piece{};
  while (true) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = std::strerror(errno);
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
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {false, {}, std::strerror(errno)};
  struct stat info {};
  FileReadResult result;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    result.error = std::strerror(EISDIR);
  } else {
    result = readFromDescriptor(fd);
  }
  ::close(fd);
  return result;
}

}  // namespace wobble
