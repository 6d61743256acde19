#pragma once
// The command line: rendering a recipe or a demo to a WAV file without a window or a
// sound device, a surprise recipe or a mutated one, --help and --version, and telling apart
// what should open the window.

#include <optional>

#include "app/console.h"

namespace wobble {

// Handles `render ...`, `surprise ...`, `mutate ...`, `--help`, `--version` and every
// argument mistake. Returns the exit
// status when the arguments asked for one of them, or nothing when the window should open:
// no arguments, one recipe file (an existing file, or a name ending in .apr), and the
// toolkit's own window options (-platform NAME, -session ID, ...), which go to it unchanged.
// Exit status: 0 done; 1 the recipe made no sound (no file); 2 a usage error, or a file or
// standard input or output that could not be read or written.
std::optional<int> runCommandLine(int argc, const char* const* argv, ConsoleInput& in, ConsoleOutput& out,
                                  ConsoleOutput& err);

}  // namespace wobble
