#include "workbench/buffer_clear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/recording_observer.h"
#include "support/started_workbench.h"
#include "workbench/build_waveform.h"
#include "workbench/operations.h"
#include "workbench/output_format_change.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

using Events = std::vector<std::string>;

// 20 s of 16-bit mono at 44100/s, and of 8-bit mono at 44100/s.
constexpr std::uint32_t kCapacity16Mono44k = 1764000;
constexpr std::uint32_t kCapacity8Mono44k = 882000;
// 1 s of 16-bit mono at 44100/s.
constexpr std::uint32_t kOneSecond16Mono = 88200;

class BufferClearTest : public test::StartedWorkbench<> {
 protected:
  // A 1 s tone in the Single buffer and a copy of it in the Composite buffer.
  void fillBothBuffers() {
    buildWaveformFromPanel(wb);
    applyOperation(wb, BufferOperation::Append);
    rec.clear();
  }
};

TEST_F(BufferClearTest, StartUpClearsSingleThenCompositeAndLeavesBothEmpty) {
  Workbench fresh;
  test::RecordingObserver startRec;
  fresh.observer = &startRec;
  startUpBuffers(fresh);

  const Events expected = {"free single",          "look single empty", "scroll0 single",
                           "draw single",          "free composite",    "viewstart composite",
                           "look composite empty", "scroll0 composite", "drawempty composite"};
  EXPECT_EQ(startRec.events, expected);
  EXPECT_EQ(fresh.singleBuffer.dataSize(), 0u);
  EXPECT_EQ(fresh.compositeBuffer.dataSize(), 0u);
  EXPECT_EQ(fresh.singleBuffer.capacity(), kCapacity16Mono44k);
  EXPECT_FALSE(fresh.singleHasData);
  EXPECT_FALSE(fresh.compositeHasData);
  EXPECT_EQ(fresh.fullFlags, 0);
}

TEST_F(BufferClearTest, ScratchKeepsTheSingleDataSizeOfItsAllocation) {
  // At start-up the Single buffer is already cleared when the Scratch copies its header.
  EXPECT_EQ(wb.scratchBuffer.dataSize(), 0u);

  // A format change allocates the Scratch right after the new, full-of-silence Single.
  changeOutputFormat(wb, wb.format);  // 16 bits again
  EXPECT_EQ(wb.scratchBuffer.dataSize(), kCapacity16Mono44k);
}

struct ClearCase {
  const char* name;
  BufferId id;
  void (*clear)(Workbench&);
  Events expectedReports;
  int flagsAfterBothSet;  // fullFlags after a clear that started with both bits set
};

void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

class ClearStepsTest : public BufferClearTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearStepsTest, ReportsEveryStepInOrderAndClearsOnlyItsOwnFullBit) {
  const ClearCase& c = GetParam();
  fillBothBuffers();
  wb.fullFlags = kSingleFullBit | kCompositeFullBit;

  c.clear(wb);
  EXPECT_EQ(rec.events, c.expectedReports);
  EXPECT_EQ(wb.buffer(c.id).dataSize(), 0u);
  EXPECT_FALSE(c.id == BufferId::Single ? wb.singleHasData : wb.compositeHasData);
  EXPECT_EQ(wb.fullFlags, c.flagsAfterBothSet);
  // The other buffer keeps its data.
  const BufferId other = c.id == BufferId::Single ? BufferId::Composite : BufferId::Single;
  EXPECT_EQ(wb.buffer(other).dataSize(), kOneSecond16Mono);

  // Clearing an empty buffer still does every step.
  rec.clear();
  wb.fullFlags = kSingleFullBit | kCompositeFullBit;
  c.clear(wb);
  EXPECT_EQ(rec.events, c.expectedReports);
  EXPECT_EQ(wb.fullFlags, c.flagsAfterBothSet);
}

INSTANTIATE_TEST_SUITE_P(BothBuffers, ClearStepsTest,
                         ::testing::Values(
                             // No redraw: every caller redraws the Single view after writing.
                             ClearCase{"Single",
                                       BufferId::Single,
                                       clearSingleBuffer,
                                       {"free single", "look single empty", "scroll0 single"},
                                       kCompositeFullBit},
                             ClearCase{"Composite",
                                       BufferId::Composite,
                                       clearCompositeBuffer,
                                       {"free composite", "viewstart composite", "look composite empty",
                                        "scroll0 composite", "drawempty composite"},
                                       kSingleFullBit}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SilenceCase {
  const char* name;
  int bytesPerSample;
  BufferId id;
  std::uint8_t silentByte;
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class SilenceBelowDataSizeTest : public BufferClearTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SilenceBelowDataSizeTest, SilencesDataBytesAndLeavesTheRestAlone) {
  const SilenceCase& c = GetParam();
  OutputFormat format = wb.format;
  format.bytesPerSample = c.bytesPerSample;
  changeOutputFormat(wb, format);
  AudioBuffer& buffer = wb.buffer(c.id);
  constexpr std::size_t kData = 50;
  constexpr std::size_t kMarked = 100;
  std::fill_n(buffer.samples(), kMarked, std::uint8_t{200});
  buffer.setDataSize(kData);

  if (c.id == BufferId::Single) {
    clearSingleBuffer(wb);
  } else {
    clearCompositeBuffer(wb);
  }

  for (std::size_t i = 0; i < kData; ++i) ASSERT_EQ(buffer.samples()[i], c.silentByte) << i;
  // Bytes past the data size are never read, so the clear does not touch them.
  for (std::size_t i = kData; i < kMarked; ++i) ASSERT_EQ(buffer.samples()[i], 200) << i;
  EXPECT_EQ(buffer.dataSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothWidths, SilenceBelowDataSizeTest,
                         ::testing::Values(SilenceCase{"Single8Bit", 1, BufferId::Single, 128},
                                           SilenceCase{"Composite8Bit", 1, BufferId::Composite, 128},
                                           SilenceCase{"Single16Bit", 2, BufferId::Single, 0},
                                           SilenceCase{"Composite16Bit", 2, BufferId::Composite, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks at the new Composite block between its allocation and its clear: a format change
// rewrites the span labels right before it clears the Composite buffer.
class CompositeSnapshotObserver : public test::RecordingObserver {
 public:
  explicit CompositeSnapshotObserver(const Workbench& workbench) : wb_(workbench) {}

  void updateSpanLabels() override {
    RecordingObserver::updateSpanLabels();
    const AudioBuffer& composite = wb_.compositeBuffer;
    dataSizeBeforeClear = composite.dataSize();
    allZeroBeforeClear = std::all_of(composite.samples(), composite.samples() + composite.capacity(),
                                     [](std::uint8_t b) { return b == 0; });
  }

  std::uint32_t dataSizeBeforeClear = 0;
  bool allZeroBeforeClear = false;

 private:
  const Workbench& wb_;
};

TEST_F(BufferClearTest, EightBitCompositeStartsAsZeroBytesAndTheClearWrites128Everywhere) {
  CompositeSnapshotObserver snapshot(wb);
  wb.observer = &snapshot;
  fillBothBuffers();

  changeOutputFormat(wb, OutputFormat{1, 1, 44100});  // 8 bits

  // The new block is zero bytes with the Single header's data size, which is the full
  // capacity of a freshly allocated Single buffer.
  EXPECT_EQ(snapshot.dataSizeBeforeClear, kCapacity8Mono44k);
  EXPECT_TRUE(snapshot.allZeroBeforeClear);

  const AudioBuffer& composite = wb.compositeBuffer;
  ASSERT_EQ(composite.capacity(), kCapacity8Mono44k);
  EXPECT_EQ(composite.dataSize(), 0u);
  EXPECT_TRUE(std::all_of(composite.samples(), composite.samples() + composite.capacity(),
                          [](std::uint8_t b) { return b == 128; }));

  // The Scratch block is allocated the same way but never cleared.
  EXPECT_EQ(wb.scratchBuffer.dataSize(), kCapacity8Mono44k);
  EXPECT_EQ(wb.scratchBuffer.samples()[0], 0);
}

}  // namespace
}  // namespace wobble
