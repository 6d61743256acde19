// Each built-in demo run headless, as the render command runs it, and recipes with one
// very long line rendered through the command line.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/console_streams.h"
#include "recipe/demos.h"
#include "recipe/load_demo.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

void runDemo(benchmark::State& state, int demo, OutputFormat format) {
  Workbench wb;
  wb.format = format;
  startUpBuffers(wb);
  for (auto _ : state) {
    loadDemo(wb, demo);
    benchmark::DoNotOptimize(wb.compositeBuffer.dataSize());
  }
}

[[maybe_unused]] const bool kDemosRegistered = [] {
  for (int demo = 1; demo <= kDemoCount; ++demo) {
    char name[64];
    std::snprintf(name, sizeof name, "BM_Demo/%02d/mono16_44100", demo);
    benchmark::RegisterBenchmark(name, runDemo, demo, OutputFormat{1, 2, 44100})->Unit(benchmark::kMillisecond);
    std::snprintf(name, sizeof name, "BM_Demo/%02d/stereo16_48000", demo);
    benchmark::RegisterBenchmark(name, runDemo, demo, OutputFormat{2, 2, 48000})->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// About 5 MB in one line.
constexpr std::size_t kLongLineBytes = 5'000'000;

// `head` followed by `unit` repeated up to kLongLineBytes.
std::string longLine(const std::string& head, const std::string& unit) {
  std::string line = head;
  line.reserve(kLongLineBytes + unit.size());
  while (line.size() < kLongLineBytes) line += unit;
  return line;
}

// `wobbletone render - -o -` on the recipe, standard input and output in memory: reading,
// splitting, running and the warnings printed to standard error.
void renderRecipe(benchmark::State& state, const std::string& recipe) {
  const char* argv[] = {"wobbletone", "render", "-", "-o", "-"};
  for (auto _ : state) {
    std::istringstream in(recipe);
    std::ostringstream out;
    std::ostringstream err;
    benchmark::DoNotOptimize(runCommandLine(5, argv, in, out, err));
    benchmark::DoNotOptimize(err.str().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(recipe.size()));
}

struct LongLineCase {
  const char* name;
  std::string recipe;
};

[[maybe_unused]] const bool kLongLinesRegistered = [] {
  const LongLineCase cases[] = {
      // One keyword of 5 MB and its warning.
      {"BM_RecipeLongLine/NoSpace", longLine("", "X") + "\n"},
      // A long keyword repeated through its argument: every run is a candidate.
      {"BM_RecipeLongLine/KeywordRepeated", longLine("", "Xxxxxxxxx ") + "\n"},
      // A number of 5 MB digits read as the tone's frequency.
      {"BM_RecipeLongLine/FrequencyDigits", longLine("Frequency ", "1234567890") + "\nBuildWaveform\nAdd\n"},
      {"BM_RecipeLongLine/DurationDigits", longLine("Duration 0.", "1234567890") + "\n"},
      {"BM_RecipeLongLine/AmplitudeDigits", longLine("Amplitude ", "1234567890") + "\n"},
      // Notes separated by single and double spaces, all valid.
      {"BM_RecipeLongLine/BuildChordNotes", longLine("BuildChord ", "A C#  E G# ") + "\n"},
      // Keys until the Single buffer is full, then the rest skipped.
      {"BM_RecipeLongLine/SendKeys", longLine("Send ", "123-456-789-*0#-") + "\n"},
      // An unknown style: the warning quotes 5 MB of argument.
      {"BM_RecipeLongLine/StyleWarning", longLine("Style ", "\x1b\xe9sine") + "\n"},
  };
  for (const LongLineCase& c : cases) {
    benchmark::RegisterBenchmark(c.name, renderRecipe, c.recipe)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace wobble
