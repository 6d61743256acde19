#pragma once
// The command line: rendering a recipe or a demo to a WAV file without a window or a
// sound device, and --help / --version.

#include <iosfwd>
#include <optional>

namespace wobble {

// Handles `render ...`, `--help` and `--version`. Returns the exit status when the
// arguments asked for one of them, or nothing when the window should open instead.
// Exit status of render: 0 the file was written; 1 the Composite buffer was empty (no
// file); 2 a usage error or a file that could not be read or written.
std::optional<int> runCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                                  std::ostream& err);

}  // namespace wobble
