#pragma once
// Reading a whole file (a recipe) before anything is changed, so that a file
// that cannot be read costs the user nothing. A folder is refused with its own
// reason rather than read as empty.

#include <cstddef>
#include <string>

namespace wobble {

struct FileReadResult {
  bool ok = false;
  std::string bytes;
  std::string error;  // the system's reason when !ok
};

// The most a recipe may hold, 64 MiB: a hundred times the largest recipe anyone types, and
// a bound on what an endless source (a FIFO fed by `yes`, a runaway pipe) can make the
// program hold. More is refused with kTooLargeMessage, whatever the source.
inline constexpr std::size_t kLargestRecipeBytes = std::size_t{64} << 20;
inline constexpr const char *kTooLargeMessage = "larger than 64 MB, the most a recipe may hold";

FileReadResult readFile(const std::string &path);

// The rest of an open descriptor (standard input for `render -`), up to kLargestRecipeBytes.
// A non-blocking one that has nothing yet is waited on as `path`.
FileReadResult readFromDescriptor(int fd, const std::string &path = {});

}  // namespace wobble
