#include "workbench/build_chord.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "support/started_workbench.h"
#include "support/tone_analysis.h"
#include "workbench/build_waveform.h"
#include "workbench/output_format_change.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

constexpr double kRate = 44100.0;
// 1 s of 16-bit mono at 44100/s.
constexpr std::uint32_t kOneSecond16Mono = 88200;

// The twelve notes from A = 440 Hz over 1 s, each rounded to whole cycles:
// round(440 * 2^(j/12)).
constexpr std::array<double, kNoteCount> kNotesHz = {440, 466, 494, 523, 554, 587, 622, 659, 698, 740, 784, 831};

// Goertzel power of a sine of peak `a` over whole cycles.
double sinePower(double a) { return a * a / 4.0; }
// Peak of a 16-bit tone at `percent`.
double peak16(int percent) { return 32767.0 * percent / 100.0; }

using BuildChordTest = test::StartedWorkbench<>;

struct ChordCase {
  const char* name;
  std::vector<int> notesOn;  // before the build
  const char* amplitudeLabel;
  std::vector<int> notesAfter;  // the note buttons that are on afterwards
  const char* line;
  int notePercent;  // each note's amplitude
};

void PrintTo(const ChordCase& c, std::ostream* os) { *os << c.name; }

class ChordTableTest : public BuildChordTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(ChordTableTest, SumsOneToneOfSharedLevelPerNote) {
  const ChordCase& c = GetParam();
  for (int j : c.notesOn) wb.panel.notesOn[static_cast<std::size_t>(j)] = true;
  wb.panel.amplitudeLabel = c.amplitudeLabel;

  EXPECT_EQ(buildChord(wb), c.line);

  std::array<bool, kNoteCount> expectedOn{};
  for (int j : c.notesAfter) expectedOn[static_cast<std::size_t>(j)] = true;
  EXPECT_EQ(wb.panel.notesOn, expectedOn);

  // The notes are summed over the same frames: one note's length.
  ASSERT_EQ(wb.singleBuffer.dataSize(), kOneSecond16Mono);
  EXPECT_TRUE(wb.singleHasData);
  ASSERT_GE(rec.events.size(), 2u);
  EXPECT_EQ(rec.events[rec.events.size() - 2], "look single data");
  EXPECT_EQ(rec.events.back(), "draw single");

  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  const double notePower = sinePower(peak16(c.notePercent));
  for (int j = 0; j < kNoteCount; ++j) {
    const double power = test::goertzelPower(s, 0, s.size(), kNotesHz[static_cast<std::size_t>(j)], kRate);
    if (expectedOn[static_cast<std::size_t>(j)]) {
      EXPECT_NEAR(power, notePower, 0.05 * notePower) << kNoteCaptions[static_cast<std::size_t>(j)];
    } else {
      EXPECT_LT(power, 0.001 * notePower) << kNoteCaptions[static_cast<std::size_t>(j)];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chords, ChordTableTest,
    ::testing::Values(
        // No note on: the A major triad, each note at round(20 / sqrt(3)) = 12 %.
        ChordCase{"DefaultTriad", {}, "20", {0, 4, 7}, "BuildChord A C# E ", 12},
        // One note gets the whole panel amplitude.
        ChordCase{"SingleGSharp", {11}, "20", {11}, "BuildChord G# ", 20},
        // round(20 / sqrt(12)) = round(5.77) = 6.
        ChordCase{"AllTwelve",
                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                  "20",
                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                  "BuildChord A A# B C C# D D# E F F# G G# ",
                  6},
        // 21 / sqrt(4) = 10.5, which rounds to the even 10.
        ChordCase{"FourNotesHalfRoundsToEven", {0, 3, 7, 10}, "21", {0, 3, 7, 10}, "BuildChord A C E G ", 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildChordTest, PreviousContentIsGoneWhenTheChordIsShorter) {
  wb.panel.durationLabel = "2.0";
  buildWaveformFromPanel(wb);
  ASSERT_EQ(wb.singleBuffer.dataSize(), 2 * kOneSecond16Mono);

  wb.panel.durationLabel = "1.0";
  buildChord(wb);
  ASSERT_EQ(wb.singleBuffer.dataSize(), kOneSecond16Mono);
  for (std::size_t i = kOneSecond16Mono; i < 2 * kOneSecond16Mono; ++i) {
    ASSERT_EQ(wb.singleBuffer.samples()[i], 0) << i;
  }
}

struct SweepCase {
  const char* name;
  const char* freqStopText;
  const char* restoredText;
  // Note E alone (659 Hz) sweeps to 659 * stop / 440; the core then rounds the mean of
  // start and stop to whole cycles, which is the tone's cycle count over 1 s.
  int cycles;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class ChordSweepTest : public BuildChordTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ChordSweepTest, EveryNoteSweepsByThePanelRatioAndTheStopTextIsRestored) {
  const SweepCase& c = GetParam();
  wb.panel.sweepOn = true;
  wb.panel.freqStopText = c.freqStopText;
  wb.panel.notesOn[7] = true;  // E

  EXPECT_EQ(buildChord(wb), "BuildChord E ");

  EXPECT_EQ(wb.panel.freqStopText, c.restoredText);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  // A sine from phase 0 crosses upward once per cycle, the last one at the very end.
  const int crossings = test::upwardZeroCrossings(s, 0, s.size());
  EXPECT_GE(crossings, c.cycles - 2);
  EXPECT_LE(crossings, c.cycles + 1);
}

INSTANTIATE_TEST_SUITE_P(Stops, ChordSweepTest,
                         ::testing::Values(
                             // E gets stop 1318; mean 988.5 rounds away from zero to 989.
                             SweepCase{"Octave", "880", "880", 989},
                             // Stop 0.75 is clamped to 20: mean 339.5 -> 340. Four decimals
                             // "0.5000" lose their zeros at both ends, then the ".": "5".
                             SweepCase{"BelowOne", "0.5", "5", 340},
                             // Stop 150.52: mean 404.76 -> 405.
                             SweepCase{"Fraction", "100.5", "100.5", 405}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RestoredFreqStopText, FourDecimalsStrippedOfZerosThenPoints) {
  EXPECT_EQ(restoredFreqStopText(880.0f), "880");
  EXPECT_EQ(restoredFreqStopText(0.5f), "5");
  EXPECT_EQ(restoredFreqStopText(100.5f), "100.5");
  // Zeros inside the number stay: "1000.0000" -> "1000." -> "1000".
  EXPECT_EQ(restoredFreqStopText(1000.0f), "1000");
  EXPECT_EQ(restoredFreqStopText(20.25f), "20.25");
}

TEST_F(BuildChordTest, ClampedHighNotesRewriteTheFrequencyFieldAtTheLowestRate) {
  changeOutputFormat(wb, OutputFormat{1, 2, 5513});  // the menu's 5512.5
  wb.panel.frequencyText = "2000";

  EXPECT_EQ(buildChord(wb), "BuildChord A C# E ");

  // E is 2000 * 2^(7/12) = 2997 Hz, above 5513/2 = 2756.5: clamped to 2755.5, shown rounded
  // to even as 2756.
  EXPECT_EQ(wb.panel.frequencyText, "2756");
  // 1 s * 5513/s * 2 bytes.
  EXPECT_EQ(wb.singleBuffer.dataSize(), 11026u);
}

}  // namespace
}  // namespace wobble
