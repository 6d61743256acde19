// Sets as a game's build makes them: the real `wobbletone` program run on a thousand laser
// recipes into a folder of WAV files (wall time per sound, both cores at work); the same run
// again with nothing changed; and the program's largest memory for a thousand recipes
// against one.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/save_file.h"
#include "recipe/surprise.h"

extern char** environ;

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr int kLasers = 1000;

// A folder of its own under the temporary folder, holding lasers/laser-0001.apr ...
// (surprise laser --seed 1 .. 1000), removed at the end of the run.
class LaserRecipes {
 public:
  LaserRecipes() {
    std::string pattern = (fs::temp_directory_path() / "wobble-sets-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    fs::create_directory(root_ / "lasers");
    for (int i = 1; i <= kLasers; ++i) {
      std::string name = std::to_string(i);
      name.insert(0, 4 - name.size(), '0');
      const std::string path = (root_ / "lasers" / ("laser-" + name + ".apr")).string();
      const std::string text = surpriseRecipe(SurpriseKind::Laser, static_cast<std::uint64_t>(i));
      saveFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      paths_.push_back(path);
    }
  }
  ~LaserRecipes() { fs::remove_all(root_); }
  LaserRecipes(const LaserRecipes&) = delete;
  LaserRecipes& operator=(const LaserRecipes&) = delete;

  // `render` of the first `count` recipes into `folder` (under the root), with `more`.
  std::vector<std::string> render(int count, const std::string& folder, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), paths_.begin(), paths_.begin() + count);
    args.emplace_back("-d");
    args.push_back((root_ / folder).string());
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

 private:
  fs::path root_;
  std::vector<std::string> paths_;
};

const LaserRecipes& lasers() {
  static const LaserRecipes recipes;
  return recipes;
}

struct ProgramRun {
  double seconds = 0;
  long maxRssKb = 0;
  int status = -1;
};

// Runs the program to its end: its wall time and its largest resident memory.
ProgramRun runProgram(const std::vector<std::string>& args) {
  std::vector<std::string> all = {WOBBLE_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  ProgramRun run;
  if (::posix_spawn(&child, WOBBLE_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// range(0) recipes rendered to WAV in one run, every file made (--force).
void BM_SetOfLasersToWav(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> args = lasers().render(count, "wav-" + std::to_string(count), {"--force"});
  ProgramRun run;
  for (auto _ : state) {
    run = runProgram(args);
    if (run.status != 0) state.SkipWithError("the render failed");
    state.SetIterationTime(run.seconds);
  }
  state.counters["ms_per_sound"] = run.seconds * 1000.0 / count;
  state.counters["max_rss_kB"] = static_cast<double>(run.maxRssKb);
}
BENCHMARK(BM_SetOfLasersToWav)->Arg(1)->Arg(kLasers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same thousand outputs again, nothing changed: every one is left as it is.
void BM_SetNothingChanged(benchmark::State& state) {
  const std::vector<std::string> args = lasers().render(kLasers, "unchanged");
  if (runProgram(args).status != 0) state.SkipWithError("the first render failed");
  for (auto _ : state) {
    const ProgramRun run = runProgram(args);
    if (run.status != 0) state.SkipWithError("the render failed");
    state.SetIterationTime(run.seconds);
  }
}
BENCHMARK(BM_SetNothingChanged)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The largest memory of a run of a thousand recipes over that of a run of one.
void BM_SetMemoryOfAThousandOverOne(benchmark::State& state) {
  double ratio = 0;
  for (auto _ : state) {
    const ProgramRun one = runProgram(lasers().render(1, "memory-1", {"--force"}));
    const ProgramRun many = runProgram(lasers().render(kLasers, "memory-1000", {"--force"}));
    if (one.status != 0 || many.status != 0) state.SkipWithError("a render failed");
    ratio = static_cast<double>(many.maxRssKb) / static_cast<double>(one.maxRssKb);
    state.counters["rss_one_kB"] = static_cast<double>(one.maxRssKb);
    state.counters["rss_thousand_kB"] = static_cast<double>(many.maxRssKb);
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_SetMemoryOfAThousandOverOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wobble
