// The twelve built-in demos: each runs without a warning and leaves a Composite buffer whose
// length follows from its lines. The lengths are worked out by hand below from the size
// rules: a tone (waveform, chord) lasts the duration slider's value; a DTMF key or gap lasts
// the DTMF spin's value / 10 (0.1 s unless a "DTMFduration" line changed it); Add and Mult
// give max(Composite, Single); Append gives Composite + Single; +3dB and -3dB keep the
// length. At 44100/s every length is a whole number of tenths (4410 frames each), so a
// tone's byte count is never odd and, at under 20 s, never cut: the sizes scale exactly by
// the frame size (1 byte for 8-bit mono, 2 for 16-bit mono or 8-bit stereo, 4 for 16-bit
// stereo).

#include "recipe/demos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "recipe/load_demo.h"
#include "recipe/recipe_text.h"
#include "recipe/run_recipe.h"
#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "support/started_workbench.h"
#include "workbench/workbench.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

struct DemoCase {
  int number;
  int lineCount;            // the demo's lines, header included
  std::uint32_t monoBytes;  // Composite data size at 44100/s, 16-bit mono: 88200 bytes a second
};
void PrintTo(const DemoCase& c, std::ostream* os) { *os << "Demo " << c.number; }

// clang-format off
const std::vector<DemoCase> kDemos = {
    // 01: Duration 5.0; Add, Add and Mult each of a 5.0 s waveform: 5.0 s = 441000.
    {1, 14, 441000},
    // 02: Duration 5.0; a 5.0 s chord Added, a 5.0 s waveform Added, then Mult by a 5.0 s
    //     waveform: 5.0 s = 441000.
    {2, 15, 441000},
    // 03: "1-2-3-4-5-6-7-8-9-" is 9 keys + 9 gaps = 18 units. At 0.2 s: 3.6 s Added. At 0.1 s:
    //     1.8 s Appended (5.4 s), then "123456789", 0.9 s, Appended (6.3 s). Mult by a 6.3 s
    //     waveform (Duration 6.3) keeps 6.3 s = 555660.
    {3, 16, 555660},
    // 04: four sends of "123456789", 9 keys of 0.1 s = 0.9 s each: Add + 3 Appends = 3.6 s;
    //     Mult by a 3.6 s waveform keeps 3.6 s = 317520.
    {4, 21, 317520},
    // 05: Duration 5.0: a 5.0 s chord Added, Mult by a 5.0 s waveform: 5.0 s = 441000.
    {5, 14, 441000},
    // 06: Duration 0.5: Add + 15 Appends of 0.5 s = 16 x 0.5 = 8.0 s; Mult by an 8.0 s tone
    //     keeps 8.0 s = 705600.
    {6, 26, 705600},
    // 07: Duration 0.5: Add + 11 Appends (one after each Frequency/FreqStop pair) = 12 x 0.5 =
    //     6.0 s; Mult by a 6.0 s tone keeps 6.0 s = 529200.
    {7, 44, 529200},
    // 08: Duration 8.0: Add, Add, Mult, each of 8.0 s: 8.0 s = 705600.
    {8, 15, 705600},
    // 09: Duration 4.0: a 4.0 s chord Added, -3dB keeps it, Mult by a 4.0 s waveform: 4.0 s =
    //     352800.
    {9, 11, 352800},
    // 10: Duration 3.6: one 3.6 s chord Added: 3.6 s = 317520.
    {10, 7, 317520},
    // 11: chords Added or Appended: at 0.2 s the Add and the Appends of lines 8, 10, 13, 16,
    //     19, 22, 25, 28, 31, 34, 36, 39, 46, 48, 50, 53, 56, 58, 60 (20 x 0.2 = 4.0 s); at 0.4 s
    //     those of lines 43, 63, 65 (3 x 0.4 = 1.2 s). +3dB keeps 5.2 s = 458640.
    {11, 66, 458640},
    // 12: Duration 2.0: four 2.0 s chords, Add + 3 Appends = 8.0 s = 705600.
    {12, 12, 705600},
};
// clang-format on

std::string demoName(const ::testing::TestParamInfo<DemoCase>& info) {
  return "Demo" + std::string(info.param.number < 10 ? "0" : "") + std::to_string(info.param.number);
}

class DemoTest : public test::StartedWorkbench<>, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoTest, RunsWithoutWarningToItsLength) {
  const DemoCase& demo = GetParam();
  loadDemo(wb, demo.number);

  const std::string number = std::string(demo.number < 10 ? "0" : "") + std::to_string(demo.number);
  const std::vector<std::string> lines = recipeLines(wb.recipeText);
  // Every line followed by a line break: one more, empty, line in the editor.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(demo.lineCount) + 1);
  EXPECT_EQ(lines.front(), "< Demo: " + number + " >");
  EXPECT_EQ(lines.back(), "");

  for (const std::string& e : rec.events) EXPECT_NE(e.rfind("warn ", 0), 0u) << e;
  EXPECT_EQ(wb.compositeBuffer.dataSize(), demo.monoBytes);
  EXPECT_TRUE(wb.compositeHasData);
  EXPECT_EQ(wb.singleBuffer.dataSize(), 0u);
  EXPECT_EQ(wb.lastGenerator, Generator::None);
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoTest, ::testing::ValuesIn(kDemos), demoName);

// A demo chosen again starts from an empty Composite buffer: its Appends do not pile onto the
// first run's sound.
TEST(DemoAgain, StartsFromAnEmptyComposite) {
  Workbench wb;
  startUpBuffers(wb);
  loadDemo(wb, 6);
  loadDemo(wb, 6);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 705600u);
}

// ---------------------------------------------------------------------------------------
// The same through `wobbletone render --demo N` in each channel count and sample width.

struct Layout {
  const char* name;
  int channels;
  int bits;
};
const std::vector<Layout> kLayouts = {{"Mono8", 1, 8}, {"Mono16", 1, 16}, {"Stereo8", 2, 8}, {"Stereo16", 2, 16}};

class DemoRenderTest : public ::testing::TestWithParam<std::tuple<DemoCase, Layout>> {};

TEST_P(DemoRenderTest, WavHoldsTheDemoLength) {
  const auto& [demo, layout] = GetParam();
  const test::TempFolder folder;
  const std::string out = folder.file("demo.wav");
  const test::ProgramRun run = test::runProgram(
      test::kWobbletoneProgram, {"render", "--demo", std::to_string(demo.number), "--channels",
                           std::to_string(layout.channels), "--bits", std::to_string(layout.bits), "-o", out});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const int frameBytes = layout.channels * layout.bits / 8;
  const std::uint32_t frames = demo.monoBytes / 2;
  const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(frameBytes);
  const std::string bytes = test::readFileBytes(out);
  ASSERT_EQ(bytes.size(), 44u + dataBytes);
  const auto byteAt = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  EXPECT_EQ(byteAt(40) | byteAt(41) << 8 | byteAt(42) << 16 | byteAt(43) << 24, dataBytes);

  const test::SndfileContent wav = test::readWithSndfile(out);
  ASSERT_TRUE(wav.opened);
  EXPECT_EQ(wav.channels, layout.channels);
  EXPECT_EQ(wav.sampleRate, 44100);
  EXPECT_EQ(wav.frames, static_cast<long long>(frames));
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoRenderTest,
                         ::testing::Combine(::testing::ValuesIn(kDemos), ::testing::ValuesIn(kLayouts)),
                         [](const auto& info) {
                           const DemoCase& demo = std::get<0>(info.param);
                           return "Demo" + std::string(demo.number < 10 ? "0" : "") + std::to_string(demo.number) +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace wobble
