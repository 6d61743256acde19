#include "workbench/user_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/recording_observer.h"
#include "support/started_workbench.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

using Events = std::vector<std::string>;
using Action = void (*)(Workbench&);

// 1 s of 16-bit mono at 44100/s, the start format.
constexpr std::uint32_t kOneSecond = 88200;

// The moment a generator (or the rerun with none) starts, it clears the Single buffer. What
// the panel, the blink and the recipe held at that moment tells which steps of a handler
// ran before the sound was made and which after.
struct AtSingleClear {
  bool waveformShown;
  bool chordShown;
  bool dtmfShown;
  BlinkButton blinking;
  Generator lastGenerator;
  std::string recipe;
};

class SnapshotObserver : public test::RecordingObserver {
 public:
  const Workbench* wb = nullptr;
  std::vector<AtSingleClear> atSingleClear;

  void freeSoundSlot(BufferId id) override {
    RecordingObserver::freeSoundSlot(id);
    if (id != BufferId::Single) return;
    const PanelState& p = wb->panel;
    atSingleClear.push_back(
        {p.buildWaveformOn, p.buildChordOn, p.dtmfSendOn, wb->blinkingButton, wb->lastGenerator, wb->recipeText});
  }
};

class UserActionTest : public test::StartedWorkbench<SnapshotObserver> {
 protected:
  void SetUp() override {
    StartedWorkbench::SetUp();
    forget();
  }

  void forget() {
    rec.clear();
    rec.atSingleClear.clear();
  }

  // Position of the first report equal to `event`, or -1.
  std::ptrdiff_t indexOf(const std::string& event) const {
    const auto it = std::find(rec.events.begin(), rec.events.end(), event);
    return it == rec.events.end() ? -1 : it - rec.events.begin();
  }

  void turnCaptureOn() {
    clickCapture(wb);
    ASSERT_TRUE(wb.captureOn);
  }
};

// ---------------------------------------------------------------------------------------
// The generator buttons: which one shows as selected, the current generator, and the two
// controls that have no say while DTMF Send is current.

enum class Click { Waveform, Chord, Dtmf, DtmfEmpty };

void click(Workbench& wb, Click c) {
  switch (c) {
    case Click::Waveform: clickBuildWaveform(wb); break;
    case Click::Chord: clickBuildChord(wb); break;
    case Click::Dtmf: clickDtmfSend(wb); break;
    case Click::DtmfEmpty:
      editDtmfField(wb, "");
      clickDtmfSend(wb);
      break;
  }
}

struct TransitionCase {
  const char* name;
  std::vector<Click> before;  // clicks that make the starting state
  Click click;
  Generator lastAfter;
  bool controlsEnabled;  // durationSlider and frequencyField
  const char* shown;     // Build Waveform, Build Chord, DTMF Send on (1) or off (0)
};

void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

std::string shown(bool waveform, bool chord, bool dtmf) {
  return std::string(waveform ? "1" : "0") + (chord ? "1" : "0") + (dtmf ? "1" : "0");
}

Generator generatorOf(Click c) {
  switch (c) {
    case Click::Waveform: return Generator::Waveform;
    case Click::Chord: return Generator::Chord;
    case Click::Dtmf:
    case Click::DtmfEmpty: break;
  }
  return Generator::Dtmf;
}

class UserActionTransitionTest : public UserActionTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(UserActionTransitionTest, SelectorCurrentGeneratorAndDtmfDisabledControls) {
  const TransitionCase& c = GetParam();
  for (Click b : c.before) click(wb, b);
  const std::uint32_t sizeBefore = wb.singleBuffer.dataSize();
  forget();

  click(wb, c.click);

  const PanelState& p = wb.panel;
  EXPECT_EQ(wb.lastGenerator, c.lastAfter);
  EXPECT_EQ(p.durationSliderEnabled(), c.controlsEnabled);
  EXPECT_EQ(p.frequencyEnabled, c.controlsEnabled);
  EXPECT_EQ(shown(p.buildWaveformOn, p.buildChordOn, p.dtmfSendOn), c.shown);
  if (c.click == Click::DtmfEmpty) {
    // No tone is made: the Single buffer is not even cleared.
    EXPECT_TRUE(rec.atSingleClear.empty());
    EXPECT_EQ(wb.singleBuffer.dataSize(), sizeBefore);
  } else {
    // The selector shows the new generator before it runs; the current generator changes
    // only after it ran.
    ASSERT_EQ(rec.atSingleClear.size(), 1u);
    const AtSingleClear& at = rec.atSingleClear.front();
    EXPECT_EQ(shown(at.waveformShown, at.chordShown, at.dtmfShown), c.shown);
    EXPECT_EQ(at.lastGenerator, c.before.empty() ? Generator::None : generatorOf(c.before.back()));
    EXPECT_NE(wb.singleBuffer.dataSize(), 0u);
  }
}

using enum Click;
constexpr Generator kWaveform = Generator::Waveform;
constexpr Generator kChord = Generator::Chord;
constexpr Generator kDtmf = Generator::Dtmf;

INSTANTIATE_TEST_SUITE_P(
    Clicks, UserActionTransitionTest,
    ::testing::Values(TransitionCase{"WaveformFromStart", {}, Waveform, kWaveform, true, "100"},
                      TransitionCase{"ChordFromStart", {}, Chord, kChord, true, "010"},
                      TransitionCase{"DtmfFromWaveform", {Waveform}, Dtmf, kDtmf, false, "001"},
                      // A second send leaves the two controls disabled.
                      TransitionCase{"DtmfAgain", {Dtmf}, Dtmf, kDtmf, false, "001"},
                      TransitionCase{"WaveformAfterDtmf", {Dtmf}, Waveform, kWaveform, true, "100"},
                      TransitionCase{"ChordAfterDtmf", {Dtmf}, Chord, kChord, true, "010"},
                      // An empty field makes DTMF Send current all the same, and the looks stay as they were.
                      TransitionCase{"EmptyDtmfAfterChord", {Chord}, DtmfEmpty, kDtmf, false, "010"},
                      TransitionCase{"EmptyDtmfFromStart", {}, DtmfEmpty, kDtmf, false, "000"},
                      TransitionCase{"WaveformAfterEmptyDtmf", {DtmfEmpty}, Waveform, kWaveform, true, "100"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Every action from one state: Build Chord current and blinking because a note changed,
// capture on. Which actions end the blink, which line each captures, and where the line
// lands relative to the rebuild of the Single buffer.

enum class Rebuild { No, LineBefore, LineAfter };

struct ActionCase {
  const char* name;
  Action act;
  bool endsBlink;
  const char* line;  // the recipe text afterwards ("" for none)
  Rebuild rebuild;
  bool blinksWhileBuilding;  // the generator runs first and the blink ends after it
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class UserActionFromBlinkingChordTest : public UserActionTest, public ::testing::WithParamInterface<ActionCase> {
 protected:
  void SetUp() override {
    UserActionTest::SetUp();
    clickBuildChord(wb);  // no note on: A, C# and E
    clickNote(wb, 3);     // C
    ASSERT_EQ(wb.blinkingButton, BlinkButton::BuildChord);
    turnCaptureOn();
    forget();
  }
};

TEST_P(UserActionFromBlinkingChordTest, EndsTheBlinkOrNotAndCapturesInItsPlace) {
  const ActionCase& c = GetParam();

  c.act(wb);

  EXPECT_EQ(wb.blinkingButton, c.endsBlink ? BlinkButton::None : BlinkButton::BuildChord);
  EXPECT_EQ(rec.count("unblink chord"), c.endsBlink ? 1 : 0);
  EXPECT_EQ(rec.count("blink chord"), 0) << "a blink already runs";
  EXPECT_EQ(wb.recipeText, c.line);

  if (c.rebuild == Rebuild::No) {
    EXPECT_TRUE(rec.atSingleClear.empty()) << "the Single buffer must not be rebuilt";
    return;
  }
  ASSERT_EQ(rec.atSingleClear.size(), 1u) << "one rebuild of the Single buffer";
  const AtSingleClear& at = rec.atSingleClear.front();
  EXPECT_EQ(at.recipe, c.rebuild == Rebuild::LineBefore ? c.line : "");
  EXPECT_EQ(at.blinking, c.blinksWhileBuilding ? BlinkButton::BuildChord : BlinkButton::None);
}

template <BufferOperation operation>
void clickOp(Workbench& w) {
  clickOperation(w, operation);
}
template <BufferId buffer>
void loop(Workbench& w) {
  clickLoop(w, buffer);
}
void leaveFrequencyAt330(Workbench& w) {
  editFrequencyField(w, "330");
  leaveFrequencyField(w);
}
// Slider value 36 is 35 %; value 25 is 2.5 s.
void releaseAmplitudeAt36(Workbench& w) {
  w.panel.setAmplitudeSlider(36);
  releaseAmplitudeSlider(w);
}
void releaseDurationAt25(Workbench& w) {
  w.panel.setDurationSlider(25);
  releaseDurationSlider(w);
}
void styleGuidedNoise(Workbench& w) { selectStyle(w, 8); }
void noteGSharp(Workbench& w) { clickNote(w, 11); }
void typeFrequency(Workbench& w) { editFrequencyField(w, "330"); }
void typeDtmf(Workbench& w) { editDtmfField(w, "42"); }
void typeSpin(Workbench& w) { editDtmfSpinText(w, "0.4"); }
void stepSpin(Workbench& w) { stepDtmfSpin(w, 1); }

using enum Rebuild;
constexpr bool kEnds = true;
constexpr bool kGoesOn = false;
// For generator buttons: the generator runs while the blink goes on, and it ends after.
constexpr bool kBlinkingWhileBuilt = true;

INSTANTIATE_TEST_SUITE_P(
    Actions, UserActionFromBlinkingChordTest,
    ::testing::Values(
        ActionCase{"BuildWaveform", clickBuildWaveform, kEnds, "BuildWaveform", LineAfter, kBlinkingWhileBuilt},
        ActionCase{"BuildChord", clickBuildChord, kEnds, "BuildChord A C C# E ", LineAfter, kBlinkingWhileBuilt},
        // The duration is still 0.1 s, so no duration line comes first.
        ActionCase{"DtmfSend", clickDtmfSend, kEnds, "Send 867-5309", LineAfter, false},
        ActionCase{"Reset", clickReset, kEnds, "Reset", LineBefore, false},
        ActionCase{"LeaveFrequency", leaveFrequencyAt330, kEnds, "Frequency 330", LineAfter, false},
        ActionCase{"LeaveFreqStop", leaveFreqStopField, kEnds, "FreqStop 880", LineAfter, false},
        ActionCase{"AmplitudeRelease", releaseAmplitudeAt36, kEnds, "Amplitude 35", LineAfter, false},
        ActionCase{"DurationRelease", releaseDurationAt25, kEnds, "Duration 2.5", LineAfter, false},
        ActionCase{"Style", styleGuidedNoise, kEnds, "Style guidedNoise", LineAfter, false},
        ActionCase{"Sweep", clickSweep, kEnds, "Sweep On", LineBefore, false},
        ActionCase{"FadeIn", clickFadeIn, kEnds, "FadeIn On", LineAfter, false},
        ActionCase{"FadeOut", clickFadeOut, kEnds, "FadeOut On", LineAfter, false},
        ActionCase{"Smooth", clickSmooth, kEnds, "Smooth On", LineAfter, false},
        ActionCase{"Add", clickOp<BufferOperation::Add>, kGoesOn, "Add", No, false},
        ActionCase{"Append", clickOp<BufferOperation::Append>, kGoesOn, "Append", No, false},
        ActionCase{"Mult", clickOp<BufferOperation::Mult>, kGoesOn, "Mult", No, false},
        ActionCase{"Mirror", clickOp<BufferOperation::Mirror>, kGoesOn, "Mirror", No, false},
        ActionCase{"Plus3dB", clickOp<BufferOperation::Plus3dB>, kGoesOn, "+3dB", No, false},
        ActionCase{"Minus3dB", clickOp<BufferOperation::Minus3dB>, kGoesOn, "-3dB", No, false},
        ActionCase{"SingleLoop", loop<BufferId::Single>, kGoesOn, "", No, false},
        ActionCase{"CompositeLoop", loop<BufferId::Composite>, kGoesOn, "", No, false},
        ActionCase{"Clear", clickClear, kGoesOn, "", No, false},
        ActionCase{"AnotherNote", noteGSharp, kGoesOn, "", No, false},
        // Typing into a field changes nothing until the field is left.
        ActionCase{"TypeFrequency", typeFrequency, kGoesOn, "", No, false},
        ActionCase{"TypeDtmf", typeDtmf, kGoesOn, "", No, false},
        ActionCase{"TypeSpin", typeSpin, kGoesOn, "", No, false},
        ActionCase{"StepSpin", stepSpin, kGoesOn, "", No, false},
        ActionCase{"ConfirmSpin", confirmDtmfSpin, kGoesOn, "", No, false},
        ActionCase{"CaptureOff", clickCapture, kGoesOn, "", No, false},
        ActionCase{"EraseRecipe", clickEraseRecipe, kGoesOn, "", No, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Starting a blink: only the shown generator button blinks, only for its own inputs, and
// only when nothing blinks yet.

struct BlinkStartCase {
  const char* name;
  Action select;  // the generator click that makes the starting state
  Action edit;
  BlinkButton expected;
};

void PrintTo(const BlinkStartCase& c, std::ostream* os) { *os << c.name; }

class UserActionBlinkStartTest : public UserActionTest, public ::testing::WithParamInterface<BlinkStartCase> {};

TEST_P(UserActionBlinkStartTest, StartsOnceForTheShownGeneratorsOwnInputs) {
  const BlinkStartCase& c = GetParam();
  c.select(wb);
  forget();

  c.edit(wb);
  c.edit(wb);  // a second change while it blinks starts nothing more

  EXPECT_EQ(wb.blinkingButton, c.expected);
  EXPECT_EQ(rec.count("blink chord"), c.expected == BlinkButton::BuildChord ? 1 : 0);
  EXPECT_EQ(rec.count("blink dtmf"), c.expected == BlinkButton::DtmfSend ? 1 : 0);
  EXPECT_EQ(rec.count("unblink chord") + rec.count("unblink dtmf"), 0);
}

void note(Workbench& w) { clickNote(w, 2); }
void nothing(Workbench&) {}
void emptyDtmfSend(Workbench& w) {
  editDtmfField(w, "");
  clickDtmfSend(w);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UserActionBlinkStartTest,
    ::testing::Values(BlinkStartCase{"NoteWhileChordShown", clickBuildChord, note, BlinkButton::BuildChord},
                      BlinkStartCase{"NoteWhileWaveformShown", clickBuildWaveform, note, BlinkButton::None},
                      BlinkStartCase{"NoteWhileDtmfShown", clickDtmfSend, note, BlinkButton::None},
                      BlinkStartCase{"DtmfTextWhileDtmfShown", clickDtmfSend, typeDtmf, BlinkButton::DtmfSend},
                      BlinkStartCase{"DtmfTextWhileChordShown", clickBuildChord, typeDtmf, BlinkButton::None},
                      BlinkStartCase{"SpinTextWhileDtmfShown", clickDtmfSend, typeSpin, BlinkButton::DtmfSend},
                      BlinkStartCase{"SpinStepWhileDtmfShown", clickDtmfSend, stepSpin, BlinkButton::DtmfSend},
                      BlinkStartCase{"SpinStepWhileNothingShown", nothing, stepSpin, BlinkButton::None},
                      // Enter in the spin only shows the value again: no input changed.
                      BlinkStartCase{"SpinConfirmWhileDtmfShown", clickDtmfSend, confirmDtmfSpin, BlinkButton::None},
                      // DTMF Send is current after an empty send, but its button does not show as selected.
                      BlinkStartCase{"DtmfTextAfterEmptySend", emptyDtmfSend, typeDtmf, BlinkButton::None}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// DTMF Send and its field.

std::vector<std::uint8_t> singleData(const Workbench& wb) {
  return {wb.singleBuffer.samples(), wb.singleBuffer.samples() + wb.singleBuffer.dataSize()};
}

TEST_F(UserActionTest, DtmfSendWithAnEmptyFieldOnlyEndsTheBlink) {
  clickDtmfSend(wb);
  editDtmfField(wb, "");
  ASSERT_EQ(wb.blinkingButton, BlinkButton::DtmfSend);
  editDtmfSpinText(wb, "0.25");
  turnCaptureOn();
  const std::vector<std::uint8_t> before = singleData(wb);
  forget();

  clickDtmfSend(wb);

  EXPECT_EQ(wb.blinkingButton, BlinkButton::None);
  EXPECT_EQ(rec.count("unblink dtmf"), 1);
  EXPECT_EQ(wb.recipeText, "");
  EXPECT_TRUE(rec.atSingleClear.empty());
  EXPECT_EQ(singleData(wb), before);
  // Nothing was sent: the spin keeps the typed text and the duration stays unused.
  EXPECT_EQ(wb.panel.dtmfSpinLabel, "0.25");
  EXPECT_FLOAT_EQ(wb.lastDtmfDuration, 0.1f);
}

TEST_F(UserActionTest, DtmfSendWithBlanksOnlyCapturesTheSendButMakesNoToneAndNoDurationLine) {
  clickBuildWaveform(wb);
  editDtmfField(wb, "   ");
  stepDtmfSpin(wb, 2);  // 0.3 s
  turnCaptureOn();
  const std::vector<std::uint8_t> before = singleData(wb);
  forget();

  clickDtmfSend(wb);

  // Blanks count as text for the button, so it shows as selected and the send is recorded
  // with the blanks kept; the tones trim to nothing.
  EXPECT_EQ(wb.recipeText, "Send    ");
  EXPECT_FALSE(wb.panel.buildWaveformOn);
  EXPECT_TRUE(wb.panel.dtmfSendOn);
  EXPECT_TRUE(rec.atSingleClear.empty());
  EXPECT_EQ(singleData(wb), before);
  EXPECT_FLOAT_EQ(wb.lastDtmfDuration, 0.1f);
  EXPECT_EQ(wb.lastGenerator, Generator::Dtmf);
  EXPECT_FALSE(wb.panel.frequencyEnabled);
  EXPECT_FALSE(wb.panel.durationSliderEnabled());
}

TEST_F(UserActionTest, DtmfSendShowsTheValueATypedSpinTextWasRoundedTo) {
  editDtmfSpinText(wb, "0.25");  // 2.5 tenths, halves to even: 2
  ASSERT_EQ(wb.panel.dtmfSpinLabel, "0.25");

  clickDtmfSend(wb);

  EXPECT_EQ(wb.panel.dtmfSpinLabel, "0.2");
  // Eight units of 0.2 s: 8820 frames of 16-bit mono each.
  EXPECT_EQ(wb.singleBuffer.dataSize(), 8u * 17640u);
}

// ---------------------------------------------------------------------------------------
// Capture sessions.

Events appendedLines(const Events& events) {
  Events lines;
  for (const std::string& e : events) {
    if (e.rfind("recipe+", 0) == 0) lines.push_back(e);
  }
  return lines;
}

TEST_F(UserActionTest, CaptureSessionStyleFrequencyBuildAdd) {
  turnCaptureOn();
  forget();

  selectStyle(wb, 2);
  editFrequencyField(wb, "220");
  leaveFrequencyField(wb);
  clickBuildWaveform(wb);
  clickOperation(wb, BufferOperation::Add);

  EXPECT_EQ(wb.recipeText, "Style BuzzSaw\nFrequency 220\nBuildWaveform\nAdd");
  const Events expected = {"recipe+Style BuzzSaw", "recipe+\nFrequency 220", "recipe+\nBuildWaveform", "recipe+\nAdd"};
  EXPECT_EQ(appendedLines(rec.events), expected);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), kOneSecond);
}

TEST_F(UserActionTest, DtmfSendTwiceWritesAChangedDurationOnlyTheFirstTime) {
  turnCaptureOn();
  stepDtmfSpin(wb, 1);
  stepDtmfSpin(wb, 1);
  ASSERT_EQ(wb.panel.dtmfSpinValue, 3);
  ASSERT_EQ(wb.panel.dtmfSpinLabel, "0.3");

  clickDtmfSend(wb);
  clickDtmfSend(wb);

  EXPECT_EQ(wb.recipeText, "DTMFduration 0.30\nSend 867-5309\nSend 867-5309");
  // Eight units of 0.3 s: 13230 frames of 16-bit mono each.
  EXPECT_EQ(wb.singleBuffer.dataSize(), 8u * 26460u);
}

TEST_F(UserActionTest, ADurationFirstUsedWithCaptureOffIsNeverWritten) {
  stepDtmfSpin(wb, 2);
  clickDtmfSend(wb);
  turnCaptureOn();

  clickDtmfSend(wb);

  EXPECT_EQ(wb.recipeText, "Send 867-5309");
}

TEST_F(UserActionTest, LeavingAnUnchangedFieldTwiceCapturesItTwice) {
  turnCaptureOn();

  leaveFrequencyField(wb);
  leaveFrequencyField(wb);

  EXPECT_EQ(wb.recipeText, "Frequency 440\nFrequency 440");
}

TEST_F(UserActionTest, CaptureButtonSetsCaptureAndWritesNothingItself) {
  clickCapture(wb);
  EXPECT_TRUE(wb.captureOn);
  EXPECT_EQ(wb.recipeText, "");
  clickOperation(wb, BufferOperation::Add);

  clickCapture(wb);
  EXPECT_FALSE(wb.captureOn);
  clickOperation(wb, BufferOperation::Mult);

  clickCapture(wb);
  EXPECT_TRUE(wb.captureOn);
  EXPECT_EQ(wb.recipeText, "Add");
  EXPECT_EQ(appendedLines(rec.events), Events{"recipe+Add"});
}

TEST_F(UserActionTest, EraseEmptiesTheRecipeSoTheNextLineIsTheFirst) {
  turnCaptureOn();
  clickOperation(wb, BufferOperation::Add);
  clickOperation(wb, BufferOperation::Mult);
  ASSERT_EQ(wb.recipeText, "Add\nMult");
  forget();

  clickEraseRecipe(wb);

  EXPECT_EQ(wb.recipeText, "");
  EXPECT_EQ(rec.events, Events{"recipe="});
  EXPECT_TRUE(wb.captureOn);
  clickOperation(wb, BufferOperation::Append);
  EXPECT_EQ(wb.recipeText, "Append");
}

// A line that a DTMF rerun writes for a changed duration lands after a line captured before
// the rerun and before one captured after it.
struct DurationOrderCase {
  const char* name;
  Action act;
  const char* recipe;
};

void PrintTo(const DurationOrderCase& c, std::ostream* os) { *os << c.name; }

class UserActionDurationLineTest : public UserActionTest, public ::testing::WithParamInterface<DurationOrderCase> {
 protected:
  void SetUp() override {
    UserActionTest::SetUp();
    clickDtmfSend(wb);    // at 0.1 s, capture off
    stepDtmfSpin(wb, 2);  // 0.3 s from now on
    turnCaptureOn();
  }
};

TEST_P(UserActionDurationLineTest, DurationLineComesWhereTheRerunRuns) {
  GetParam().act(wb);
  EXPECT_EQ(wb.recipeText, GetParam().recipe);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, UserActionDurationLineTest,
    ::testing::Values(DurationOrderCase{"Sweep", clickSweep, "Sweep On\nDTMFduration 0.30"},
                      DurationOrderCase{"FadeIn", clickFadeIn, "DTMFduration 0.30\nFadeIn On"},
                      DurationOrderCase{"FadeOut", clickFadeOut, "DTMFduration 0.30\nFadeOut On"},
                      DurationOrderCase{"Smooth", clickSmooth, "DTMFduration 0.30\nSmooth On"},
                      DurationOrderCase{"Style", styleGuidedNoise, "DTMFduration 0.30\nStyle guidedNoise"},
                      DurationOrderCase{"Amplitude", releaseAmplitudeAt36, "DTMFduration 0.30\nAmplitude 35"},
                      DurationOrderCase{"DtmfSend", clickDtmfSend, "DTMFduration 0.30\nSend 867-5309"},
                      // Reset makes no generator current before its rerun, and puts the duration back.
                      DurationOrderCase{"Reset", clickReset, "Reset"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text recorded for a field is the one it holds after the rerun, which may have
// clamped it.
struct FieldTextCase {
  const char* name;
  Action setUp;  // runs with capture off
  bool stopField;
  const char* typed;
  const char* line;
};

void PrintTo(const FieldTextCase& c, std::ostream* os) { *os << c.name; }

class UserActionFieldTextTest : public UserActionTest, public ::testing::WithParamInterface<FieldTextCase> {};

TEST_P(UserActionFieldTextTest, RecordsTheFieldAsTheRerunLeftIt) {
  const FieldTextCase& c = GetParam();
  c.setUp(wb);
  turnCaptureOn();

  if (c.stopField) {
    editFreqStopField(wb, c.typed);
    leaveFreqStopField(wb);
  } else {
    editFrequencyField(wb, c.typed);
    leaveFrequencyField(wb);
  }

  EXPECT_EQ(wb.recipeText, c.line);
}

void sweepWaveform(Workbench& w) {
  clickSweep(w);
  clickBuildWaveform(w);
}

// The generators make 20 Hz up to rate / 2 - 1 = 22049 Hz at 44100/s.
INSTANTIATE_TEST_SUITE_P(
    Fields, UserActionFieldTextTest,
    ::testing::Values(FieldTextCase{"FrequencyBelowRange", clickBuildWaveform, false, "5", "Frequency 20"},
                      FieldTextCase{"FrequencyAboveRange", clickBuildWaveform, false, "30000", "Frequency 22049"},
                      FieldTextCase{"FrequencyBelowRangeForAChord", clickBuildChord, false, "5", "Frequency 20"},
                      FieldTextCase{"FreqStopBelowRange", sweepWaveform, true, "5", "FreqStop 20"},
                      FieldTextCase{"FrequencyInRangeKeptAsTyped", clickBuildWaveform, false, "261.63",
                                    "Frequency 261.63"},
                      // With no generator nothing reads the field, so whatever was typed is recorded.
                      FieldTextCase{"FrequencyWithoutGenerator", nothing, false, "abc", "Frequency abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The toggles.

struct ToggleCase {
  const char* name;
  Action click;
  bool PanelState::*flag;
  const char* onLine;
  const char* offLine;
  bool drivesFreqStop;
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class UserActionToggleTest : public UserActionTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(UserActionToggleTest, EachClickFlipsTheSettingAndCapturesItsNewState) {
  const ToggleCase& c = GetParam();
  turnCaptureOn();

  c.click(wb);
  EXPECT_TRUE(wb.panel.*c.flag);
  EXPECT_EQ(wb.panel.freqStopEnabled(), c.drivesFreqStop);
  EXPECT_EQ(wb.recipeText, c.onLine);

  c.click(wb);
  EXPECT_FALSE(wb.panel.*c.flag);
  EXPECT_FALSE(wb.panel.freqStopEnabled());
  EXPECT_EQ(wb.recipeText, std::string(c.onLine) + "\n" + c.offLine);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, UserActionToggleTest,
    ::testing::Values(ToggleCase{"Sweep", clickSweep, &PanelState::sweepOn, "Sweep On", "Sweep Off", true},
                      ToggleCase{"FadeIn", clickFadeIn, &PanelState::fadeInOn, "FadeIn On", "FadeIn Off", false},
                      ToggleCase{"FadeOut", clickFadeOut, &PanelState::fadeOutOn, "FadeOut On", "FadeOut Off", false},
                      ToggleCase{"Smooth", clickSmooth, &PanelState::smoothOn, "Smooth On", "Smooth Off", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LoopCase {
  const char* name;
  BufferId buffer;
  bool PanelState::*flag;
  const char* stop;
  const char* otherStop;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class UserActionLoopTest : public UserActionTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(UserActionLoopTest, TogglesAndStopsOnlyItsOwnSlotWithoutTouchingTheBuffers) {
  const LoopCase& c = GetParam();
  clickBuildWaveform(wb);
  clickOperation(wb, BufferOperation::Add);
  forget();

  clickLoop(wb, c.buffer);
  EXPECT_TRUE(wb.panel.*c.flag);
  EXPECT_EQ(rec.count(c.stop), 1);

  clickLoop(wb, c.buffer);
  EXPECT_FALSE(wb.panel.*c.flag);
  EXPECT_EQ(rec.count(c.stop), 2);

  EXPECT_EQ(rec.count(c.otherStop), 0);
  EXPECT_EQ(rec.count("free single") + rec.count("free composite"), 0);
  EXPECT_EQ(wb.singleBuffer.dataSize(), kOneSecond);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), kOneSecond);
}

INSTANTIATE_TEST_SUITE_P(Buffers, UserActionLoopTest,
                         ::testing::Values(LoopCase{"Single", BufferId::Single, &PanelState::singleLoopOn,
                                                    "stop single", "stop composite"},
                                           LoopCase{"Composite", BufferId::Composite, &PanelState::compositeLoopOn,
                                                    "stop composite", "stop single"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserActionTest, NoteClicksToggleTheNoteAndLeaveTheChordAsBuilt) {
  clickBuildChord(wb);  // A, C# and E
  turnCaptureOn();
  const std::vector<std::uint8_t> before = singleData(wb);
  forget();

  clickNote(wb, 4);
  EXPECT_FALSE(wb.panel.notesOn[4]);
  clickNote(wb, 4);
  EXPECT_TRUE(wb.panel.notesOn[4]);

  EXPECT_TRUE(rec.atSingleClear.empty());
  EXPECT_EQ(rec.count("draw single"), 0);
  EXPECT_EQ(singleData(wb), before);
  EXPECT_EQ(wb.recipeText, "");
}

// ---------------------------------------------------------------------------------------
// Style and Reset.

TEST_F(UserActionTest, StyleChangeStopsTheSingleSoundThenEndsTheBlinkThenRebuilds) {
  clickDtmfSend(wb);
  editDtmfField(wb, "1");
  ASSERT_EQ(wb.blinkingButton, BlinkButton::DtmfSend);
  turnCaptureOn();
  forget();

  selectStyle(wb, 3);

  ASSERT_FALSE(rec.events.empty());
  EXPECT_EQ(rec.events.front(), "stop single");
  EXPECT_EQ(rec.count("stop single"), 1);
  EXPECT_EQ(rec.count("stop composite"), 0);
  const std::ptrdiff_t unblink = indexOf("unblink dtmf");
  EXPECT_GT(unblink, 0);
  EXPECT_LT(unblink, indexOf("free single"));
  EXPECT_EQ(rec.events.back(), "recipe+Style square");
  EXPECT_EQ(wb.panel.styleIndex, 3);
}

TEST_F(UserActionTest, ResetCapturesItselfBeforeResettingAndGivesBackTheDtmfDisabledControls) {
  turnCaptureOn();
  clickDtmfSend(wb);
  stepDtmfSpin(wb, 4);  // 0.5 s, and the button blinks
  ASSERT_EQ(wb.blinkingButton, BlinkButton::DtmfSend);
  forget();

  clickReset(wb);

  // No duration line: nothing is current when the reset reruns.
  EXPECT_EQ(wb.recipeText, "Send 867-5309\nReset");
  ASSERT_FALSE(rec.events.empty());
  EXPECT_EQ(rec.events.front(), "unblink dtmf");
  const std::ptrdiff_t captured = indexOf("recipe+\nReset");
  EXPECT_GT(captured, 0);
  EXPECT_LT(captured, indexOf("discard"));
  EXPECT_EQ(wb.blinkingButton, BlinkButton::None);
  EXPECT_EQ(wb.lastGenerator, Generator::None);
  EXPECT_TRUE(wb.panel.frequencyEnabled);
  EXPECT_TRUE(wb.panel.durationSliderEnabled());
  EXPECT_FALSE(wb.panel.dtmfSendOn);
  EXPECT_EQ(wb.panel.dtmfSpinValue, 1);
  EXPECT_EQ(wb.panel.dtmfSpinLabel, "0.1");
  EXPECT_TRUE(wb.captureOn);
  EXPECT_EQ(wb.singleBuffer.dataSize(), 0u);
}

// ---------------------------------------------------------------------------------------
// The DTMF duration spin.

// The text a spin value shows: tenths of a second with one decimal.
std::string tenths(int value) { return value == 10 ? "1.0" : "0." + std::to_string(value); }

constexpr int kAnyInRange = 0;

struct SpinTextCase {
  const char* name;
  const char* typed;
  int value;  // kAnyInRange: out of range, the spin only has to stay within 1..10
};

void PrintTo(const SpinTextCase& c, std::ostream* os) { *os << c.name; }

class UserActionSpinTextTest : public UserActionTest, public ::testing::WithParamInterface<SpinTextCase> {};

TEST_P(UserActionSpinTextTest, TypedSecondsBecomeRoundedTenthsShownOnEnter) {
  const SpinTextCase& c = GetParam();

  editDtmfSpinText(wb, c.typed);
  EXPECT_EQ(wb.panel.dtmfSpinLabel, c.typed) << "the typed text stays until Enter";
  if (c.value == kAnyInRange) {
    EXPECT_GE(wb.panel.dtmfSpinValue, 1);
    EXPECT_LE(wb.panel.dtmfSpinValue, 10);
  } else {
    EXPECT_EQ(wb.panel.dtmfSpinValue, c.value);
  }

  confirmDtmfSpin(wb);
  EXPECT_EQ(wb.panel.dtmfSpinLabel, tenths(wb.panel.dtmfSpinValue));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UserActionSpinTextTest,
    ::testing::Values(SpinTextCase{"Quarter", "0.25", 2},        // 2.5 -> 2, halves to even
                      SpinTextCase{"ThreeQuarters", "0.75", 8},  // 7.5 -> 8
                      SpinTextCase{"ThreeTenths", "0.3", 3}, SpinTextCase{"Tenth", "0.1", 1},
                      SpinTextCase{"OneSecond", "1", 10}, SpinTextCase{"LeadingNumberCounts", "0.6 s", 6},
                      SpinTextCase{"Zero", "0", kAnyInRange}, SpinTextCase{"TwoSeconds", "2", kAnyInRange},
                      SpinTextCase{"Negative", "-0.5", kAnyInRange}, SpinTextCase{"NoNumber", "abc", kAnyInRange},
                      SpinTextCase{"Huge", "1e30", kAnyInRange}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpinStepCase {
  const char* name;
  const char* typed;  // the starting value, as typed
  int steps;
  int value;
  const char* text;
};

void PrintTo(const SpinStepCase& c, std::ostream* os) { *os << c.name; }

class UserActionSpinStepTest : public UserActionTest, public ::testing::WithParamInterface<SpinStepCase> {};

TEST_P(UserActionSpinStepTest, AnArrowStepsTheValueWithinRangeAndWritesItsText) {
  const SpinStepCase& c = GetParam();
  editDtmfSpinText(wb, c.typed);

  stepDtmfSpin(wb, c.steps);

  EXPECT_EQ(wb.panel.dtmfSpinValue, c.value);
  EXPECT_EQ(wb.panel.dtmfSpinLabel, c.text);
}

INSTANTIATE_TEST_SUITE_P(Steps, UserActionSpinStepTest,
                         ::testing::Values(SpinStepCase{"UpFromStart", "0.1", 1, 2, "0.2"},
                                           SpinStepCase{"UpFromATypedQuarter", "0.25", 1, 3, "0.3"},
                                           SpinStepCase{"DownFromTop", "1.0", -1, 9, "0.9"},
                                           SpinStepCase{"UpAtTop", "1.0", 1, 10, "1.0"},
                                           SpinStepCase{"DownAtBottom", "0.1", -1, 1, "0.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
