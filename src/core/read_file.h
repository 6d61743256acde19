#pragma once
// Reading a whole file (a recipe) before anything is changed, so that a file
// that cannot be read costs the user nothing. A folder is refused with its own
// reason rather than read as empty.

#include <string>

namespace wobble {

struct FileReadResult {
  bool ok = false;
  std::string bytes;
  std::string error;  // the system's reason when !ok
};

FileReadResult readFile(const std::string &path);

// The rest of an open descriptor (standard input for `render -`).
FileReadResult readFromDescriptor(int fd);

}  // namespace wobble
