/*
 * Tests the buffer operations that combine the Single into the Composite: Add, Append, Mult,
 * Mirror, +3dB and -3dB. Each test builds a tone in the Single from the panel, applies operations,
 * and checks the Composite's bytes, its has-data look, the full bit in fullFlags, and which look
 * and draw events `rec` logs. The 16-bit mono start format keeps the byte counts simple: 2 bytes
 * per frame, 88200 bytes per second, and 1764000 bytes of capacity for 20 s.
 */
#include "workbench/operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/started_workbench.h"
#include "support/tone_analysis.h"
#include "workbench/buffer_clear.h"
#include "workbench/build_chord.h"
#include "workbench/build_waveform.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

using Events = std::vector<std::string>;

// 1 s of 16-bit mono at 44100/s, and the 20 s capacity.
constexpr std::uint32_t kOneSecond16Mono = 88200;
// 20 s * 44100 frames/s * 2 bytes.
constexpr std::uint32_t kCapacity16Mono44k = 1764000;

class OperationsTest : public test::StartedWorkbench<> {
 protected:
  // Only the bytes up to dataSize are copied, so two buffers compare equal when their written data
  // matches, whatever their capacity.
  std::vector<std::uint8_t> bytes(const AudioBuffer& b) { return {b.samples(), b.samples() + b.dataSize()}; }
};

struct FillCase {
  const char* name;
  BufferOperation operation;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillEmptyCompositeTest : public OperationsTest, public ::testing::WithParamInterface<FillCase> {};

// On an empty Composite, Add and Append both copy the Single byte for byte and set the Composite's
// has-data look before drawing it.
TEST_P(FillEmptyCompositeTest, CopiesTheSingleAndGivesTheCompositeItsHasDataLook) {
  buildWaveformFromPanel(wb);
  rec.clear();

  applyOperation(wb, GetParam().operation);

  const Events expected = {"look composite data", "draw composite"};
  EXPECT_EQ(rec.events, expected);
  EXPECT_TRUE(wb.compositeHasData);
  EXPECT_EQ(bytes(wb.compositeBuffer), bytes(wb.singleBuffer));
}

TEST_P(FillEmptyCompositeTest, AnEmptySingleChangesNothingAndRedrawsNothing) {
  // The Composite already has data, so only the early return keeps it from a redraw.
  buildWaveformFromPanel(wb);
  applyOperation(wb, BufferOperation::Append);
  // The Single is emptied after the Composite has data, so the operation that follows has nothing
  // to combine.
  clearSingleBuffer(wb);
  const std::vector<std::uint8_t> before = bytes(wb.compositeBuffer);
  rec.clear();

  applyOperation(wb, GetParam().operation);

  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(bytes(wb.compositeBuffer), before);
}

INSTANTIATE_TEST_SUITE_P(AddAndAppend, FillEmptyCompositeTest,
                         ::testing::Values(FillCase{"Add", BufferOperation::Add},
                                           FillCase{"Append", BufferOperation::Append}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RedrawCase {
  const char* name;
  BufferOperation operation;
  bool compositeHadData;
  Events expected;
};

void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }

class CompositeRedrawTest : public OperationsTest, public ::testing::WithParamInterface<RedrawCase> {};

// Each case starts from a one-second Single. The Composite is given data first only when
// compositeHadData is set.
TEST_P(CompositeRedrawTest, RedrawsOnlyWhenThePlayButtonHasData) {
  const RedrawCase& c = GetParam();
  buildWaveformFromPanel(wb);
  if (c.compositeHadData) applyOperation(wb, BufferOperation::Append);
  rec.clear();

  applyOperation(wb, c.operation);

  EXPECT_EQ(rec.events, c.expected);
  // Only Add and Append turn the look on, and no operation turns it off.
  EXPECT_EQ(wb.compositeHasData,
            c.compositeHadData || c.operation == BufferOperation::Add || c.operation == BufferOperation::Append);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CompositeRedrawTest,
    ::testing::Values(
        // Only adding operations give the has-data look, every time they run.
        RedrawCase{"AddOntoData", BufferOperation::Add, true, {"look composite data", "draw composite"}},
        RedrawCase{"AppendOntoData", BufferOperation::Append, true, {"look composite data", "draw composite"}},
        RedrawCase{"MultOntoData", BufferOperation::Mult, true, {"draw composite"}},
        RedrawCase{"MirrorOfData", BufferOperation::Mirror, true, {"draw composite"}},
        RedrawCase{"Plus3dBOfData", BufferOperation::Plus3dB, true, {"draw composite"}},
        RedrawCase{"Minus3dBOfData", BufferOperation::Minus3dB, true, {"draw composite"}},
        // Mult grows an empty Composite to the Single's length, but its view stays empty.
        RedrawCase{"MultOntoEmpty", BufferOperation::Mult, false, {}},
        RedrawCase{"MirrorOfEmpty", BufferOperation::Mirror, false, {}},
        RedrawCase{"Plus3dBOfEmpty", BufferOperation::Plus3dB, false, {}},
        RedrawCase{"Minus3dBOfEmpty", BufferOperation::Minus3dB, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// While the Composite is empty, building a chord draws nothing in its view.
TEST_F(OperationsTest, GeneratorsRedrawTheCompositeViewOncePerToneWhenItHasData) {
  buildChord(wb);
  EXPECT_EQ(rec.count("draw composite"), 0);

  applyOperation(wb, BufferOperation::Append);
  rec.clear();
  buildChord(wb);  // the A major triad: two tones mixed, one appended
  // After the Append the Composite has data, so the triad's three tones each redraw it once.
  EXPECT_EQ(rec.count("draw composite"), 3);
  // Only the Composite's own operations give it the has-data look.
  EXPECT_EQ(rec.count("look composite data"), 0);
}

TEST_F(OperationsTest, AppendingOneSecondAtATimeFillsTheCompositeToCapacityLessTwo) {
  buildWaveformFromPanel(wb);
  // 19 appends make 19 * 88200 = 1675800 bytes, still below capacity - 2, so no full bit is set.
  for (int i = 0; i < 19; ++i) applyOperation(wb, BufferOperation::Append);
  ASSERT_EQ(wb.compositeBuffer.dataSize(), 19 * kOneSecond16Mono);
  EXPECT_EQ(wb.fullFlags, 0);

  // The twentieth second would end exactly at the capacity, 2 bytes past the limit.
  applyOperation(wb, BufferOperation::Append);
  // The twentieth append would reach 1764000. It stops one frame short, at 1763998 bytes, and sets
  // the full bit.
  EXPECT_EQ(wb.compositeBuffer.dataSize(), kCapacity16Mono44k - 2);
  EXPECT_EQ(wb.fullFlags, kCompositeFullBit);

  // It was cut, not dropped: the last written frame is the tone's, shifted by 19 s.
  const std::size_t lastFrame = (kCapacity16Mono44k - 2) / 2 - 1;
  EXPECT_EQ(test::sampleAt(wb.compositeBuffer, lastFrame), test::sampleAt(wb.singleBuffer, lastFrame - 19 * 44100));

  // Appending to a full Composite keeps its size and its bit.
  applyOperation(wb, BufferOperation::Append);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), kCapacity16Mono44k - 2);
  EXPECT_EQ(wb.fullFlags, kCompositeFullBit);

  // Clearing the Composite also clears its full bit.
  clearCompositeBuffer(wb);
  EXPECT_EQ(wb.fullFlags, 0);
}

TEST_F(OperationsTest, AddOfOneSecondOntoTwoSecondsSumsTheFirstSecondOnly) {
  wb.panel.durationLabel = "2.0";
  buildWaveformFromPanel(wb);
  applyOperation(wb, BufferOperation::Append);
  ASSERT_EQ(wb.compositeBuffer.dataSize(), 2 * kOneSecond16Mono);
  // A copy of the buffer, taken so each sample can be compared after the Add.
  const AudioBuffer compositeBefore = wb.compositeBuffer;

  wb.panel.durationLabel = "1.0";
  wb.panel.frequencyText = "660";
  // The 20 % tone peaks at about 6553 and the 90 % tone at about 29490. Their sum can reach about
  // 36043, which is above 32767, so the sum clips.
  wb.panel.amplitudeLabel = "90";  // so that the sum clips in places
  buildWaveformFromPanel(wb);
  applyOperation(wb, BufferOperation::Add);

  // Add keeps the longer Composite's length rather than taking the Single's one second.
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 2 * kOneSecond16Mono);
  bool clipped = false;
  for (std::size_t i = 0; i < 44100; ++i) {
    const int sum = test::sampleAt(compositeBefore, i) + test::sampleAt(wb.singleBuffer, i);
    const int expected = std::clamp(sum, -32768, 32767);
    clipped = clipped || expected != sum;
    ASSERT_EQ(test::sampleAt(wb.compositeBuffer, i), expected) << i;
  }
  EXPECT_TRUE(clipped);
  // The second second, where the Single has no samples, must be unchanged.
  for (std::size_t i = 44100; i < 88200; ++i) {
    ASSERT_EQ(test::sampleAt(wb.compositeBuffer, i), test::sampleAt(compositeBefore, i)) << i;
  }
}

// operationWord returns the caption strings, including the signed dB captions.
TEST(OperationWord, IsTheButtonCaption) {
  EXPECT_STREQ(operationWord(BufferOperation::Add), "Add");
  EXPECT_STREQ(operationWord(BufferOperation::Append), "Append");
  EXPECT_STREQ(operationWord(BufferOperation::Mult), "Mult");
  EXPECT_STREQ(operationWord(BufferOperation::Mirror), "Mirror");
  EXPECT_STREQ(operationWord(BufferOperation::Plus3dB), "+3dB");
  EXPECT_STREQ(operationWord(BufferOperation::Minus3dB), "-3dB");
}

}  // namespace
}  // namespace wobble
