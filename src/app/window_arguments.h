#pragma once
// The arguments that open the window: at most one recipe file, and the toolkit's own
// options (-platform NAME, -session ID, ...), which reach the window program unchanged.
// `wobbletone` checks them before it starts the window program, which then takes its
// recipe file from what the toolkit leaves.

#include <optional>
#include <string>
#include <vector>

namespace wobble {

struct WindowArguments {
  bool helpAsked = false;
  bool versionAsked = false;
  std::string problem;  // the first mistake, empty when none
  bool unknownWord = false;
};

// Reads the arguments after the program's name, when the first is not "render".
WindowArguments parseWindowArguments(const std::vector<std::string>& args);

// The recipe file among the window program's arguments once the toolkit has taken its
// options out of argv: the one word left besides a "--" that ended the options; nothing
// when none or several are left.
std::optional<std::string> windowRecipeFile(int argc, const char* const* argv);

}  // namespace wobble
