// The installed recipes that use effects, rendered by the real program and measured: the
// laser's echo by its delay, ratio and length, the lo-fi jingle by its levels, its held
// samples and its peak.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

std::vector<int> render(const std::string& recipe, test::TempFolder& folder) {
  const std::string wav = folder.file("out.wav");
  const test::ProgramRun run = test::runProgram(
      test::kWobbletoneProgram, {"render", std::string(test::kSourceTree) + "/resources/Recipes/" + recipe, "-o", wav});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const test::SndfileContent sound = test::readWithSndfile(wav);
  EXPECT_TRUE(sound.opened);
  EXPECT_EQ(sound.channels, 1);
  EXPECT_EQ(sound.sampleRate, 44100);
  return sound.samples;
}

double correlation(const std::vector<int>& y, const std::vector<int>& x, std::size_t lag) {
  double sum = 0.0;
  for (std::size_t n = 0; n < x.size() && n + lag < y.size(); ++n) sum += static_cast<double>(y[n + lag]) * x[n];
  return sum;
}

// The 0.3 s laser at 60 % (peak 19660) repeated every 0.35 s at 40 %: 19660 * 0.4^10 = 2.1
// and 19660 * 0.4^11 = 0.8, so ten repeats and 0.3 + 10 * 0.35 = 3.8 s. The repeats follow
// gaps of 0.05 s and never overlap, so the loudest sample is the laser's own.
TEST(EffectRecipesTest, LaserEchoRepeatsEveryDelayAtTheRatio) {
  test::TempFolder folder;
  const std::vector<int> s = render("laser-echo.apr", folder);
  ASSERT_EQ(s.size(), 167580u);                                // 3.8 s
  const std::vector<int> laser(s.begin(), s.begin() + 13230);  // its first 0.3 s
  std::size_t bestLag = 8820;
  for (std::size_t lag = 8820; lag < 22050; ++lag) {  // 0.2 s to 0.5 s
    if (correlation(s, laser, lag) > correlation(s, laser, bestLag)) bestLag = lag;
  }
  EXPECT_EQ(bestLag, 15435u);  // 0.35 s
  const double energy = correlation(laser, laser, 0);
  EXPECT_NEAR(correlation(s, laser, bestLag) / energy, 0.4, 0.005);
  EXPECT_NEAR(correlation(s, laser, 2 * bestLag) / energy, 0.16, 0.005);
  int peak = 0;
  for (int v : s) peak = std::max(peak, std::abs(v));
  EXPECT_EQ(peak, 19660);
}

// Four notes (0.2 s each, the last 0.3 s) of a full-scale triangle, less the triangle's
// silent first sample that the trim takes: 0.9 s - 1 frame. Crushed to 4 bits (16 levels
// 4096 apart, at the odd multiples of 2048 from -15 * 2048 to 15 * 2048) and held over 4
// frames, then normalized so the largest level, 30720, becomes 0.9 * 32767 = 29490.3, so
// 29490: the 16 levels are (2k + 1) * 2048 * 29490 / 30720 = (2k + 1) * 1966 exactly,
// k = -8 .. 7, as many above silence as below.
TEST(EffectRecipesTest, LoFiKeepsSixteenLevelsHeldOverFourFrames) {
  test::TempFolder folder;
  const std::vector<int> s = render("lo-fi.apr", folder);
  ASSERT_EQ(s.size(), 39689u);
  std::set<int> levels(s.begin(), s.end());
  levels.erase(0);  // a sample exactly at silence stays silence
  std::set<int> expected;
  for (int k = -8; k <= 7; ++k) expected.insert((2 * k + 1) * 1966);
  EXPECT_EQ(levels, expected);
  for (std::size_t i = 0; i < s.size(); ++i) {
    ASSERT_EQ(s[i], s[i - i % 4]) << "frame " << i;
  }
}

}  // namespace
}  // namespace wobble
