// The recipe interpreter: what each line does to the panel and the buffers, which lines
// warn and how, and what a run leaves behind. Sizes are at the start format, 16-bit mono at
// 44100/s, where one second is 88200 bytes.

#include "recipe/run_recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/pcm16.h"
#include "recipe/recipe_keywords.h"
#include "recipe/recipe_text.h"
#include "support/recording_observer.h"
#include "support/started_workbench.h"
#include "synth/random_source.h"
#include "synth/wave_style.h"
#include "workbench/build_waveform.h"
#include "workbench/effect_settings.h"
#include "workbench/operations.h"
#include "workbench/shape_settings.h"
#include "workbench/user_actions.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

constexpr std::uint32_t kOneSecond = 88200;
// One 0.1 s DTMF unit (a key or a gap) and one of 0.2 s.
constexpr std::uint32_t kTenth = 8820;
constexpr std::uint32_t kTwoTenths = 17640;

// The interpreter resets the panel when it ends, so what a line did is seen while the run
// is still going: each warning takes a snapshot, and a final unknown line ("probe") makes
// one after the lines under test.
struct Snapshot {
  PanelState panel;
  Generator lastGenerator = Generator::None;
  std::uint32_t singleBytes = 0;
  std::uint32_t compositeBytes = 0;
};

class ProbeObserver : public test::RecordingObserver {
 public:
  const Workbench* wb = nullptr;
  std::map<int, Snapshot> atWarning;  // by line number

  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override {
    RecordingObserver::recipeWarning(lineNumber, firstLine, quoted);
    atWarning[lineNumber] = {wb->panel, wb->lastGenerator, wb->singleBuffer.dataSize(), wb->compositeBuffer.dataSize()};
  }

  std::vector<std::string> warnings() const {
    std::vector<std::string> found;
    for (const std::string& e : events) {
      if (e.rfind("warn ", 0) == 0) found.push_back(e);
    }
    return found;
  }
};

// A warning as the observer records it.
std::string warning(int lineNumber, std::string_view firstLine, const std::string& quoted) {
  return "warn " + std::to_string(lineNumber) + " " + std::string(firstLine) + "|" + quoted;
}

std::string notesOnText(const PanelState& panel) {
  std::string text;
  for (int i = 0; i < kNoteCount; ++i) {
    if (!panel.notesOn[static_cast<std::size_t>(i)]) continue;
    if (!text.empty()) text += ' ';
    text += kNoteCaptions[static_cast<std::size_t>(i)];
  }
  return text;
}

void expectDefaultPanel(const PanelState& p) {
  const PanelState d;
  EXPECT_EQ(p.frequencyText, d.frequencyText);
  EXPECT_EQ(p.freqStopText, d.freqStopText);
  EXPECT_EQ(p.styleIndex, d.styleIndex);
  EXPECT_EQ(p.durationSliderValue, d.durationSliderValue);
  EXPECT_EQ(p.durationLabel, d.durationLabel);
  EXPECT_EQ(p.amplitudeSliderValue, d.amplitudeSliderValue);
  EXPECT_EQ(p.amplitudeLabel, d.amplitudeLabel);
  EXPECT_EQ(p.sweepOn, d.sweepOn);
  EXPECT_EQ(p.fadeInOn, d.fadeInOn);
  EXPECT_EQ(p.fadeOutOn, d.fadeOutOn);
  EXPECT_EQ(p.smoothOn, d.smoothOn);
  EXPECT_EQ(notesOnText(p), "");
  EXPECT_EQ(p.dtmfText, d.dtmfText);
  EXPECT_EQ(p.dtmfSpinValue, d.dtmfSpinValue);
  EXPECT_EQ(p.dtmfSpinLabel, d.dtmfSpinLabel);
  EXPECT_FALSE(p.buildWaveformOn || p.buildChordOn || p.dtmfSendOn);
  EXPECT_TRUE(p.frequencyEnabled);
  EXPECT_TRUE(p.durationSliderEnabled());
  EXPECT_FALSE(p.freqStopEnabled());
  for (const ShapeKeyword& keyword : kShapeKeywords) {
    EXPECT_TRUE(shapeKeywordIsFlat(keyword, p)) << keyword.word;
  }
}

// Smallest 16-bit sample of the Composite data.
int smallestCompositeSample(const Workbench& wb) {
  int smallest = std::numeric_limits<int>::max();
  const std::uint8_t* bytes = wb.compositeBuffer.samples();
  for (std::uint32_t i = 0; i + 1 < wb.compositeBuffer.dataSize(); i += 2) {
    const std::int16_t value = loadPcm16(bytes + i);
    smallest = std::min(smallest, static_cast<int>(value));
  }
  return smallest;
}

class RunRecipeTest : public test::StartedWorkbench<ProbeObserver> {
 protected:
  void run(const std::string& recipe) {
    wb.recipeText = recipe;
    runRecipe(wb);
  }
};

// ---------------------------------------------------------------------------------------
// One table: lines, the warnings they give, and what the probe after them sees. Fields
// left unset are not checked.

struct LineCase {
  const char* name;
  std::string recipe;
  std::vector<std::string> warnings = {};
  std::optional<std::string> frequencyText = {};
  std::optional<std::string> freqStopText = {};
  std::optional<int> styleIndex = {};
  std::optional<int> durationSlider = {};
  std::optional<std::string> durationLabel = {};
  std::optional<int> amplitudeSlider = {};
  std::optional<std::string> amplitudeLabel = {};
  std::optional<int> dtmfSpin = {};
  std::optional<std::string> dtmfSpinLabel = {};
  std::optional<std::string> dtmfText = {};
  std::optional<bool> sweepOn = {};
  std::optional<bool> freqStopEnabled = {};
  std::optional<bool> fadeInOn = {};
  std::optional<bool> fadeOutOn = {};
  std::optional<bool> smoothOn = {};
  std::optional<std::string> notesOn = {};  // captions of the notes that are on
  std::optional<Generator> lastGenerator = {};
  std::optional<std::uint32_t> singleBytes = {};
  std::optional<std::uint32_t> compositeBytes = {};
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class RecipeLineTable : public RunRecipeTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(RecipeLineTable, EffectWarningsAndDefaultsAfterwards) {
  const LineCase& c = GetParam();
  const std::string recipe = c.recipe + "\nprobe";
  const int probeLine = static_cast<int>(std::count(recipe.begin(), recipe.end(), '\n')) + 1;
  run(recipe);

  std::vector<std::string> expectedWarnings = c.warnings;
  expectedWarnings.push_back(warning(probeLine, kUnknownKeywordWarning, "probe"));
  EXPECT_EQ(rec.warnings(), expectedWarnings);
  ASSERT_EQ(rec.atWarning.count(probeLine), 1u);
  const Snapshot& seen = rec.atWarning.at(probeLine);
  const PanelState& p = seen.panel;

  if (c.frequencyText) {
    EXPECT_EQ(p.frequencyText, *c.frequencyText);
  }
  if (c.freqStopText) {
    EXPECT_EQ(p.freqStopText, *c.freqStopText);
  }
  if (c.styleIndex) {
    EXPECT_EQ(p.styleIndex, *c.styleIndex);
  }
  if (c.durationSlider) {
    EXPECT_EQ(p.durationSliderValue, *c.durationSlider);
  }
  if (c.durationLabel) {
    EXPECT_EQ(p.durationLabel, *c.durationLabel);
  }
  if (c.amplitudeSlider) {
    EXPECT_EQ(p.amplitudeSliderValue, *c.amplitudeSlider);
  }
  if (c.amplitudeLabel) {
    EXPECT_EQ(p.amplitudeLabel, *c.amplitudeLabel);
  }
  if (c.dtmfSpin) {
    EXPECT_EQ(p.dtmfSpinValue, *c.dtmfSpin);
  }
  if (c.dtmfSpinLabel) {
    EXPECT_EQ(p.dtmfSpinLabel, *c.dtmfSpinLabel);
  }
  if (c.dtmfText) {
    EXPECT_EQ(p.dtmfText, *c.dtmfText);
  }
  if (c.sweepOn) {
    EXPECT_EQ(p.sweepOn, *c.sweepOn);
  }
  if (c.freqStopEnabled) {
    EXPECT_EQ(p.freqStopEnabled(), *c.freqStopEnabled);
  }
  if (c.fadeInOn) {
    EXPECT_EQ(p.fadeInOn, *c.fadeInOn);
  }
  if (c.fadeOutOn) {
    EXPECT_EQ(p.fadeOutOn, *c.fadeOutOn);
  }
  if (c.smoothOn) {
    EXPECT_EQ(p.smoothOn, *c.smoothOn);
  }
  if (c.notesOn) {
    EXPECT_EQ(notesOnText(p), *c.notesOn);
  }
  if (c.lastGenerator) {
    EXPECT_EQ(seen.lastGenerator, *c.lastGenerator);
  }
  if (c.singleBytes) {
    EXPECT_EQ(seen.singleBytes, *c.singleBytes);
  }
  if (c.compositeBytes) {
    EXPECT_EQ(seen.compositeBytes, *c.compositeBytes);
    // Nothing after the probe changes the Composite buffer.
    EXPECT_EQ(wb.compositeBuffer.dataSize(), *c.compositeBytes);
  }

  // Whatever the lines did, the run ends on the defaults with an empty Single buffer.
  expectDefaultPanel(wb.panel);
  EXPECT_EQ(wb.lastGenerator, Generator::None);
  EXPECT_EQ(wb.singleBuffer.dataSize(), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, RecipeLineTable, ::testing::Values(
    // Lines that are skipped, and keywords that are not known.
    LineCase{.name = "LeadingSpacesSkippedSilently", .recipe = "   Frequency 300", .frequencyText = "440"},
    LineCase{.name = "TabAfterKeywordIsOneUnknownKeyword", .recipe = "Frequency\t300",
             .warnings = {warning(1, kUnknownKeywordWarning, "frequency\t300")}, .frequencyText = "440"},
    LineCase{.name = "EndRecipeIsUnknown", .recipe = "Frequency 300\nEndRecipe",
             .warnings = {warning(2, kUnknownKeywordWarning, "endrecipe")}, .frequencyText = "300"},
    LineCase{.name = "MarkerAndEmptyLinesSkipped", .recipe = "< Demo: 01 >\n\n<Frequency 300\n",
             .frequencyText = "440"},
    LineCase{.name = "KeywordsAndValuesInAnyCase",
             .recipe = "FREQUENCY 300\nfreqSTOP 600\nsWeEp oN\nFadeIN ON\nFADEOUT on",
             .frequencyText = "300", .freqStopText = "600", .sweepOn = true, .freqStopEnabled = true,
             .fadeInOn = true, .fadeOutOn = true},
    LineCase{.name = "FieldTextsAreLowercased", .recipe = "Frequency 1E3Hz\nFreqStop ABC\nSend *#AbCd",
             .frequencyText = "1e3hz", .freqStopText = "abc", .dtmfText = "*#abcd",
             .lastGenerator = Generator::Dtmf, .singleBytes = 6 * kTenth},

    // Style.
    LineCase{.name = "StyleBuzzSawInCapitals", .recipe = "Style BUZZSAW", .styleIndex = 2},
    LineCase{.name = "StyleGuidedNoise", .recipe = "style GuidedNoise", .styleIndex = 8},
    LineCase{.name = "StyleOrganAfterChunosta", .recipe = "Style Chunosta\nStyle organ", .styleIndex = 6},
    LineCase{.name = "UnknownStyleWarnsAndKeepsSelection", .recipe = "Style saw\nStyle Sinus",
             .warnings = {warning(2, kUnknownStyleWarning, "sinus")}, .styleIndex = 1},

    // Duration: seconds times ten, halves to even, limited to 1..100.
    LineCase{.name = "DurationQuarterRoundsToEven", .recipe = "Duration 0.25", .durationSlider = 2,
             .durationLabel = "0.2"},
    LineCase{.name = "DurationTwentyLimitedToMaximum", .recipe = "Duration 20", .durationSlider = 100,
             .durationLabel = "10.0"},
    LineCase{.name = "DurationZeroLimitedToMinimum", .recipe = "Duration 0", .durationSlider = 1,
             .durationLabel = "0.1"},
    LineCase{.name = "DurationNotANumber", .recipe = "Duration 2.5\nDuration abc", .durationSlider = 1,
             .durationLabel = "0.1"},
    LineCase{.name = "DurationTwoAndAHalf", .recipe = "Duration 2.5", .durationSlider = 25,
             .durationLabel = "2.5"},

    // Amplitude: the whole number + 1, limited to 1..101.
    LineCase{.name = "AmplitudeAboveHundred", .recipe = "Amplitude 150", .amplitudeSlider = 101,
             .amplitudeLabel = "100"},
    LineCase{.name = "AmplitudeNegative", .recipe = "Amplitude -5", .amplitudeSlider = 1,
             .amplitudeLabel = "0"},
    LineCase{.name = "AmplitudeFractionCut", .recipe = "Amplitude 15.9", .amplitudeSlider = 16,
             .amplitudeLabel = "15"},
    LineCase{.name = "AmplitudeNotANumber", .recipe = "Amplitude 35\nAmplitude loud", .amplitudeSlider = 1,
             .amplitudeLabel = "0"},

    // DTMF duration: the spin takes tenths within 1..10, its text the argument as written; the
    // tones take the spin's value.
    LineCase{.name = "DtmfDurationQuarter", .recipe = "DTMFduration 0.25\nSend 1", .dtmfSpin = 2,
             .dtmfSpinLabel = "0.25", .singleBytes = kTwoTenths},
    LineCase{.name = "DtmfDurationLimitedToTen", .recipe = "DTMFduration 3\nSend 1", .dtmfSpin = 10,
             .dtmfSpinLabel = "3", .singleBytes = kOneSecond},
    LineCase{.name = "DtmfDurationZero", .recipe = "DTMFduration 0", .dtmfSpin = 1, .dtmfSpinLabel = "0"},

    // Switches.
    LineCase{.name = "SweepOnEnablesStop", .recipe = "Sweep On", .sweepOn = true, .freqStopEnabled = true},
    LineCase{.name = "SweepOffDisablesStop", .recipe = "Sweep On\nSweep Off", .sweepOn = false,
             .freqStopEnabled = false},
    LineCase{.name = "BadSweepWarnsAndChangesNothing", .recipe = "Sweep On\nSweep maybe",
             .warnings = {warning(2, kSweepSwitchWarning, "maybe")}, .sweepOn = true,
             .freqStopEnabled = true},
    LineCase{.name = "BadFadeInWarns", .recipe = "FadeIn On\nFadeIn Yes",
             .warnings = {warning(2, kFadeInSwitchWarning, "yes")}, .fadeInOn = true},
    LineCase{.name = "FadeOutWithoutValueWarns", .recipe = "FadeOut On\nFadeOut",
             .warnings = {warning(2, kFadeOutSwitchWarning, "fadeout")}, .fadeOutOn = true},
    LineCase{.name = "SmoothOn", .recipe = "Smooth On", .smoothOn = true},
    LineCase{.name = "SmoothOffAgain", .recipe = "Smooth On\nSmooth Off", .smoothOn = false},
    LineCase{.name = "BadSmoothWarnsAndChangesNothing", .recipe = "Smooth On\nSmooth 1",
             .warnings = {warning(2, kSmoothSwitchWarning, "1")}, .smoothOn = true},
    LineCase{.name = "FreqStopLeavesItsEnabledState", .recipe = "FreqStop 600", .freqStopText = "600",
             .freqStopEnabled = false},

    // Generators.
    LineCase{.name = "BuildWaveformOnlySelects", .recipe = "BuildWaveform",
             .lastGenerator = Generator::Waveform, .singleBytes = 0, .compositeBytes = 0},
    LineCase{.name = "ChordBadNoteEndsTheList", .recipe = "BuildChord A  H  D",
             .warnings = {warning(1, kChordNoteWarning, "a h d")}, .notesOn = "A",
             .lastGenerator = Generator::Chord, .singleBytes = kOneSecond},
    LineCase{.name = "ChordWithoutArgument", .recipe = "BuildChord",
             .warnings = {warning(1, kChordNoteWarning, "buildchord")}, .notesOn = "A C# E",
             .lastGenerator = Generator::Chord, .singleBytes = kOneSecond},
    LineCase{.name = "ChordThreeSpacesAreOne", .recipe = "BuildChord c   g", .notesOn = "C G"},
    LineCase{.name = "ChordFiveSpacesEndTheList", .recipe = "BuildChord A     E", .notesOn = "A"},
    LineCase{.name = "ChordSharpsAndEarlierNotesOff", .recipe = "BuildChord A C# E\nBuildChord g# F#",
             .notesOn = "F# G#"},
    LineCase{.name = "ChordUsesPanelDuration", .recipe = "Duration 0.5\nBuildChord B",
             .singleBytes = kOneSecond / 2},
    LineCase{.name = "SendTwoKeys", .recipe = "Send 12", .dtmfText = "12", .lastGenerator = Generator::Dtmf,
             .singleBytes = 2 * kTenth},
    LineCase{.name = "SendNoKeysLeavesSingleEmpty", .recipe = "Send 1\nSend xyz", .dtmfText = "xyz",
             .singleBytes = 0},
    LineCase{.name = "ResetLine",
             .recipe = "Frequency 300\nSweep On\nSmooth On\nBuildWaveform\nAdd\nReset",
             .frequencyText = "440", .sweepOn = false, .freqStopEnabled = false, .smoothOn = false,
             .lastGenerator = Generator::None, .singleBytes = 0, .compositeBytes = kOneSecond},

    // Operations: the Single buffer, rebuilt when a setting changed, into the Composite.
    LineCase{.name = "AddBuildsTheSelectedWaveform", .recipe = "BuildWaveform\nAdd",
             .singleBytes = kOneSecond, .compositeBytes = kOneSecond},
    LineCase{.name = "AppendLengthens", .recipe = "BuildWaveform\nAdd\nAppend",
             .compositeBytes = 2 * kOneSecond},
    LineCase{.name = "MirrorDoubles", .recipe = "BuildWaveform\nAdd\nmirror", .compositeBytes = 2 * kOneSecond},
    LineCase{.name = "DecibelStepsKeepLength", .recipe = "BuildWaveform\nAdd\n+3dB\n-3DB",
             .compositeBytes = kOneSecond},
    LineCase{.name = "MultWithLongerSingleGrows",
             .recipe = "Duration 0.5\nBuildWaveform\nAdd\nDuration 2\nMult", .compositeBytes = 2 * kOneSecond},
    LineCase{.name = "AddOfShorterSingleKeepsLength",
             .recipe = "Duration 2\nBuildWaveform\nAdd\nDuration 0.5\nAdd", .compositeBytes = 2 * kOneSecond},
    // No generator since the start: the rerun clears the Single buffer and Add gets nothing.
    LineCase{.name = "OperationWithNoGenerator", .recipe = "Frequency 300\nAdd",
             .lastGenerator = Generator::None, .singleBytes = 0, .compositeBytes = 0},
    LineCase{.name = "OperationAfterResetAddsNothing", .recipe = "Send 1\nAdd\nReset\nFrequency 300\nAdd",
             .compositeBytes = kTenth},

    // Effects: on the Composite buffer as it stands.
    LineCase{.name = "FiltersCrushAndNormalizeKeepTheLength",
             .recipe = "BuildWaveform\nAdd\nLowPass 1200 0.7\nHighPass 300\nCrush 6 2\nNormalize 90",
             .compositeBytes = kOneSecond},
    // The tone's peak, 20 % of full scale (6553), times 0.4^9 is 1.7 and times 0.4^10 0.7:
    // nine repeats of 0.25 s after the 0.5 s.
    LineCase{.name = "EchoGrowsByItsAudibleRepeats", .recipe = "Duration 0.5\nBuildWaveform\nAdd\nEcho 0.25 40",
             .compositeBytes = kOneSecond / 2 + 9 * kOneSecond / 4},
    // A sine starts at phase 0, on a silent sample; it ends on a sounding one.
    LineCase{.name = "KeywordAloneTakesTheDefaults", .recipe = "BuildWaveform\nAdd\nNormalize\nTrim",
             .compositeBytes = kOneSecond - 2},
    LineCase{.name = "TrimOfSilenceEmptiesTheComposite", .recipe = "Amplitude 0\nBuildWaveform\nAdd\nTrim",
             .compositeBytes = 0},
    LineCase{.name = "EffectOfNothingDoesNothing", .recipe = "Echo 0.5 50\nNormalize 50", .compositeBytes = 0},
    LineCase{.name = "BadEffectNumbersWarnAndSkipTheLine",
             .recipe = "BuildWaveform\nAdd\nLowPass 30000\nHighPass abc\nEcho 0.25\nCrush 4 2 1\nNormalize 0\n"
                       "Trim now\nlowpass\nECHO 1 95",
             .warnings = {warning(3, "Unrecognized lowpass parameter", "30000"),
                          warning(4, "Unrecognized highpass parameter", "abc"),
                          warning(5, "Unrecognized echo parameter", "0.25"),
                          warning(6, "Unrecognized crush parameter", "4 2 1"),
                          warning(7, "Unrecognized normalize parameter", "0"),
                          warning(8, "Unrecognized trim parameter", "now"),
                          warning(9, "Unrecognized lowpass parameter", "lowpass"),
                          warning(10, "Unrecognized echo parameter", "1 95")},
             .compositeBytes = kOneSecond}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------
// The keyword table: each keyword is taken in any case; a letter more or less makes an
// unknown keyword.

std::string toUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

class KeywordTable : public RunRecipeTest, public ::testing::WithParamInterface<RecipeKeyword> {};

TEST_P(KeywordTable, TakenInAnyCaseButNotWithALetterMoreOrLess) {
  const std::string word(GetParam().word);
  const std::string lower = toLowerAscii(word);
  run(word + " 1\n" + lower + " 1\n" + toUpperAscii(word) + " 1\n" + word + "s 1\n" + word.substr(1) + " 1");

  std::vector<std::string> unknown;
  for (const std::string& w : rec.warnings()) {
    if (w.find(std::string(kUnknownKeywordWarning) + "|") != std::string::npos) unknown.push_back(w);
  }
  const std::vector<std::string> expected = {warning(4, kUnknownKeywordWarning, lower + "s"),
                                             warning(5, kUnknownKeywordWarning, lower.substr(1))};
  EXPECT_EQ(unknown, expected);
}

INSTANTIATE_TEST_SUITE_P(Keywords, KeywordTable, ::testing::ValuesIn(kRecipeKeywords), [](const auto& info) {
  // "+3dB" and "-3dB" are no test names.
  std::string name;
  for (char c : info.param.word) {
    if (c == '+') {
      name += "Plus";
    } else if (c == '-') {
      name += "Minus";
    } else {
      name += c;
    }
  }
  return name;
});

// Two entries equal in some case would leave the second one never run.
TEST(RecipeKeywords, NoTwoAreTheSameWordInAnotherCase) {
  for (std::size_t i = 0; i < kRecipeKeywords.size(); ++i) {
    for (std::size_t j = i + 1; j < kRecipeKeywords.size(); ++j) {
      EXPECT_FALSE(equalsLowercased(toLowerAscii(kRecipeKeywords[i].word), kRecipeKeywords[j].word))
          << kRecipeKeywords[i].word << " and " << kRecipeKeywords[j].word;
    }
  }
}

// Capture writes a user's steps as recipe lines: every keyword it writes is one the table
// knows, spelled as the table spells it, and every keyword of the table can be captured
// but Seed, which no control sets: it is typed, or written by Surprise me.
TEST(RecipeKeywords, CaptureWritesEachKeywordOfTheTableAsSpelledThere) {
  Workbench wb;
  startUpBuffers(wb);
  clickCapture(wb);
  editFrequencyField(wb, "300");
  leaveFrequencyField(wb);
  selectStyle(wb, 1);
  releaseDurationSlider(wb);
  releaseAmplitudeSlider(wb);
  clickSweep(wb);
  clickFadeIn(wb);
  clickFadeOut(wb);
  clickSmooth(wb);
  leaveFreqStopField(wb);
  clickBuildWaveform(wb);
  clickBuildChord(wb);
  stepDtmfSpin(wb, 2);  // a changed tone duration is written before the send
  clickDtmfSend(wb);
  for (BufferOperation operation : {BufferOperation::Add, BufferOperation::Append, BufferOperation::Mult,
                                    BufferOperation::Mirror, BufferOperation::Plus3dB, BufferOperation::Minus3dB}) {
    clickOperation(wb, operation);
  }
  for (int setting = 0; setting < kShapeKeywordCount; ++setting) {
    commitShapeSetting(wb, static_cast<ShapeSetting>(setting));
  }
  // Every effect of the table with its dialog's first numbers. An effect writes its line
  // only when it changed the sound: the crushed tail of the echo ends in silent frames for
  // the trim to take.
  for (const EffectKeyword& keyword : kEffectKeywords) clickEffect(wb, initialEffectSettings(keyword.effect));
  clickReset(wb);

  std::set<std::string> captured;
  for (const std::string& line : recipeLines(wb.recipeText)) captured.insert(line.substr(0, line.find(' ')));
  std::set<std::string> table;
  for (const RecipeKeyword& keyword : kRecipeKeywords) table.insert(std::string(keyword.word));
  EXPECT_EQ(table.erase("Seed"), 1u);
  EXPECT_EQ(captured, table) << wb.recipeText;
}

// ---------------------------------------------------------------------------------------
// Loudness lines: a level out of range or unreadable warns and changes nothing; one the
// peak ceiling stops warns with its line and number, every time it is asked.

std::vector<std::uint8_t> compositeBytes(const Workbench& wb) {
  return {wb.compositeBuffer.samples(), wb.compositeBuffer.samples() + wb.compositeBuffer.dataSize()};
}

TEST_F(RunRecipeTest, LoudnessOutOfRangeWarnsAndChangesNothing) {
  run("BuildWaveform\nAdd");
  const std::vector<std::uint8_t> tone = compositeBytes(wb);
  rec.events.clear();
  run("BuildWaveform\nAdd\nLoudness -41\nLoudness -5.9\nLoudness\nLoudness LOUD\nLoudness -16 -1\nLoudness 16");
  EXPECT_EQ(rec.warnings(), (std::vector<std::string>{warning(3, "Unrecognized loudness parameter", "-41"),
                                                      warning(4, "Unrecognized loudness parameter", "-5.9"),
                                                      warning(5, "Unrecognized loudness parameter", "loudness"),
                                                      warning(6, "Unrecognized loudness parameter", "loud"),
                                                      warning(7, "Unrecognized loudness parameter", "-16 -1"),
                                                      warning(8, "Unrecognized loudness parameter", "16")}));
  EXPECT_EQ(compositeBytes(wb), tone);
}

// 0.1 s of the default tone (20 %) and 0.9 s of silence: it reaches -10.6 LUFS where its
// peak meets -1 dBFS.
TEST_F(RunRecipeTest, LoudnessStoppedAtTheCeilingWarnsWithItsLine) {
  run("Duration 0.1\nBuildWaveform\nAdd\nAmplitude 0\nDuration 0.9\nAppend\nLoudness -20\nLoudness -6.0\n"
      "Loudness -6");
  EXPECT_EQ(rec.warnings(), (std::vector<std::string>{warning(8, kLoudnessCeilingWarning, "-6.0"),
                                                      warning(9, kLoudnessCeilingWarning, "-6")}));
  int peak = 0;
  const std::vector<std::uint8_t> bytes = compositeBytes(wb);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) peak = std::max(peak, std::abs(loadPcm16(&bytes[i])));
  EXPECT_EQ(peak, 29203);
  EXPECT_EQ(bytes.size(), kOneSecond);
}

// ---------------------------------------------------------------------------------------
// The shape keywords: what they set, what they refuse, and Reset making the shape flat.

struct ShapeLineCase {
  const char* name;
  std::string recipe;
  std::vector<std::string> warnings;
  std::vector<std::pair<int PanelState::*, int>> values;  // seen by the probe line
};
void PrintTo(const ShapeLineCase& c, std::ostream* os) { *os << c.name; }

class ShapeLineTable : public RunRecipeTest, public ::testing::WithParamInterface<ShapeLineCase> {};

TEST_P(ShapeLineTable, SetsTheShapeOrWarnsAndKeepsIt) {
  const ShapeLineCase& c = GetParam();
  const std::string recipe = c.recipe + "\nprobe";
  const int probeLine = static_cast<int>(std::count(recipe.begin(), recipe.end(), '\n')) + 1;
  run(recipe);
  std::vector<std::string> expected = c.warnings;
  expected.push_back(warning(probeLine, kUnknownKeywordWarning, "probe"));
  EXPECT_EQ(rec.warnings(), expected);
  const PanelState& seen = rec.atWarning.at(probeLine).panel;
  for (const auto& [member, value] : c.values) EXPECT_EQ(seen.*member, value);
  expectDefaultPanel(wb.panel);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Shape, ShapeLineTable, ::testing::Values(
    ShapeLineCase{"EveryKeyword",
                  "Attack 0.05\nDecay 0.1\nSustain 60\nRelease 0.2\nVibrato 30 6.5\nPitchStep 7 0.1\nDuty 25", {},
                  {{&PanelState::attackMs, 50}, {&PanelState::decayMs, 100}, {&PanelState::sustainPercent, 60},
                   {&PanelState::releaseMs, 200}, {&PanelState::vibratoCents, 30}, {&PanelState::vibratoRateTenths, 65},
                   {&PanelState::pitchStepSemitones, 7}, {&PanelState::pitchStepMs, 100}, {&PanelState::dutyPercent, 25}}},
    ShapeLineCase{"AnyCase", "ATTACK 0.1\npitchSTEP -3 0.25",  {},
                  {{&PanelState::attackMs, 100}, {&PanelState::pitchStepSemitones, -3}, {&PanelState::pitchStepMs, 250}}},
    ShapeLineCase{"BadValuesWarnAndChangeNothing",
                  "Attack 0.2\nAttack 11\nDuty 0\nVibrato 30 6 9\nPitchStep UP\nSustain\nRelease 0,5",
                  {warning(2, "Unrecognized attack parameter", "11"), warning(3, "Unrecognized duty parameter", "0"),
                   warning(4, "Unrecognized vibrato parameter", "30 6 9"),
                   warning(5, "Unrecognized pitchstep parameter", "up"),
                   warning(6, "Unrecognized sustain parameter", "sustain"),
                   warning(7, "Unrecognized release parameter", "0,5")},
                  {{&PanelState::attackMs, 200}, {&PanelState::dutyPercent, 50}, {&PanelState::vibratoCents, 0},
                   {&PanelState::pitchStepSemitones, 0}, {&PanelState::sustainPercent, 100}, {&PanelState::releaseMs, 0}}},
    ShapeLineCase{"ResetMakesItFlat", "Attack 0.5\nVibrato 100 3\nReset", {},
                  {{&PanelState::attackMs, 0}, {&PanelState::vibratoCents, 0}, {&PanelState::vibratoRateTenths, 60}}}));
// clang-format on

// A shape line before an operation rebuilds the tone with it, as any generator setting does.
TEST_F(RunRecipeTest, ShapeLinesShapeTheToneTheNextOperationUses) {
  run("BuildWaveform\nAdd\nAttack 0.5\nAppend");
  ASSERT_EQ(wb.compositeBuffer.dataSize(), 2 * kOneSecond);
  const std::uint8_t* bytes = wb.compositeBuffer.samples();
  auto largestIn = [&](std::uint32_t firstByte, std::uint32_t bytesLong) {
    int largest = 0;
    for (std::uint32_t i = firstByte; i < firstByte + bytesLong; i += 2) {
      largest = std::max(largest, std::abs(static_cast<int>(loadPcm16(bytes + i))));
    }
    return largest;
  };
  // 20 % of full scale is 6553; the shaped second tone rises from silence over 0.5 s.
  EXPECT_EQ(largestIn(0, 882), 6553);
  EXPECT_LT(largestIn(kOneSecond, 882), 6553 / 50);
  EXPECT_EQ(largestIn(kOneSecond + kOneSecond / 2, kOneSecond / 2), 6553);
}

// Recipes name the styles of the style list, in any case.
TEST_F(RunRecipeTest, EveryStyleOfTheListIsTakenInAnyCase) {
  for (int i = 0; i < kStyleListCount; ++i) {
    const std::string_view name = kStyleListNames[static_cast<std::size_t>(i)];
    // From another style, so the line has to change the selection.
    const std::string_view other = kStyleListNames[static_cast<std::size_t>((i + 1) % kStyleListCount)];
    for (const std::string& written : {std::string(name), toLowerAscii(name), toUpperAscii(name)}) {
      SCOPED_TRACE(written);
      rec.clear();
      rec.atWarning.clear();
      run("Style " + std::string(other) + "\nStyle " + written + "\nprobe");
      EXPECT_EQ(rec.warnings(), std::vector<std::string>{warning(3, kUnknownKeywordWarning, "probe")});
      ASSERT_EQ(rec.atWarning.count(3), 1u);
      EXPECT_EQ(rec.atWarning.at(3).panel.styleIndex, i);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Which lines make the next operation build the Single buffer again. With noise, a rebuilt
// Single buffer differs from the one in the Composite buffer, so their product has negative
// samples; the same noise times itself has none.

struct RebuildCase {
  const char* name;
  std::string line;
  bool rebuilds;
};
void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class RebuildTable : public RunRecipeTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(RebuildTable, NextOperationRebuildsTheSingleBuffer) {
  wb.noise.seed(7);
  run("Style noise\nBuildWaveform\nAdd\n" + GetParam().line + "\nMult");
  ASSERT_EQ(wb.compositeBuffer.dataSize(), kOneSecond);
  if (GetParam().rebuilds) {
    EXPECT_LT(smallestCompositeSample(wb), 0);
  } else {
    EXPECT_GE(smallestCompositeSample(wb), 0);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, RebuildTable, ::testing::Values(
    RebuildCase{"Frequency", "Frequency 440", true},
    RebuildCase{"Style", "Style noise", true},
    RebuildCase{"UnknownStyle", "Style sinus", true},
    RebuildCase{"Duration", "Duration 1.0", true},
    RebuildCase{"Amplitude", "Amplitude 20", true},
    RebuildCase{"Sweep", "Sweep Off", true},
    RebuildCase{"BadSweep", "Sweep maybe", true},
    RebuildCase{"FadeIn", "FadeIn Off", true},
    RebuildCase{"BadFadeOut", "FadeOut x", true},
    RebuildCase{"FreqStop", "FreqStop 880", true},
    RebuildCase{"BuildWaveform", "BuildWaveform", true},
    RebuildCase{"DtmfDuration", "DTMFduration 0.2", false},
    RebuildCase{"Seed", "Seed 3", true},
    RebuildCase{"UnreadSeed", "Seed three", false},
    RebuildCase{"UnknownKeyword", "Bogus", false},
    RebuildCase{"MarkerLine", "< note", false},
    RebuildCase{"EmptyLine", "", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------
// Seed: from its line on the noise comes from the seed, whatever the generator held before,
// so a recipe with one sounds the same on every run.

struct SeededRun {
  std::string composite;  // the Composite's bytes
  std::vector<std::string> warnings;
};

// The recipe run with the noise generator first seeded as `render --seed start` seeds it.
SeededRun runSeeded(const std::string& recipe, std::uint64_t start) {
  ProbeObserver rec;
  Workbench wb;
  rec.wb = &wb;
  wb.observer = &rec;
  wb.noise = NoiseGenerator::seededByUser(start);
  startUpBuffers(wb);
  wb.recipeText = recipe;
  runRecipe(wb);
  return {std::string(reinterpret_cast<const char*>(wb.compositeBuffer.samples()), wb.compositeBuffer.dataSize()),
          rec.warnings()};
}

constexpr std::string_view kTenthOfNoise = "Style noise\nDuration 0.1\nBuildWaveform\n";

TEST(SeedLine, GivesTheNoiseOfItsSeedWhateverTheStart) {
  const std::string body = std::string(kTenthOfNoise) + "Add\n";
  const SeededRun seeded = runSeeded("Seed 42\n" + body, 1);
  EXPECT_TRUE(seeded.warnings.empty());
  ASSERT_EQ(seeded.composite.size(), kTenth);
  EXPECT_EQ(runSeeded("Seed 42\n" + body, 2).composite, seeded.composite);
  // The noise `render --seed 42` gives, and another seed another noise.
  EXPECT_EQ(runSeeded(body, 42).composite, seeded.composite);
  EXPECT_NE(runSeeded("Seed 43\n" + body, 1).composite, seeded.composite);
}

// The first tenth comes from the start; each Seed line starts the noise afresh, so the
// second and third tenths are alike and the same from every start.
TEST(SeedLine, ASeedLaterInTheRecipeStartsTheNoiseAgainFromThere) {
  const std::string recipe = std::string(kTenthOfNoise) + "Add\nSeed 9\nAppend\nSeed 9\nAppend\n";
  const SeededRun one = runSeeded(recipe, 1);
  const SeededRun two = runSeeded(recipe, 2);
  ASSERT_EQ(one.composite.size(), 3 * kTenth);
  ASSERT_EQ(two.composite.size(), 3 * kTenth);
  const auto tenth = [](const std::string& bytes, std::size_t i) { return bytes.substr(i * kTenth, kTenth); };
  EXPECT_NE(tenth(one.composite, 0), tenth(two.composite, 0));
  EXPECT_EQ(tenth(one.composite, 1), tenth(two.composite, 1));
  EXPECT_EQ(tenth(one.composite, 1), tenth(one.composite, 2));
  EXPECT_EQ(tenth(one.composite, 1), runSeeded(std::string(kTenthOfNoise) + "Add\n", 9).composite);
}

struct SeedArgumentCase {
  const char* name;
  std::string argument;
  std::optional<std::uint64_t> seed;  // what the line seeds; none when it is refused
};
void PrintTo(const SeedArgumentCase& c, std::ostream* os) { *os << c.name; }

class SeedArgumentTable : public ::testing::TestWithParam<SeedArgumentCase> {};

// The line takes what `render --seed` takes, a whole number from 0 to 18 nines. Anything
// else warns and changes nothing: the noise goes on from the start.
TEST_P(SeedArgumentTable, SeedsTheNoiseOrWarnsAndChangesNothing) {
  const SeedArgumentCase& c = GetParam();
  const std::string body = std::string(kTenthOfNoise) + "Add\n";
  const SeededRun run = runSeeded("Seed " + c.argument + "\n" + body, 5);
  if (c.seed) {
    EXPECT_TRUE(run.warnings.empty());
    EXPECT_EQ(run.composite, runSeeded(body, *c.seed).composite);
  } else {
    EXPECT_EQ(run.warnings, (std::vector<std::string>{warning(1, kSeedWarning, toLowerAscii(c.argument))}));
    EXPECT_EQ(run.composite, runSeeded(body, 5).composite);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Arguments, SeedArgumentTable, ::testing::Values(
    SeedArgumentCase{"Zero", "0", 0},
    SeedArgumentCase{"LeadingZeros", "007", 7},
    SeedArgumentCase{"Largest", "999999999999999999", 999999999999999999u},
    SeedArgumentCase{"OnePastTheLargest", "1000000000000000000", std::nullopt},
    SeedArgumentCase{"TooManyDigitsForSixtyFourBits", "99999999999999999999", std::nullopt},
    SeedArgumentCase{"Negative", "-1", std::nullopt},
    SeedArgumentCase{"Signed", "+7", std::nullopt},
    SeedArgumentCase{"Fraction", "1.5", std::nullopt},
    SeedArgumentCase{"Exponent", "1e3", std::nullopt},
    SeedArgumentCase{"Word", "Seven", std::nullopt},
    SeedArgumentCase{"TwoNumbers", "7 8", std::nullopt},
    SeedArgumentCase{"TrailingText", "7x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Build Recipe twice in the window runs the recipe on the same Workbench: with a Seed line
// both runs give the same sound, without one the noise goes on and the second differs.
TEST_F(RunRecipeTest, BuildingASeededRecipeAgainGivesTheSameSound) {
  const auto twice = [&](const std::string& recipe) {
    run(recipe);
    const std::string first(reinterpret_cast<const char*>(wb.compositeBuffer.samples()), wb.compositeBuffer.dataSize());
    run(recipe);
    return first ==
           std::string(reinterpret_cast<const char*>(wb.compositeBuffer.samples()), wb.compositeBuffer.dataSize());
  };
  const std::string body = std::string(kTenthOfNoise) + "Add\n";
  EXPECT_TRUE(twice("Seed 3\n" + body));
  EXPECT_FALSE(twice(body));
}

// ---------------------------------------------------------------------------------------

TEST_F(RunRecipeTest, EmptyEditorDoesNothingAtAll) {
  buildWaveformFromPanel(wb);
  applyOperation(wb, BufferOperation::Add);
  wb.panel.frequencyText = "300";
  wb.panel.sweepOn = true;
  wb.lastGenerator = Generator::Waveform;
  rec.clear();

  run("");

  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(wb.panel.frequencyText, "300");
  EXPECT_TRUE(wb.panel.sweepOn);
  EXPECT_EQ(wb.lastGenerator, Generator::Waveform);
  EXPECT_EQ(wb.singleBuffer.dataSize(), kOneSecond);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), kOneSecond);
}

TEST_F(RunRecipeTest, OnlySkippedLinesResetAndClearWithoutWarning) {
  buildWaveformFromPanel(wb);
  applyOperation(wb, BufferOperation::Add);
  wb.panel.frequencyText = "300";
  wb.panel.notesOn[3] = true;
  rec.clear();

  run("\n< a note >\n\n<Add\n");

  EXPECT_TRUE(rec.warnings().empty());
  expectDefaultPanel(wb.panel);
  EXPECT_EQ(wb.singleBuffer.dataSize(), 0u);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 0u);
  EXPECT_FALSE(wb.compositeHasData);
  EXPECT_EQ(rec.count("look composite empty"), 1);
  EXPECT_GE(rec.count("discard"), 1);
}

TEST_F(RunRecipeTest, BuildWaveformAsLastLineBuildsNothing) {
  run("Style saw\nDuration 2\nBuildWaveform");
  // A built tone would give the Single Play button its has-data look.
  EXPECT_EQ(rec.count("look single data"), 0);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 0u);
  EXPECT_TRUE(rec.warnings().empty());
}

TEST_F(RunRecipeTest, RecipeLinesAreNotCaptured) {
  wb.captureOn = true;
  const std::string recipe = "Frequency 300\nStyle saw\nBuildWaveform\nAdd\nBuildChord A\nAppend\nReset";
  run(recipe);
  EXPECT_EQ(wb.recipeText, recipe);
  EXPECT_TRUE(wb.captureOn);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 2 * kOneSecond);
}

// A send line with a changed tone duration writes its duration line while capture is on; it
// lands after the last line and is not run in the same run.
class SpinLabelObserver : public ProbeObserver {
 public:
  std::vector<std::string> spinLabels;
  void panelChanged() override {
    ProbeObserver::panelChanged();
    spinLabels.push_back(wb->panel.dtmfSpinLabel);
  }
};

TEST(RunRecipeCapture, DurationLineLandsAfterTheLastLineAndIsNotRun) {
  Workbench wb;
  SpinLabelObserver rec;
  rec.wb = &wb;
  wb.observer = &rec;
  startUpBuffers(wb);
  wb.captureOn = true;
  // The run starts from a reset duration of 0.1 s whatever was used before.
  wb.lastDtmfDuration = 0.3f;
  wb.recipeText = "DTMFduration 0.3\nSend 1\nAdd\nSend 2\nAppend";

  runRecipe(wb);

  // Written once: the second send uses the same duration.
  EXPECT_EQ(wb.recipeText, "DTMFduration 0.3\nSend 1\nAdd\nSend 2\nAppend\nDTMFduration 0.30");
  EXPECT_EQ(rec.count("recipe+\nDTMFduration 0.30"), 1);
  // Run, the appended line would have put its text "0.30" into the spin.
  EXPECT_EQ(std::count(rec.spinLabels.begin(), rec.spinLabels.end(), "0.30"), 0);
  EXPECT_GE(std::count(rec.spinLabels.begin(), rec.spinLabels.end(), "0.3"), 1);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 2 * 3 * kTenth);
  EXPECT_TRUE(rec.warnings().empty());
}

TEST(RunRecipeCapture, DefaultDurationWritesNoLine) {
  Workbench wb;
  startUpBuffers(wb);
  wb.captureOn = true;
  wb.recipeText = "Send 123\nAdd";
  runRecipe(wb);
  EXPECT_EQ(wb.recipeText, "Send 123\nAdd");
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 3 * kTenth);
}

}  // namespace
}  // namespace wobble
