#pragma once
// Writing a whole file so that a failure never leaves a partial file and never destroys
// the file it was meant to replace.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace wobble {

struct FileWriteResult {
  bool ok = false;
  std::string error;  // the system's reason when !ok
};

// Writes `bytes` to a temporary file in the folder of `path`, then renames it over
// `path`. On failure the temporary file is removed and `path` is left as it was.
FileWriteResult replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes);

// Test seam: when set, called before each write() with the number of bytes written so far;
// returning false makes that write fail as a full disk would (ENOSPC).
void setWriteFailureHookForTesting(std::function<bool(std::size_t bytesWrittenSoFar)> hook);

}  // namespace wobble
