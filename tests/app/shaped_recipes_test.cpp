// The shaped sounds installed with the program, rendered by the real program and measured:
// their pitch and level follow the shape their recipe describes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

struct PitchAt {
  double from, to;  // seconds
  double hz;        // worked out from the recipe's frequencies, sweep and step
};

struct LevelAt {
  double from, to;               // seconds
  double lowest, highest;        // of the window's peak, as a share of the full amplitude
};

struct ShapedRecipe {
  const char* file;
  std::vector<PitchAt> pitches;
  std::vector<LevelAt> levels;
};

std::ostream& operator<<(std::ostream& os, const ShapedRecipe& r) { return os << r.file; }

// 60 % of full scale in 16 bits.
constexpr double kAmplitude = 0.6 * 32767.0;

const ShapedRecipe kRecipes[] = {
    // 880 Hz, a step of 5 semitones at 0.1 s (1174.66 Hz); the level peaks at 0.01 s and
    // decays to nothing at 0.21 s.
    {"coin-pickup.apr",
     {{0.015, 0.095, 880.0}, {0.105, 0.195, 880.0 * std::pow(2.0, 5.0 / 12.0)}},
     {{0.005, 0.015, 0.9, 1.0},
      {0.05, 0.055, 0.7, 0.85},
      {0.1, 0.105, 0.45, 0.6},
      {0.15, 0.155, 0.2, 0.35},
      {0.215, 0.3, 0.0, 0.0}}},
    // 1500 Hz falling in a line to 253.3 Hz (its whole-cycle stop) over 0.3 s; the level
    // decays to 20 % at 0.25 s and is released to silence.
    {"laser.apr",
     {{0.04, 0.06, 1500.0 - 1246.67 * 0.05 / 0.3}, {0.24, 0.26, 1500.0 - 1246.67 * 0.25 / 0.3}},
     {{0.0, 0.02, 0.9, 1.0}, {0.12, 0.13, 0.55, 0.7}, {0.23, 0.245, 0.2, 0.3}, {0.297, 0.3, 0.0, 0.05}}},
    // 250 Hz rising in a line to 650 Hz; attack 0.01 s, decay to 25 % by 0.21 s, and a
    // release over the last 0.08 s.
    {"jump.apr",
     {{0.03, 0.07, 250.0 + 400.0 * 0.05 / 0.3}, {0.23, 0.27, 250.0 + 400.0 * 0.25 / 0.3}},
     {{0.005, 0.02, 0.9, 1.0}, {0.1, 0.12, 0.55, 0.75}, {0.2, 0.22, 0.24, 0.35}, {0.29, 0.3, 0.0, 0.1}}},
};

class ShapedRecipeTest : public ::testing::TestWithParam<ShapedRecipe> {};

TEST_P(ShapedRecipeTest, PitchAndLevelFollowTheShape) {
  const ShapedRecipe& r = GetParam();
  test::TempFolder folder;
  const std::string wav = folder.file("out.wav");
  const test::ProgramRun run = test::runProgram(
      test::kWobbletoneProgram, {"render", std::string(test::kSourceTree) + "/resources/Recipes/" + r.file, "-o", wav});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const test::SndfileContent sound = test::readWithSndfile(wav);
  ASSERT_TRUE(sound.opened);
  ASSERT_EQ(sound.channels, 1);
  const double rate = sound.sampleRate;
  const std::vector<int>& s = sound.samples;
  ASSERT_EQ(s.size(), static_cast<std::size_t>(0.3 * rate));

  auto frame = [&](double t) { return std::min(s.size(), static_cast<std::size_t>(t * rate)); };
  for (const PitchAt& p : r.pitches) {
    SCOPED_TRACE(::testing::Message() << "pitch at " << p.from << " s");
    std::vector<double> crossings;
    for (std::size_t i = frame(p.from) + 1; i < frame(p.to); ++i) {
      if (s[i - 1] < 0 && s[i] >= 0) crossings.push_back(static_cast<double>(i));
    }
    ASSERT_GE(crossings.size(), 3u);
    const double hz = static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front()) * rate;
    EXPECT_NEAR(hz, p.hz, p.hz * 0.03);
  }
  for (const LevelAt& l : r.levels) {
    SCOPED_TRACE(::testing::Message() << "level at " << l.from << " s");
    int peak = 0;
    for (std::size_t i = frame(l.from); i < frame(l.to); ++i) peak = std::max(peak, std::abs(s[i]));
    EXPECT_GE(peak, l.lowest * kAmplitude - 1.0);
    EXPECT_LE(peak, l.highest * kAmplitude + 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Installed, ShapedRecipeTest, ::testing::ValuesIn(kRecipes), [](const auto& info) {
  std::string name = info.param.file;
  name = name.substr(0, name.find('.'));
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  return name;
});

}  // namespace
}  // namespace wobble
