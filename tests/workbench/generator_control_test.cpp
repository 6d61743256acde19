/*
 * Tests the generator controls of the Workbench: rerunning the last generator from the current
 * panel, resetting the panel, changing the output format, and capturing recipe lines. Each test
 * starts from the started Workbench fixture, calls these functions directly, and checks the
 * buffers, the panel fields and the ordered events in `rec`. Tone content is checked by Goertzel
 * power at one frequency, compared with the power a sine of known peak gives over whole cycles, so
 * both level and frequency are checked without comparing samples. The parameterized suites print
 * only each case's name, so a failure reads as the generator, format or capture case.
 */
#include "workbench/generator_control.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "support/started_workbench.h"
#include "support/tone_analysis.h"
#include "workbench/build_waveform.h"
#include "workbench/operations.h"
#include "workbench/output_format_change.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

using Events = std::vector<std::string>;

// The Goertzel bins use this rate, so the tests that call powerAt keep the 44100/s rate, either
// the start format or a stereo format at the same rate.
constexpr double kRate = 44100.0;
// 1 s of 16-bit mono at 44100/s.
constexpr std::uint32_t kOneSecond16Mono = 88200;

// Goertzel power of a sine of peak `a` over whole cycles.
double sinePower(double a) { return a * a / 4.0; }

class GeneratorControlTest : public test::StartedWorkbench<> {
 protected:
  // Channel 0 is the left channel of a stereo buffer. The whole Single buffer is measured, so the
  // frequency must make whole cycles over its length for the power to match sinePower.
  double powerAt(double hz, int channel = 0) {
    const std::vector<double> s = test::channelSamples(wb.singleBuffer, channel);
    return test::goertzelPower(s, 0, s.size(), hz, kRate);
  }
};

// A dataSize of 0 marks a rerun that leaves the Single empty, and then no tone is checked.
struct RerunCase {
  const char* name;
  Generator generator;
  std::uint32_t dataSize;
  double presentHz;  // a tone the rerun must have made
  double percent;    // its level
};

void PrintTo(const RerunCase& c, std::ostream* os) { *os << c.name; }

class RerunTest : public GeneratorControlTest, public ::testing::WithParamInterface<RerunCase> {};

// A 440 Hz tone is built first, and then every input the generators read is pointed at 660 Hz or a
// single key. The tone that survives shows which inputs the rerun read, and captureOn would let
// any captured line show up in recipeText.
TEST_P(RerunTest, RebuildsFromTheCurrentPanelWithoutTouchingSelectorOrRecipe) {
  const RerunCase& c = GetParam();
  buildWaveformFromPanel(wb);  // something to replace
  wb.lastGenerator = c.generator;
  wb.captureOn = true;
  wb.panel.buildChordOn = true;  // whatever the selector shows, the rerun leaves it
  wb.panel.frequencyText = "660";
  wb.panel.notesOn[0] = true;  // A alone, at the panel frequency
  wb.panel.dtmfText = "1";
  rec.clear();

  rerunLastGenerator(wb);

  ASSERT_EQ(wb.singleBuffer.dataSize(), c.dataSize);
  ASSERT_FALSE(rec.events.empty());
  EXPECT_EQ(rec.events.front(), "free single");
  EXPECT_EQ(rec.events.back(), "draw single");
  EXPECT_EQ(wb.recipeText, "") << "a rerun captures nothing (the duration is unchanged)";
  EXPECT_TRUE(wb.panel.buildChordOn);
  // These stay false even when the Waveform or Dtmf generator reran, because a rerun does not set
  // the selector's toggles.
  EXPECT_FALSE(wb.panel.buildWaveformOn);
  EXPECT_FALSE(wb.panel.dtmfSendOn);
  EXPECT_EQ(wb.lastGenerator, c.generator);
  if (c.dataSize != 0) {
    const std::vector<double> s = test::channelSamples(wb.singleBuffer);
    const double expected = sinePower(32767.0 * c.percent / 100);
    // 16-bit mono has 2 bytes per frame, so the Dtmf case's 8820 bytes are 4410 frames, which is
    // 0.1 s.
    const std::size_t frames = c.dataSize / 2;
    EXPECT_NEAR(test::goertzelPower(s, 0, frames, c.presentHz, kRate), expected, 0.05 * expected);
    // The old 440 Hz tone is gone.
    EXPECT_LT(test::goertzelPower(s, 0, frames, 440.0, kRate), 0.001 * expected);
  }
}

// In the Dtmf case, 0.1 s gives a whole cycle every 10 Hz, which is why 1209 becomes 1210. Only
// the higher tone of the pair is measured.
INSTANTIATE_TEST_SUITE_P(Generators, RerunTest,
                         ::testing::Values(RerunCase{"None", Generator::None, 0, 0, 0},
                                           RerunCase{"Waveform", Generator::Waveform, kOneSecond16Mono, 660, 20},
                                           // One note: the whole panel amplitude.
                                           RerunCase{"Chord", Generator::Chord, kOneSecond16Mono, 660, 20},
                                           // Key 1 in 0.1 s: 697 + 1209 Hz, rounded to whole cycles 700 + 1210.
                                           RerunCase{"Dtmf", Generator::Dtmf, 8820, 1210, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no generator, the rerun only clears and redraws the Single. It drops the Single's full bit
// and keeps the Composite's.
TEST_F(GeneratorControlTest, RerunWithNoGeneratorClearsAndDrawsTheSingleView) {
  buildWaveformFromPanel(wb);
  wb.fullFlags = kSingleFullBit | kCompositeFullBit;
  rec.clear();

  rerunLastGenerator(wb);

  const Events expected = {"free single", "look single empty", "scroll0 single", "draw single"};
  EXPECT_EQ(rec.events, expected);
  EXPECT_EQ(wb.fullFlags, kCompositeFullBit);
}

// A spin value of 3 gives 0.30 s, written with two decimals. It differs from the last DTMF
// duration used, so the line is appended after the existing text with a break.
TEST_F(GeneratorControlTest, DtmfRerunWritesItsOwnDurationLineWhenTheDurationChanged) {
  wb.lastGenerator = Generator::Dtmf;
  wb.captureOn = true;
  wb.recipeText = "Send 867-5309";
  wb.panel.setDtmfSpinValue(3);

  rerunLastGenerator(wb);

  EXPECT_EQ(wb.recipeText, "Send 867-5309\nDTMFduration 0.30");
}

// Every panel control and Workbench field that reset might touch is moved off its default first,
// so each expectation below shows that a reset changed it or left it alone.
TEST_F(GeneratorControlTest, ResetRestoresThePanelAndLeavesCaptureLoopsCompositeAndRecipe) {
  buildWaveformFromPanel(wb);
  // The Append gives the Composite one second of data, so the test can show that reset leaves it.
  applyOperation(wb, BufferOperation::Append);

  PanelState& p = wb.panel;
  p.notesOn.fill(true);
  p.frequencyText = "1234";
  p.styleIndex = 5;
  p.setDurationSlider(35);
  p.setAmplitudeSlider(80);
  p.freqStopText = "99";
  p.sweepOn = true;
  p.fadeInOn = true;
  p.fadeOutOn = true;
  p.buildWaveformOn = true;
  p.buildChordOn = true;
  p.dtmfSendOn = true;
  p.setDtmfSpinValue(7);
  p.dtmfSpinLabel = "0.7";
  p.dtmfText = "123";
  p.frequencyEnabled = false;
  p.singleLoopOn = true;
  p.compositeLoopOn = true;
  wb.captureOn = true;
  wb.recipeText = "Add";
  wb.lastGenerator = Generator::Dtmf;
  wb.lastDtmfDuration = 0.7f;
  rec.clear();

  resetToDefaults(wb);

  // Value-initialized, so every note is off.
  std::array<bool, kNoteCount> allOff{};
  EXPECT_EQ(p.notesOn, allOff);
  EXPECT_EQ(p.frequencyText, "440");
  EXPECT_EQ(p.styleIndex, 0);
  EXPECT_EQ(p.durationSliderValue, 10);
  EXPECT_EQ(p.durationLabel, "1.0");
  // The amplitude slider reads one more than its label: 21 shows 20, as 1 shows 0 %. The duration
  // slider counts tenths, so 10 shows 1.0.
  EXPECT_EQ(p.amplitudeSliderValue, 21);
  EXPECT_EQ(p.amplitudeLabel, "20");
  EXPECT_EQ(p.freqStopText, "880");
  EXPECT_FALSE(p.sweepOn);
  // The stop-frequency field follows the sweep toggle, which is now off.
  EXPECT_FALSE(p.freqStopEnabled());
  EXPECT_FALSE(p.fadeInOn);
  EXPECT_FALSE(p.fadeOutOn);
  EXPECT_FALSE(p.buildWaveformOn);
  EXPECT_FALSE(p.buildChordOn);
  EXPECT_FALSE(p.dtmfSendOn);
  EXPECT_EQ(p.dtmfSpinValue, 1);
  EXPECT_EQ(p.dtmfSpinLabel, "0.1");
  // The duration is a float, so it is compared with float tolerance rather than exactly.
  EXPECT_FLOAT_EQ(wb.lastDtmfDuration, 0.1f);
  EXPECT_EQ(p.dtmfText, "867-5309");
  EXPECT_TRUE(p.frequencyEnabled);
  EXPECT_TRUE(p.durationSliderEnabled());
  EXPECT_EQ(wb.lastGenerator, Generator::None);
  EXPECT_EQ(wb.singleBuffer.dataSize(), 0u);
  EXPECT_FALSE(wb.singleHasData);

  // Left alone.
  EXPECT_TRUE(wb.captureOn);
  EXPECT_TRUE(wb.captureOn);
  EXPECT_TRUE(p.singleLoopOn);
  EXPECT_TRUE(p.compositeLoopOn);
  EXPECT_EQ(wb.recipeText, "Add");
  EXPECT_EQ(wb.compositeBuffer.dataSize(), kOneSecond16Mono);
  EXPECT_TRUE(wb.compositeHasData);

  // The Single view scrolls back to its start; the rerun with no generator clears the
  // buffer and draws it empty; the program's own control changes are then dropped.
  EXPECT_GE(rec.count("scroll0 single"), 1);
  const Events tail = {"free single", "look single empty", "scroll0 single", "draw single", "discard"};
  ASSERT_GE(rec.events.size(), tail.size());
  // Only the last five events are compared, because the events before them depend on how many
  // controls the reset changed.
  EXPECT_EQ(Events(rec.events.end() - static_cast<std::ptrdiff_t>(tail.size()), rec.events.end()), tail);
  // The reset never frees the Composite, which keeps its one second.
  EXPECT_EQ(rec.count("free composite"), 0);

  // With the duration back at 0.1 s, a send at 0.1 s writes no duration line.
  wb.lastGenerator = Generator::Dtmf;
  // The spin is back at 1, which is 0.1 s and matches lastDtmfDuration, so no DTMFduration line is
  // captured even with capture on.
  rerunLastGenerator(wb);
  EXPECT_EQ(wb.recipeText, "Add");
}

struct FormatCase {
  const char* name;
  int channels;
  int bytesPerSample;
  int sampleRate;
  std::uint32_t capacity;  // 20 s in that format
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// For example, Rate5512_5 gives 5513 * 20 = 110260 frames of 2 bytes, which is 220520 bytes.
class FormatChangeTest : public GeneratorControlTest, public ::testing::WithParamInterface<FormatCase> {};

// The scratch buffer is checked too, and it takes the same format and capacity as the two visible
// buffers.
TEST_P(FormatChangeTest, ReallocatesAllThreeBuffersInTheNewFormat) {
  const FormatCase& c = GetParam();
  changeOutputFormat(wb, OutputFormat{c.channels, c.bytesPerSample, c.sampleRate});

  for (const AudioBuffer* b : {&wb.singleBuffer, &wb.compositeBuffer, &wb.scratchBuffer}) {
    EXPECT_EQ(b->channels(), c.channels);
    EXPECT_EQ(b->bytesPerSample(), c.bytesPerSample);
    EXPECT_EQ(b->sampleRate(), c.sampleRate);
    EXPECT_EQ(b->capacity(), c.capacity);
  }
  // With no generator both buffers end up empty.
  EXPECT_EQ(wb.singleBuffer.dataSize(), 0u);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 0u);
}

// Each from the start format, mono 16-bit 44100/s; capacity = round(rate * 20) frames *
// channels * bytes per sample.
INSTANTIATE_TEST_SUITE_P(Formats, FormatChangeTest,
                         ::testing::Values(FormatCase{"Stereo", 2, 2, 44100, 3528000},
                                           FormatCase{"EightBits", 1, 1, 44100, 882000},
                                           FormatCase{"Rate5512_5", 1, 2, 5513, 220520},
                                           FormatCase{"Rate11025", 1, 2, 11025, 441000},
                                           FormatCase{"Rate48000", 1, 2, 48000, 1920000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Even with the same format, the order is fixed: the Single rerun comes first, then the span
// labels are rewritten, and only then is the Composite freed and drawn empty.
TEST_F(GeneratorControlTest, FormatChangeRerunsThenRewritesSpanLabelsThenClearsComposite) {
  changeOutputFormat(wb, wb.format);  // already chosen

  const Events expected = {"free single",       "look single empty",  "scroll0 single",      "draw single",
                           "spanlabels",        "free composite",     "viewstart composite", "look composite empty",
                           "scroll0 composite", "drawempty composite"};
  EXPECT_EQ(rec.events, expected);
}

TEST_F(GeneratorControlTest, MonoToStereoKeepsTheToneAndItsDurationAndDoublesTheBytes) {
  // With Waveform as the last generator, the rerun inside the format change rebuilds the tone in
  // stereo instead of clearing the Single.
  wb.lastGenerator = Generator::Waveform;
  buildWaveformFromPanel(wb);
  ASSERT_EQ(wb.singleBuffer.dataSize(), kOneSecond16Mono);

  changeOutputFormat(wb, OutputFormat{2, 2, 44100});

  // 88200 bytes of mono become 176400, because each frame is now 2 channels of 2 bytes, which is
  // the frameSize of 4.
  ASSERT_EQ(wb.singleBuffer.dataSize(), 2 * kOneSecond16Mono);
  ASSERT_EQ(wb.singleBuffer.frameSize(), 4);
  const std::vector<double> left = test::channelSamples(wb.singleBuffer, 0);
  const std::vector<double> right = test::channelSamples(wb.singleBuffer, 1);
  EXPECT_EQ(left.size(), 44100u);  // still 1 s
  // The rebuilt tone is written the same into both channels.
  EXPECT_EQ(left, right);
  const double expected = sinePower(32767.0 * 20 / 100);
  EXPECT_NEAR(powerAt(440.0), expected, 0.02 * expected);
  EXPECT_TRUE(wb.singleHasData);
}

// Picking the current format still clears the Composite and its full bit. The rerun reads the
// panel as it is now, so the 660 Hz typed after the build is what the Single holds.
TEST_F(GeneratorControlTest, ChoosingTheCheckedItemStillEmptiesTheCompositeAndRebuildsTheSingle) {
  wb.lastGenerator = Generator::Waveform;
  buildWaveformFromPanel(wb);
  applyOperation(wb, BufferOperation::Append);
  wb.fullFlags = kCompositeFullBit;
  wb.panel.frequencyText = "660";
  rec.clear();

  changeOutputFormat(wb, wb.format);  // already chosen

  EXPECT_EQ(wb.compositeBuffer.dataSize(), 0u);
  EXPECT_FALSE(wb.compositeHasData);
  EXPECT_EQ(wb.fullFlags, 0);
  EXPECT_EQ(rec.count("drawempty composite"), 1);
  ASSERT_EQ(wb.singleBuffer.dataSize(), kOneSecond16Mono);
  const double expected = sinePower(32767.0 * 20 / 100);
  EXPECT_NEAR(powerAt(660.0), expected, 0.02 * expected);
}

// report is the one event that capture sends: "recipe+" followed by exactly the text appended,
// including any leading break.
struct CaptureCase {
  const char* name;
  bool captureOn;
  const char* before;
  const char* line;
  const char* after;
  const char* report;  // "" when nothing is reported
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class CaptureLineTest : public GeneratorControlTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureLineTest, AppendsTheLineExactlyWithABreakOnlyAfterExistingText) {
  const CaptureCase& c = GetParam();
  wb.captureOn = c.captureOn;
  wb.recipeText = c.before;

  captureLine(wb, c.line);

  EXPECT_EQ(wb.recipeText, c.after);
  // With capture off, or with nothing reported, no event may be logged at all.
  if (std::string(c.report).empty()) {
    EXPECT_TRUE(rec.events.empty());
  } else {
    EXPECT_EQ(rec.events, Events{c.report});
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, CaptureLineTest,
                         ::testing::Values(CaptureCase{"Off", false, "Add", "Mult", "Add", ""},
                                           CaptureCase{"FirstLine", true, "", "Add", "Add", "recipe+Add"},
                                           CaptureCase{"NextLine", true, "Add", "Mult", "Add\nMult", "recipe+\nMult"},
                                           // A text that already ends in a break gets an empty line before the new one.
                                           CaptureCase{"AfterBreak", true, "Add\n", "Mult", "Add\n\nMult",
                                                       "recipe+\nMult"},
                                           // No trimming, no change of case.
                                           CaptureCase{"KeptAsBuilt", true, "", "BuildChord A C# E ",
                                                       "BuildChord A C# E ", "recipe+BuildChord A C# E "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
