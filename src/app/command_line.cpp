/*
 * Sends the arguments to the right handler. A first word of render, surprise or mutate runs that
 * subcommand on the rest. Anything else is read as window arguments, where help, then version,
 * then a problem each end the run with a status. Only arguments with none of these return nothing,
 * so the caller opens the window.
 */
#include "app/command_line.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/discover_commands.h"
#include "app/render_command.h"
#include "app/window_arguments.h"
#include "core/version.h"

namespace wobble {

std::optional<int> runCommandLine(int argc, const char* const* argv, ConsoleInput& in, ConsoleOutput& out,
                                  ConsoleOutput& err) {
  // Drops argv[0]; the min keeps argc 0 from reading before the array.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (!args.empty() && args[0] == "render") return runRender({args.begin() + 1, args.end()}, in, out, err);
  if (!args.empty() && args[0] == "surprise") return runSurprise({args.begin() + 1, args.end()}, out, err);
  if (!args.empty() && args[0] == "mutate") return runMutate({args.begin() + 1, args.end()}, in, out, err);

  // Everything else is for the window, or --help / --version, or a mistake.
  const WindowArguments window = parseWindowArguments(args);
  if (window.helpAsked) return writeStandardOutput(out, err, usageText());
  if (window.versionAsked) return writeStandardOutput(out, err, std::string("wobbletone ") + kVersionText + '\n');
  if (!window.problem.empty()) return usageError(err, window.problem, window.unknownWord);
  return std::nullopt;
}

}  // namespace wobble
