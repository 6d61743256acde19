/*
 * Creates a folder with a unique name under the system's temporary folder and removes it, with
 * everything in it, on destruction. Errors during removal are ignored.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace wobble::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  const std::string pattern = (fs::temp_directory_path() / "wobble-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp fills in the XXXXXX in place, which is why the name is a writable copy ending in NUL.
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = name.data();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace wobble::test
