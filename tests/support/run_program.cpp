/*
 * Runs a program as a child process through env(1) and captures what it did. Standard input comes
 * from a file, either written from the given bytes or named by the setting. Standard output and
 * error go to files in a TempFolder, and once the child has ended those files are read back into a
 * ProgramRun. The short overload only puts its input into a ProgramSetting.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Handed to posix_spawnp, so the child starts from the test's own environment before env changes
// it.
extern char** environ;

namespace wobble::test {

// A file that cannot be opened reads as an empty string.
std::string readFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& standardInput) {
  ProgramSetting setting;
  setting.standardInput = standardInput;
  return runProgram(program, args, setting);
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const ProgramSetting& setting) {
  // Lives until the return, so the captured files are read back before the folder and all it holds
  // are removed.
  const TempFolder io;
  const std::string inPath = setting.standardInputPath.empty() ? io.file("stdin") : setting.standardInputPath;
  const std::string outPath = io.file("stdout");
  const std::string errPath = io.file("stderr");
  // Even empty input gets a file, so the child meets end of file at once.
  if (setting.standardInputPath.empty()) writeFileBytes(inPath, setting.standardInput);

  // env(1) takes the display variables out, sets the folder and the setting's variables,
  // then runs the program itself.
  std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
  if (!setting.workingFolder.empty()) command.insert(command.end(), {"-C", setting.workingFolder});
  command.insert(command.end(), setting.environment.begin(), setting.environment.end());
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers point into `command`, which must stay unchanged until the spawn has used them.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
  if (setting.standardOutput >= 0) {
    posix_spawn_file_actions_adddup2(&actions, setting.standardOutput, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawnp looks env up on PATH and reports failure as its return value, not through errno.
  const int spawned = posix_spawnp(&pid, "env", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start env for " + program);

  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ProgramRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // When a descriptor was given the child wrote there, so `out` stays empty.
  if (setting.standardOutput < 0) run.out = readFileBytes(outPath);
  run.err = readFileBytes(errPath);
  return run;
}

}  // namespace wobble::test
