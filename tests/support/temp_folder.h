#pragma once

#include <filesystem>
#include <string>

namespace wobble::test {

// A fresh folder of its own under the system's temporary folder (made by mkdtemp, so tests
// running at the same time never share one), removed with all it holds at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace wobble::test
