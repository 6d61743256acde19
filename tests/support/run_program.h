#pragma once
// Runs a built program of ours as a user would from a shell, with no display: DISPLAY and
// QT_QPA_PLATFORM are removed from its environment, so anything that needed a window
// system would fail.

#include <string>
#include <vector>

#include "support/temp_folder.h"  // runs usually write into one

namespace wobble::test {

struct ProgramRun {
  int exitStatus = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& standardInput = {});

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace wobble::test
