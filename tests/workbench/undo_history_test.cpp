// The undo history without a window: what a step keeps, how it shares unchanged buffers,
// and its bounds.

#include "workbench/undo_history.h"

#include <gtest/gtest.h>

#include "support/started_workbench.h"
#include "workbench/output_format_change.h"
#include "workbench/user_actions.h"

namespace wobble::test {
namespace {

using Kind = UndoHistory::ActionKind;

class UndoHistoryTest : public StartedWorkbench<> {
 protected:
  void SetUp() override {
    StartedWorkbench::SetUp();
    history.reset(wb);
  }

  bool step(const std::string& name, const std::function<void()>& action, Kind kind = Kind::Command) {
    history.begin(wb);
    action();
    return history.finish(wb, name, kind);
  }

  // A full 20 s buffer in the largest format, 48000/s stereo 16-bit: 3 840 000 bytes.
  void fillBothFull() {
    changeOutputFormat(wb, {.channels = 2, .bytesPerSample = 2, .sampleRate = 48000});
    wb.panel.setDurationSlider(100);
    clickBuildWaveform(wb);
    for (int i = 0; i < 2; ++i) clickOperation(wb, BufferOperation::Append);
    history.reset(wb);
  }

  UndoHistory history;
};

std::vector<std::uint8_t> bytesOf(const AudioBuffer& buffer) {
  return {buffer.block(), buffer.block() + buffer.blockSize()};
}

TEST(BufferSnapshotTest, RestoresEveryByteAndTheSilentMark) {
  for (int bytesPerSample : {1, 2}) {
    AudioBuffer buffer = allocateSingleBuffer(1.0f, 2, bytesPerSample, 11025);
    buffer.setDataSize(0);
    buffer.setDataSize(1000);
    for (std::size_t i = 0; i < 1000; ++i) buffer.samples()[i] = static_cast<std::uint8_t>(i * 7);
    const BufferSnapshot snapshot(buffer);
    EXPECT_EQ(snapshot.storedBytes(), AudioBuffer::kHeaderSize + buffer.silentFrom());
    const AudioBuffer restored = snapshot.restore();
    EXPECT_EQ(bytesOf(restored), bytesOf(buffer)) << bytesPerSample;
    EXPECT_EQ(restored.silentFrom(), buffer.silentFrom());
    EXPECT_EQ(restored.version(), buffer.version());
  }
}

TEST(AudioBufferVersionTest, MovesOnWithEveryWriteOnly) {
  AudioBuffer buffer = allocateSingleBuffer(1.0f, 1, 2, 11025);
  std::uint64_t v = buffer.version();
  buffer.setDataSize(0);
  EXPECT_NE(buffer.version(), v);
  v = buffer.version();
  buffer.setDataSize(0);  // no change
  silenceSamples(buffer, 2, 0, 0);
  EXPECT_EQ(buffer.version(), v);
  buffer.setDataSize(100);
  EXPECT_NE(buffer.version(), v);
  v = buffer.version();
  buffer.samples();  // handed out for writing
  EXPECT_NE(buffer.version(), v);
  v = buffer.version();
  silenceSamples(buffer, 2, 0, 100);
  EXPECT_NE(buffer.version(), v);
  EXPECT_NE(allocateSingleBuffer(1.0f, 1, 2, 11025).version(), allocateSingleBuffer(1.0f, 1, 2, 11025).version());
}

TEST_F(UndoHistoryTest, UndoAndRedoPutBackBothBuffersAndTheFormat) {
  clickBuildWaveform(wb);
  history.reset(wb);
  const auto single = bytesOf(wb.singleBuffer);
  const auto composite = bytesOf(wb.compositeBuffer);
  ASSERT_TRUE(step("stereo", [&] { changeOutputFormat(wb, {.channels = 2}); }));
  ASSERT_TRUE(step("Add", [&] { clickOperation(wb, BufferOperation::Add); }));
  const auto stereoComposite = bytesOf(wb.compositeBuffer);
  EXPECT_EQ(history.undoName(), "Add");
  history.undo(wb);
  history.undo(wb);
  EXPECT_EQ(wb.format, OutputFormat{});
  EXPECT_EQ(bytesOf(wb.singleBuffer), single);
  EXPECT_EQ(bytesOf(wb.compositeBuffer), composite);
  EXPECT_EQ(wb.scratchBuffer.channels(), 1);  // generators work in the format again
  EXPECT_EQ(history.redoName(), "stereo");
  history.redo(wb);
  history.redo(wb);
  EXPECT_EQ(wb.format.channels, 2);
  EXPECT_EQ(bytesOf(wb.compositeBuffer), stereoComposite);
  EXPECT_FALSE(history.canRedo());
}

TEST_F(UndoHistoryTest, WhatMakesAStep) {
  using Change = std::function<void(Workbench&)>;
  struct Row {
    const char* what;
    Change setup;
    Change action;
    Kind kind;
    bool isStep;
  };
  const Change nothing = [](Workbench&) {};
  const Change build = [](Workbench& w) { clickBuildWaveform(w); };
  const Change capture = [](Workbench& w) { w.captureOn = true; };
  const Change toneInComposite = [](Workbench& w) {
    clickClear(w);
    clickBuildWaveform(w);
    clickOperation(w, BufferOperation::Add);
  };
  const std::vector<Row> rows = {
      {"a command that changes a buffer", nothing, build, Kind::Command, true},
      {"a command that changes only settings", nothing, [](Workbench& w) { clickReset(w); }, Kind::Command, true},
      {"a setting that reruns the generator", build, [](Workbench& w) { clickSweep(w); }, Kind::Setting, true},
      {"a setting alone", nothing, [](Workbench& w) { clickSweep(w); }, Kind::Setting, false},
      {"a shape setting that reruns the generator", build,
       [](Workbench& w) {
         setShapeNumber(w, ShapeSetting::Decay, 0, 300);
         setShapeNumber(w, ShapeSetting::Sustain, 0, 10);
         commitShapeSetting(w, ShapeSetting::Sustain);
       },
       Kind::Setting, true},
      {"Flat after a shaped build",
       [](Workbench& w) {
         setShapeNumber(w, ShapeSetting::Duty, 0, 20);
         w.panel.styleIndex = 3;  // square
         clickBuildWaveform(w);
       },
       [](Workbench& w) { clickFlatShape(w); }, Kind::Setting, true},
      {"a setting captured", capture, [](Workbench& w) { clickFadeIn(w); }, Kind::Setting, false},
      {"a command captured only", capture, [](Workbench& w) { clickOperation(w, BufferOperation::Mirror); },
       Kind::Command, true},
      {"a command that changes nothing", nothing, nothing, Kind::Command, false},
      {"an effect that changes the Composite", toneInComposite,
       [](Workbench& w) {
         clickEffect(w, {Effect::Echo, {100, 50}});
       },
       Kind::Command, true},
      {"an effect on an empty Composite, captured",
       [](Workbench& w) {
         clickClear(w);
         w.captureOn = true;
       },
       [](Workbench& w) { clickEffect(w, initialEffectSettings(Effect::LowPass)); }, Kind::Command, false},
      {"an effect that changes nothing, captured",
       [&](Workbench& w) {
         toneInComposite(w);
         clickEffect(w, {Effect::Normalize, {80, 0}});
         w.captureOn = true;
       },
       [](Workbench& w) {
         clickEffect(w, {Effect::Normalize, {80, 0}});
       },
       Kind::Command, false},
  };
  for (const Row& row : rows) {
    wb.captureOn = false;
    clickReset(wb);                  // no generator, an empty Single
    wb.panel.frequencyText = "300";  // so that Reset changes a setting
    row.setup(wb);
    history.reset(wb);
    EXPECT_EQ(step(
                  "x", [&] { row.action(wb); }, row.kind),
              row.isStep)
        << row.what;
  }
}

// Undo of a shape change gives back the settings and the sound it changed.
TEST_F(UndoHistoryTest, UndoOfAShapeChangeGivesBackItsSettingsAndSound) {
  clickBuildWaveform(wb);
  history.reset(wb);
  const auto single = bytesOf(wb.singleBuffer);
  ASSERT_TRUE(step(
      "Vibrato",
      [&] {
        setShapeNumber(wb, ShapeSetting::Vibrato, 0, 200);
        setShapeNumber(wb, ShapeSetting::Vibrato, 1, 95);
        commitShapeSetting(wb, ShapeSetting::Vibrato);
      },
      Kind::Setting));
  const auto vibrato = bytesOf(wb.singleBuffer);
  EXPECT_NE(vibrato, single);
  history.undo(wb);
  EXPECT_EQ(wb.panel.vibratoCents, 0);
  EXPECT_EQ(wb.panel.vibratoRateTenths, 60);
  EXPECT_EQ(bytesOf(wb.singleBuffer), single);
  history.redo(wb);
  EXPECT_EQ(wb.panel.vibratoCents, 200);
  EXPECT_EQ(wb.panel.vibratoRateTenths, 95);
  EXPECT_EQ(bytesOf(wb.singleBuffer), vibrato);
}

// Undo of an effect gives back the sound it changed, its length and its captured line.
TEST_F(UndoHistoryTest, UndoOfAnEffectGivesBackTheSoundAndTakesOutItsLine) {
  clickBuildWaveform(wb);
  clickOperation(wb, BufferOperation::Add);
  wb.captureOn = true;
  history.reset(wb);
  const auto before = bytesOf(wb.compositeBuffer);
  ASSERT_TRUE(step("Echo", [&] { clickEffect(wb, {Effect::Echo, {250, 40}}); }));
  const auto echoed = bytesOf(wb.compositeBuffer);
  EXPECT_GT(wb.compositeBuffer.dataSize(), 88200u);
  EXPECT_EQ(wb.recipeText, "Echo 0.25 40");
  history.undo(wb);
  EXPECT_EQ(bytesOf(wb.compositeBuffer), before);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 88200u);
  EXPECT_EQ(wb.recipeText, "");
  history.redo(wb);
  EXPECT_EQ(bytesOf(wb.compositeBuffer), echoed);
  EXPECT_EQ(wb.recipeText, "Echo 0.25 40");
}

// A captured Send states its tone duration only when it differs from the last one sent, so
// an undone Send must give back that memory too: the Send made again after it writes its
// duration line again, and the recipe reads as it did.
TEST_F(UndoHistoryTest, UndoOfASendGivesBackTheDurationLastSent) {
  editDtmfField(wb, "5");
  stepDtmfSpin(wb, 2);  // 0.1 s to 0.3 s
  confirmDtmfSpin(wb);
  wb.captureOn = true;
  history.reset(wb);
  ASSERT_TRUE(step("DTMF Send", [&] { clickDtmfSend(wb); }));
  const std::string sent = wb.recipeText;
  EXPECT_EQ(sent.rfind("DTMFduration 0.30\n", 0), 0u) << sent;
  history.undo(wb);
  EXPECT_EQ(wb.recipeText, "");
  ASSERT_TRUE(step("DTMF Send", [&] { clickDtmfSend(wb); }));
  EXPECT_EQ(wb.recipeText, sent);
}

TEST_F(UndoHistoryTest, NewStepDropsTheUndoneOnes) {
  step("Build Waveform", [&] { clickBuildWaveform(wb); });
  step("Add", [&] { clickOperation(wb, BufferOperation::Add); });
  step("Append", [&] { clickOperation(wb, BufferOperation::Append); });
  history.undo(wb);
  history.undo(wb);
  step("Mirror", [&] { clickOperation(wb, BufferOperation::Mirror); });
  EXPECT_EQ(history.stepCount(), 2u);
  EXPECT_FALSE(history.canRedo());
  EXPECT_EQ(history.undoName(), "Mirror");
}

// A number turned again and again: the steps of one run in a row are one step, which gives
// back the text before the first of them; anything between two of them starts a new step.
TEST_F(UndoHistoryTest, StepsOfOneRunInARowAreOneStep) {
  const auto turn = [&](const std::string& text, const std::string& run) {
    history.begin(wb);
    wb.recipeText = text;
    return history.finish(wb, "Frequency", Kind::Command, run);
  };
  wb.recipeText = "Frequency 440";
  history.reset(wb);
  for (const char* text : {"Frequency 466", "Frequency 494", "Frequency 523"}) ASSERT_TRUE(turn(text, "0:0"));
  EXPECT_EQ(history.stepCount(), 1u);
  history.undo(wb);
  EXPECT_EQ(wb.recipeText, "Frequency 440");
  EXPECT_FALSE(history.canUndo());
  history.redo(wb);
  EXPECT_EQ(wb.recipeText, "Frequency 523");

  struct Row {
    const char* between;
    std::function<void()> action;
    std::string run;
  };
  const std::vector<Row> rows = {
      {"another number", [] {}, "1:0"},
      {"typing", [&] { wb.recipeText += "\nAdd"; }, "0:0"},
      {"an undo and a redo",
       [&] {
         history.undo(wb);
         history.redo(wb);
       },
       "0:0"},
      {"another step", [&] { step("Build Waveform", [&] { clickBuildWaveform(wb); }); }, "0:0"},
  };
  for (const Row& row : rows) {
    history.reset(wb);
    ASSERT_TRUE(turn(wb.recipeText + " ", "0:0"));
    row.action();
    const std::size_t before = history.stepCount();
    ASSERT_TRUE(turn(wb.recipeText + " ", row.run)) << row.between;
    EXPECT_EQ(history.stepCount(), before + 1) << row.between;
  }
  // A step without a run never joins one.
  history.reset(wb);
  turn("Frequency 466", "0:0");
  turn("Frequency 494", "");
  EXPECT_EQ(history.stepCount(), 2u);
}

TEST_F(UndoHistoryTest, AStepCopiesOnlyTheBufferItChanged) {
  fillBothFull();
  const std::size_t full = BufferSnapshot(wb.compositeBuffer).storedBytes();
  ASSERT_EQ(wb.compositeBuffer.capacity(), 3840000u);
  const std::size_t single = BufferSnapshot(wb.singleBuffer).storedBytes();  // 10 s of tone
  ASSERT_TRUE(step("Mirror", [&] { clickOperation(wb, BufferOperation::Mirror); }));
  // Before and after: the Single once (shared), the Composite twice.
  EXPECT_EQ(history.storedBytes(), single + 2 * full);
  ASSERT_TRUE(step("+3dB", [&] { clickOperation(wb, BufferOperation::Plus3dB); }));
  EXPECT_EQ(history.storedBytes(), single + 3 * full);
}

TEST_F(UndoHistoryTest, KeepsAtMostAHundredSteps) {
  wb.panel.setDurationSlider(1);
  for (int i = 0; i < 130; ++i) step("Build Waveform " + std::to_string(i), [&] { clickBuildWaveform(wb); });
  EXPECT_EQ(history.stepCount(), UndoHistory::kMaxSteps);
  int undone = 0;
  while (history.canUndo()) {
    history.undo(wb);
    ++undone;
  }
  EXPECT_EQ(undone, 100);
  EXPECT_EQ(history.redoName(), "Build Waveform 30");  // the oldest 30 were dropped
}

TEST_F(UndoHistoryTest, KeepsAtMost256MegabytesOfSound) {
  fillBothFull();
  auto hashOf = [](const AudioBuffer& b) {
    return std::hash<std::string_view>{}({reinterpret_cast<const char*>(b.block()), b.blockSize()});
  };
  std::vector<std::size_t> hashes{hashOf(wb.compositeBuffer)};  // hashes[i]: after i steps
  for (int i = 0; i < 100; ++i) {
    step("±3dB", [&] { clickOperation(wb, i % 2 == 0 ? BufferOperation::Plus3dB : BufferOperation::Minus3dB); });
    hashes.push_back(hashOf(wb.compositeBuffer));
  }
  EXPECT_LE(history.storedBytes(), UndoHistory::kMaxBytes);
  EXPECT_LT(history.stepCount(), 100u);
  EXPECT_GT(
      history.storedBytes(),
      UndoHistory::kMaxBytes - 2 * BufferSnapshot(wb.compositeBuffer).storedBytes());  // dropped no more than it had to
  // The oldest kept step undoes to what it saw.
  while (history.canUndo()) history.undo(wb);
  EXPECT_EQ(hashOf(wb.compositeBuffer), hashes[100 - history.stepCount()]);
}

// A long recipe in the editor is held once by the whole history while steps leave it as
// it is, and counted in the cap when steps change it (capture appends a line to it each
// time): 150 steps over a 4 MB recipe stay within 256 MB.
TEST_F(UndoHistoryTest, ALongRecipeIsHeldOnceAndCountedInTheCap) {
  wb.panel.setDurationSlider(1);
  clickBuildWaveform(wb);
  clickOperation(wb, BufferOperation::Add);
  wb.recipeText = std::string(4 << 20, 'x');
  history.reset(wb);
  const std::size_t snapshot = BufferSnapshot(wb.compositeBuffer).storedBytes();
  for (int i = 0; i < 150; ++i) step("+3dB", [&] { clickOperation(wb, BufferOperation::Plus3dB); });
  ASSERT_EQ(history.stepCount(), UndoHistory::kMaxSteps);
  EXPECT_GE(history.storedBytes(), std::size_t{4} << 20);  // the text is counted
  // Once, beside a snapshot of the Composite per step (two copies a step would be 800 MB).
  EXPECT_LE(history.storedBytes(), (std::size_t{4} << 20) + (UndoHistory::kMaxSteps + 2) * snapshot + 4096);

  wb.captureOn = true;
  for (int i = 0; i < 150; ++i) step("+3dB", [&] { clickOperation(wb, BufferOperation::Plus3dB); });
  EXPECT_LE(history.storedBytes(), UndoHistory::kMaxBytes);
  EXPECT_LT(history.stepCount(), 70u);  // each step holds a new 4 MB text: the cap drops the oldest
  // The newest steps still undo their captured lines.
  const std::string before = wb.recipeText;
  history.undo(wb);
  EXPECT_EQ(wb.recipeText.size() + std::string("\n+3dB").size(), before.size());
}

// A sound that hardly packs (noise over the whole Single, 10 s of 48000/s stereo, made
// anew by every step) is bounded by the memory it holds: the oldest steps go once the
// history holds 128 MB, and the newest still undo, each to the noise before it.
TEST_F(UndoHistoryTest, KeepsAtMost128MegabytesOfMemory) {
  fillBothFull();
  selectStyle(wb, 7);  // noise
  auto hashOf = [](const AudioBuffer& b) {
    return std::hash<std::string_view>{}({reinterpret_cast<const char*>(b.block()), b.blockSize()});
  };
  std::vector<std::size_t> hashes{hashOf(wb.singleBuffer)};  // hashes[i]: after i steps
  const int steps = 80;
  for (int i = 0; i < steps; ++i) {
    ASSERT_TRUE(step("noise", [&] { clickBuildWaveform(wb); }));
    hashes.push_back(hashOf(wb.singleBuffer));
  }
  const std::size_t noise = BufferSnapshot(wb.singleBuffer).heldBytes();
  EXPECT_GT(noise, wb.singleBuffer.dataSize() * 8 / 10);  // it hardly packs
  EXPECT_LE(history.heldBytes(), UndoHistory::kMaxHeldBytes);
  EXPECT_GT(history.heldBytes(), UndoHistory::kMaxHeldBytes - 2 * noise);  // dropped no more than it had to
  EXPECT_LT(history.storedBytes(), UndoHistory::kMaxBytes);                // the memory, not the sound, was the bound
  const std::size_t kept = history.stepCount();
  EXPECT_LT(kept, static_cast<std::size_t>(steps));
  EXPECT_GT(kept, 30u);
  for (std::size_t undone = 1; undone <= kept; ++undone) {
    history.undo(wb);
    ASSERT_EQ(hashOf(wb.singleBuffer), hashes[steps - undone]) << undone;
  }
  EXPECT_FALSE(history.canUndo());
}

// The buffers as they stand, for telling states apart: each buffer's bytes and silent mark
// (a mark past the last sample says the same as one at it).
struct Buffers {
  std::vector<std::uint8_t> single;
  std::vector<std::uint8_t> composite;
  std::size_t singleSilentFrom;
  std::size_t compositeSilentFrom;
  bool operator==(const Buffers&) const = default;
};

std::size_t silentMark(const AudioBuffer& buffer) {
  return std::min(buffer.silentFrom(), buffer.blockSize() - AudioBuffer::kHeaderSize);
}

Buffers buffersOf(const Workbench& w) {
  return {bytesOf(w.singleBuffer), bytesOf(w.compositeBuffer), silentMark(w.singleBuffer),
          silentMark(w.compositeBuffer)};
}

// Every kind of step over the packed snapshots, on short sounds and on full 20 s stereo
// buffers, in 8 and in 16 bits: after all of them, Undo back to the start and Redo to the
// end give every state back byte for byte, the silent marks with them.
TEST_F(UndoHistoryTest, EveryKindOfStepUndoesAndRedoesToItsBytes) {
  using Action = std::function<void(Workbench&)>;
  const auto operation = [](BufferOperation op) -> Action { return [op](Workbench& w) { clickOperation(w, op); }; };
  const auto effect = [](Effect e) -> Action {
    return [e](Workbench& w) { clickEffect(w, initialEffectSettings(e)); };
  };
  const std::vector<std::pair<const char*, Action>> steps = {
      {"Build Waveform", [](Workbench& w) { clickBuildWaveform(w); }},
      {"Add", operation(BufferOperation::Add)},
      {"noise",
       [](Workbench& w) {
         selectStyle(w, 7);
         clickBuildWaveform(w);
       }},
      {"Append", operation(BufferOperation::Append)},
      {"Mult", operation(BufferOperation::Mult)},
      {"Mirror", operation(BufferOperation::Mirror)},
      {"+3dB", operation(BufferOperation::Plus3dB)},
      {"+3dB again", operation(BufferOperation::Plus3dB)},
      {"-3dB", operation(BufferOperation::Minus3dB)},
      {"Build Chord",
       [](Workbench& w) {
         clickNote(w, 4);
         clickBuildChord(w);
       }},
      {"MixAtEnd", operation(BufferOperation::MixAtEnd)},
      {"DTMF Send",
       [](Workbench& w) {
         editDtmfField(w, "159#");
         clickDtmfSend(w);
       }},
      {"Low-pass", effect(Effect::LowPass)},
      {"High-pass", effect(Effect::HighPass)},
      {"Echo", effect(Effect::Echo)},
      {"Crush", effect(Effect::Crush)},
      {"Normalize", effect(Effect::Normalize)},
      {"Loudness", effect(Effect::Loudness)},
      {"Trim", effect(Effect::Trim)},
      {"Clear", [](Workbench& w) { clickClear(w); }},
      {"Add after Clear", operation(BufferOperation::Add)},
  };
  struct Start {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Start> starts = {
      {"short, 8-bit mono",
       [&] {
         changeOutputFormat(wb, {.channels = 1, .bytesPerSample = 1, .sampleRate = 11025});
         wb.panel.setDurationSlider(3);
       }},
      {"short, 16-bit stereo",
       [&] {
         changeOutputFormat(wb, {.channels = 2, .bytesPerSample = 2, .sampleRate = 22050});
         wb.panel.setDurationSlider(2);
       }},
      {"full, 16-bit stereo", [&] { fillBothFull(); }},
      {"full, 8-bit stereo",
       [&] {
         fillBothFull();
         changeOutputFormat(wb, {.channels = 2, .bytesPerSample = 1, .sampleRate = 48000});
         clickBuildWaveform(wb);
         for (int i = 0; i < 2; ++i) clickOperation(wb, BufferOperation::Append);
       }},
  };
  for (const Start& start : starts) {
    clickReset(wb);
    start.make();
    history.reset(wb);
    std::vector<Buffers> states{buffersOf(wb)};
    for (const auto& [name, action] : steps) {
      if (step(name, [&] { action(wb); })) states.push_back(buffersOf(wb));
    }
    ASSERT_GT(states.size(), 15u) << start.name;
    ASSERT_EQ(history.stepCount() + 1, states.size()) << start.name;
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      const std::string name = history.undoName();
      history.undo(wb);
      ASSERT_TRUE(buffersOf(wb) == states[i - 1]) << start.name << ": undo of " << name;
    }
    EXPECT_FALSE(history.canUndo());
    for (std::size_t i = 1; i < states.size(); ++i) {
      const std::string name = history.redoName();
      history.redo(wb);
      ASSERT_TRUE(buffersOf(wb) == states[i]) << start.name << ": redo of " << name;
    }
  }
}

}  // namespace
}  // namespace wobble::test
