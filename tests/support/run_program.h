#pragma once
// Runs a built program of ours as a user would from a shell, with no display: DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed from its environment, so anything that
// needed a window system would fail.

#include <string>
#include <vector>

#include "support/temp_folder.h"  // runs usually write into one

namespace wobble::test {

struct ProgramRun {
  int exitStatus = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// How a run differs from the plain one.
struct ProgramSetting {
  std::string standardInput;
  std::string standardInputPath;         // opened as standard input instead (a folder, say)
  int standardOutput = -1;               // a descriptor to write to instead of a captured file
  std::string workingFolder;             // empty: the test's own
  std::vector<std::string> environment;  // NAME=VALUE, set on top of the test's own
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& standardInput = {});
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const ProgramSetting& setting);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace wobble::test
