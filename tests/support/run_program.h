#pragma once
// Runs a built program of ours as a user would from a shell, with no display: DISPLAY and
// QT_QPA_PLATFORM are removed from its environment, so anything that needed a window
// system would fail.

#include <filesystem>
#include <string>
#include <vector>

namespace wobble::test {

struct ProgramRun {
  int exitStatus = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& standardInput = {});

// A fresh folder under the system's temporary folder, removed with what it holds.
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

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace wobble::test
