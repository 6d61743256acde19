#include "app/window_arguments.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "app/command_options.h"

namespace wobble {
namespace {

// The toolkit's own options, handed to the window program as they are: a session manager
// restores the window with -session, and -platform offscreen runs it without a display.
constexpr std::string_view kWindowOptionsWithValue[] = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
constexpr std::string_view kWindowFlags[] = {"-reverse", "-widgetcount"};

bool isWindowOptionWithValue(std::string_view arg) {
  return std::find(std::begin(kWindowOptionsWithValue), std::end(kWindowOptionsWithValue), arg) !=
         std::end(kWindowOptionsWithValue);
}

bool isWindowOptionWithoutValue(std::string_view arg) {
  // -style=NAME, -stylesheet=FILE and -qmljsdebugger=PORT carry their value with them.
  for (std::string_view joined : {"-style=", "-stylesheet=", "-qmljsdebugger="}) {
    if (arg.starts_with(joined)) return true;
  }
  return std::find(std::begin(kWindowFlags), std::end(kWindowFlags), arg) != std::end(kWindowFlags);
}

// A word the window can be given as its recipe file: an existing file, or a name ending in
// .apr (a new recipe the window would start).
bool isRecipeFileArgument(const std::string& arg) {
  struct stat info {};
  if (::stat(arg.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
  return arg.ends_with(".apr");
}

}  // namespace

WindowArguments parseWindowArguments(const std::vector<std::string>& args) {
  WindowArguments parsed;
  int recipeFiles = 0;
  const auto note = [&](std::string text, bool unknown) {
    if (!parsed.problem.empty()) return;
    parsed.problem = std::move(text);
    parsed.unknownWord = unknown;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isOption = !optionsEnded && arg.starts_with('-') && arg != "-";
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (isOption && (arg == "-h" || arg == "--help")) {
      parsed.helpAsked = true;
    } else if (isOption && arg == "--version") {
      parsed.versionAsked = true;
    } else if (isOption && isWindowOptionWithValue(arg)) {
      if (++i == args.size()) note(arg + " needs a value", false);
    } else if (isOption && isWindowOptionWithoutValue(arg)) {
      // Passed on to the window as it is.
    } else if (isOption) {
      note("unknown option \"" + arg + "\"" + suggestion(arg, {"--help", "--version"}), true);
    } else if (isRecipeFileArgument(arg)) {
      ++recipeFiles;
    } else if (!optionsEnded && (arg == "render" || arg == "surprise" || arg == "mutate")) {
      note(arg + " must be the first argument", false);
    } else {
      struct stat info {};
      if (::stat(arg.c_str(), &info) == 0) {
        note("\"" + arg + "\" is a folder, not a recipe file", false);
      } else {
        note("unknown command \"" + arg + "\"" +
                 suggestion(arg, {"render", "surprise", "mutate", "--help", "--version"}),
             true);
      }
    }
  }
  if (recipeFiles > 1) note("the window opens one recipe file at a time", false);
  return parsed;
}

std::optional<std::string> windowRecipeFile(int argc, const char* const* argv) {
  std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
  // The toolkit leaves "--" where it was; the first one ended the options, as above.
  if (const auto end = std::find(words.begin(), words.end(), "--"); end != words.end()) words.erase(end);
  if (words.size() != 1) return std::nullopt;
  return words.front();
}

}  // namespace wobble
