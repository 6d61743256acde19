// The `wobbletone` command. Rendering, --help and --version run here, without loading the
// window system or the sound output, so they start fast and need neither a display nor a
// sound device. Anything else opens the window: the window program beside this one, given
// the arguments unchanged.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_check.h"

namespace {

// The folder of this program file, following a link to it (e.g. from /usr/bin).
std::string programFolder(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string self = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string(argv0);
  const std::size_t slash = self.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (`-o - | head`) is a write error to report, not a reason to die
  // half-way; the window program inherits this too.
  std::signal(SIGPIPE, SIG_IGN);
  wobble::DescriptorInput in(STDIN_FILENO);
  wobble::DescriptorOutput out(STDOUT_FILENO);
  wobble::DescriptorOutput err(STDERR_FILENO);
  // Memory that runs out is one line and a failure, not an abort.
  std::optional<int> status;
  try {
    status = wobble::runCommandLine(argc, argv, in, out, err);
  } catch (const std::bad_alloc&) {
    err << "wobbletone: out of memory\n";
    return 2;
  }
  if (status) return *status;
  // Asked here too, before the window program and its libraries are loaded.
  if (!wobble::windowHasSomewhereToOpen(argc, argv, [](const char* name) { return std::getenv(name); })) {
    err << wobble::kNoDisplayMessage << '\n';
    return 1;
  }

  const std::string window = programFolder(argv[0]) + "/wobbletone-window";
  std::vector<char*> args(argv, argv + argc);
  args[0] = const_cast<char*>(window.c_str());
  args.push_back(nullptr);
  ::execv(window.c_str(), args.data());
  err << "wobbletone: cannot start " << window << ": " << std::strerror(errno) << '\n';
  return 2;
}
