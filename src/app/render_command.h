#pragma once
// `wobbletone render`: runs a recipe or a demo headless, exactly as Build Recipe does, and
// writes the Composite buffer to a file or to standard output.

#include <string>
#include <vector>

#include "app/console.h"
#include "core/save_file.h"

namespace wobble {

// Runs render with the arguments after "render"; returns the exit status.
int runRender(const std::vector<std::string>& args, ConsoleInput& in, ConsoleOutput& out, ConsoleOutput& err);

// Writes `content` whole to standard output; a write that fails (a full disk, a reader that
// went away) is exit status 2 with one line saying why, otherwise 0. The help, the version
// and a rendered file all go out through it.
int writeStandardOutput(ConsoleOutput& out, ConsoleOutput& err, const FileContent& content);
int writeStandardOutput(ConsoleOutput& out, ConsoleOutput& err, std::string_view text);

}  // namespace wobble
