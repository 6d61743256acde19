// Renders that must not change by a single byte: every demo in four layouts, every test
// recipe, and each style with the tone settings, compared by a 64-bit FNV-1a hash of the
// exit status, the messages and the WAV bytes with the table in tests/fixtures/exact/renders.txt. The table was recorded from
// the program before the tone could be shaped, so a flat shape is proved to change nothing;
// the shaped renders after it were added when the shape came, the effect renders at its end
// when the effects came, and the smooth renders last when Smooth came.
// WOBBLE_RECORD_EXACT=FILE writes the table anew instead of comparing (only ever when an
// output change is intended and has been listened to).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_streams.h"
#include "recipe/demos.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

struct ExactCase {
  std::string name;
  std::vector<std::string> options;
  std::string recipe;  // empty: the options name a demo
};

std::uint64_t fnv1a64(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::vector<ExactCase> exactCases() {
  std::vector<ExactCase> cases;
  const std::vector<std::pair<std::string, std::vector<std::string>>> layouts = {
      {"mono16_44100", {"--rate", "44100"}},
      {"stereo16_48000", {"--rate", "48000", "--channels", "2"}},
      {"mono8_11025", {"--rate", "11025", "--bits", "8"}},
      {"stereo8_5512", {"--rate", "5512.5", "--channels", "2", "--bits", "8"}},
  };
  for (int demo = 1; demo <= kDemoCount; ++demo) {
    for (const auto& [layout, options] : layouts) {
      ExactCase c{"demo" + std::to_string(demo) + "_" + layout, {"--demo", std::to_string(demo), "--seed", "7"}, {}};
      c.options.insert(c.options.end(), options.begin(), options.end());
      cases.push_back(c);
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(test::kTestRecipesFolder)) {
    if (entry.path().extension() != ".apr") continue;
    cases.push_back({"recipe_" + entry.path().stem().string(), {"--seed", "7"}, test::readFileBytes(entry.path())});
  }
  // Each style plain, swept with both fades, as a chord and in DTMF gaps, mono and stereo 8-bit.
  for (const char* style : {"sine", "saw", "BuzzSaw", "square", "triangle", "chunosta", "organ", "noise",
                            "guidedNoise"}) {
    const std::string s = style;
    cases.push_back({"style_" + s, {"--seed", "7"},
                     "Style " + s + "\nFrequency 523\nAmplitude 90\nDuration 0.3\nBuildWaveform\nAdd\n"});
    cases.push_back({"style_" + s + "_sweep_fades_stereo8", {"--seed", "7", "--channels", "2", "--bits", "8"},
                     "Style " + s +
                         "\nSweep On\nFrequency 200\nFreqStop 2400\nFadeIn On\nFadeOut On\nAmplitude 100\n"
                         "Duration 0.4\nBuildWaveform\nAdd\n"});
    cases.push_back({"style_" + s + "_chord_dtmf", {"--seed", "7", "--rate", "22050"},
                     "Style " + s + "\nAmplitude 70\nDuration 0.2\nBuildChord A C# E\nAppend\nDTMFduration 1\nSend 159#*\nAppend\n"});
  }
  // Shaped tones, recorded once the shape existed: each style with every part of the shape,
  // and the installed shaped recipes in a second layout, so that a later change to the
  // shaped frame walk or to any processor's copy of it cannot pass unseen.
  for (const char* style : {"sine", "saw", "BuzzSaw", "square", "triangle", "chunosta", "organ", "noise",
                            "guidedNoise"}) {
    const std::string s = style;
    cases.push_back({"shaped_" + s, {"--seed", "7", "--channels", "2"},
                     "Style " + s +
                         "\nFrequency 700\nAmplitude 80\nDuration 0.5\nAttack 0.02\nDecay 0.1\nSustain 40\n"
                         "Release 0.15\nVibrato 80 7.5\nPitchStep -5 0.3\nDuty 30\nSweep On\nFreqStop 300\n"
                         "FadeIn On\nBuildWaveform\nAdd\nBuildChord A E\nAppend\nSend 1#\nAppend\n"});
  }
  for (const char* recipe : {"coin-pickup", "laser", "jump"}) {
    cases.push_back({std::string("installed_") + recipe, {"--rate", "22050", "--bits", "8"},
                     test::readFileBytes(std::string(test::kSourceTree) + "/resources/Recipes/" + recipe + ".apr")});
  }
  // The effects, recorded once they existed and their results had been measured (the
  // effect, recipe and window tests): every effect on one sound in the four layouts, and the
  // installed recipes that use them in a second layout.
  for (const auto& [layout, options] : layouts) {
    ExactCase c{"effects_" + layout, {"--seed", "7"},
                "Style square\nSweep On\nAmplitude 70\nBuildWaveform\nAdd\nEcho 0.15 50\nLowPass 800\n"
                "HighPass 200 2\nCrush 6 3\nNormalize 90\nTrim\n"};
    c.options.insert(c.options.end(), options.begin(), options.end());
    cases.push_back(c);
  }
  for (const char* recipe : {"laser-echo", "lo-fi"}) {
    cases.push_back({std::string("installed_") + recipe, {"--rate", "22050", "--bits", "8"},
                     test::readFileBytes(std::string(test::kSourceTree) + "/resources/Recipes/" + recipe + ".apr")});
  }
  // Smooth tones, recorded once their folding, level and DC had been measured (the synth
  // tests): each style that Smooth changes, shaped, swept through the top of the range and
  // as a chord, so that a later change to the smooth frame walk cannot pass unseen.
  for (const char* style : {"saw", "BuzzSaw", "square", "triangle", "chunosta", "organ"}) {
    const std::string s = style;
    cases.push_back({"smooth_" + s, {"--seed", "7", "--rate", "22050", "--channels", "2"},
                     "Style " + s +
                         "\nSmooth On\nSweep On\nFrequency 300\nFreqStop 9000\nDuty 30\nVibrato 40 5\n"
                         "Amplitude 70\nDuration 0.5\nFadeOut On\nBuildWaveform\nAdd\nSweep Off\nBuildChord A E\n"
                         "Append\n"});
  }
  return cases;
}

std::string render(const ExactCase& c) {
  std::vector<std::string> args = {"wobbletone", "render"};
  if (!c.recipe.empty()) args.push_back("-");
  args.insert(args.end(), {"-o", "-"});
  args.insert(args.end(), c.options.begin(), c.options.end());
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream in(c.recipe);
  std::ostringstream out;
  std::ostringstream err;
  const std::optional<int> status = runCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
  // The exit status and the warnings are part of what a render gives the user.
  return std::to_string(status.value_or(-1)) + '\n' + err.str() + out.str();
}

std::string hashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::map<std::string, std::string> recordedHashes() {
  std::map<std::string, std::string> table;
  std::ifstream file(std::string(test::kFixturesFolder) + "/exact/renders.txt");
  std::string name;
  std::string hash;
  while (file >> name >> hash) table[name] = hash;
  return table;
}

TEST(ExactRenderTest, EveryRenderIsByteForByteAsRecorded) {
  const std::vector<ExactCase> cases = exactCases();
  if (const char* recordTo = std::getenv("WOBBLE_RECORD_EXACT")) {
    std::ofstream out(recordTo);
    for (const ExactCase& c : cases) out << c.name << ' ' << hashText(fnv1a64(render(c))) << '\n';
    GTEST_SKIP() << "recorded " << cases.size() << " renders into " << recordTo;
  }
  const std::map<std::string, std::string> recorded = recordedHashes();
  ASSERT_FALSE(recorded.empty()) << "no recorded table";
  for (const ExactCase& c : cases) {
    const auto found = recorded.find(c.name);
    if (found == recorded.end()) {
      ADD_FAILURE() << "no recorded hash for " << c.name;
      continue;
    }
    EXPECT_EQ(hashText(fnv1a64(render(c))), found->second) << c.name << " changed";
  }
}

}  // namespace
}  // namespace wobble
