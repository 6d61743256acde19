#include "synth/combine_buffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/pcm16.h"
#include "core/output_format.h"

namespace wobble {
namespace {

// Samples are given raw, as stored: 8-bit as the unsigned byte (128 silence), 16-bit as
// the signed value (0 silence). Stereo lists are interleaved left, right.

void writeRaw(AudioBuffer& buffer, int bytesPerSample, std::size_t index, int value) {
  std::uint8_t* p = buffer.samples() + index * static_cast<std::size_t>(bytesPerSample);
  if (bytesPerSample == 1) {
    p[0] = static_cast<std::uint8_t>(value);
  } else {
    storePcm16(p, value);
  }
  // Written past the data size, as earlier operations can leave it.
  buffer.noteWritten((index + 1) * static_cast<std::size_t>(bytesPerSample));
}

int readRaw(const AudioBuffer& buffer, int bytesPerSample, std::size_t index) {
  const std::uint8_t* p = buffer.samples() + index * static_cast<std::size_t>(bytesPerSample);
  if (bytesPerSample == 1) return p[0];
  return loadPcm16(p);
}

// A Single buffer of the format, emptied, every sample silent.
AudioBuffer makeSource(const OutputFormat& format) {
  AudioBuffer buffer = allocateSingleBuffer(20.0f, format.channels, format.bytesPerSample, format.sampleRate);
  buffer.setDataSize(0);
  return buffer;
}

// A Composite buffer as the program makes one: a copy of the Single header over zero
// bytes, then silenced and emptied as the clear does.
AudioBuffer makeDestination(const OutputFormat& format) {
  const AudioBuffer single = makeSource(format);
  AudioBuffer buffer = allocateCompositeBuffer(single);
  silenceSamples(buffer, format.bytesPerSample, 0, buffer.capacity());
  buffer.setDataSize(0);
  return buffer;
}

void setData(AudioBuffer& buffer, const OutputFormat& format, const std::vector<int>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) writeRaw(buffer, format.bytesPerSample, i, samples[i]);
  buffer.setDataSize(static_cast<std::uint32_t>(samples.size() * format.bytesPerSample));
}

std::vector<std::uint8_t> blockCopy(const AudioBuffer& buffer) {
  return {buffer.block(), buffer.block() + buffer.blockSize()};
}

const OutputFormat kMono8{1, 1, 5513};
const OutputFormat kStereo8{2, 1, 5513};
const OutputFormat kMono16{1, 2, 5513};
const OutputFormat kStereo16{2, 2, 5513};

// ---------------------------------------------------------------------------------------
// One operation on a few samples. The source always carries one more frame of junk after
// its data, so reading past the source's data size shows.

struct CombineCase {
  const char* name;
  OutputFormat format;
  BufferOperation operation;
  std::vector<int> destination;       // the destination's data
  std::vector<int> destinationAfter;  // what lies after it (silence where not given)
  std::vector<int> source;            // the source's data
  std::vector<int> expected;          // the destination from its first sample
  std::size_t expectedDataSamples;
};

void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const CombineCase kCases[] = {
    // Sums clamp at both ends.
    {"Add16Clamps", kMono16, BufferOperation::Add, {30000, -30000, 100}, {},
     {10000, -10000, -50}, {32767, -32768, 50}, 3},
    // 250 + 200 - 128 = 322 -> 255; 5 + 60 - 128 = -63 -> 0.
    {"Add8Clamps", kMono8, BufferOperation::Add, {250, 5, 130}, {}, {200, 60, 128},
     {255, 0, 130}, 3},
    // Only the source's frames are summed; the longer destination keeps its size.
    {"AddShorterSourceStereo8", kStereo8, BufferOperation::Add, {130, 140, 150, 160, 170, 180},
     {}, {129, 127}, {131, 139, 150, 160, 170, 180}, 6},
    {"AddOntoEmptyCopiesStereo16", kStereo16, BufferOperation::Add, {}, {},
     {10, -20, 30, -40}, {10, -20, 30, -40}, 4},
    {"AddLongerSourceGrows16", kMono16, BufferOperation::Add, {100}, {}, {5, 6, 7},
     {105, 6, 7}, 3},
    // 16384 * 16384 >> 12 = 65536 -> 32767. -1 * 1 >> 12 is -1: the shift rounds down,
    // where a division would give 0.
    {"Mult16ClampsAndShiftsArithmetically", kMono16, BufferOperation::Mult,
     {16384, -16384, 1000, -1}, {}, {16384, 16384, 4096, 1}, {32767, -32768, 1000, -1}, 4},
    // (64 * 64 >> 4) + 128 = 384 -> 255; (-64 * 64 >> 4) + 128 = -128 -> 0;
    // (-1 * 1 >> 4) + 128 = 127.
    {"Mult8ClampsAndShiftsArithmetically", kMono8, BufferOperation::Mult, {192, 64, 127}, {},
     {192, 192, 129}, {255, 0, 127}, 3},
    // Inside the range, so the scale shows: (20 * 24 >> 4) + 128 = 158 and
    // (-20 * 24 >> 4) + 128 = 98, where a shift of 3 gives 188 and 68, of 5 143 and 113,
    // of 7 131 and 124.
    {"Mult8UnclippedShiftsByFour", kMono8, BufferOperation::Mult, {148, 108}, {},
     {152, 152}, {158, 98}, 2},
    {"MultShorterSourceLeavesTheRestStereo16", kStereo16, BufferOperation::Mult,
     {4096, 8192, 300, -300}, {}, {8192, -8192}, {8192, -16384, 300, -300}, 4},
    // The destination grows to the source's size; silence times anything stays silence.
    {"MultLongerSourceGrowsSilently8", kMono8, BufferOperation::Mult, {192}, {},
     {192, 200, 50}, {255, 128, 128}, 3},
    {"MultLongerSourceGrowsSilently16", kMono16, BufferOperation::Mult, {4096}, {},
     {8192, 8192, 8192}, {8192, 0, 0}, 3},
    {"MultEmptySourceChangesNothing", kMono16, BufferOperation::Mult, {1000, 2000}, {}, {},
     {1000, 2000}, 2},
    // +3dB on the signed sample: 100 * 1.4142136 + 128 = 269.4 -> 255; -100 -> -13.4 -> 0;
    // 10 -> 142.14 -> 142; 2 -> 130.83 -> 131. The source is not read; what lies after the
    // data is not touched.
    {"Plus3dB8", kMono8, BufferOperation::Plus3dB, {228, 28, 138, 128, 130}, {200},
     {250, 250, 250, 250}, {255, 0, 142, 128, 131, 200}, 5},
    // 1414.21 -> 1414; -42426.4 -> -32768; 35355.3 -> 32767; 9.90 -> 10. With the factor
    // written to seven decimals -23168 gives -32764.50068 -> -32765 (with sqrt 2 in full,
    // -32764.49998 -> -32764).
    {"Plus3dB16", kStereo16, BufferOperation::Plus3dB, {1000, -30000, 25000, 0, 7, -23168},
     {1234, 1234}, {5, 5}, {1414, -32768, 32767, 0, 10, -32765, 1234, 1234}, 6},
    // 707.1 -> 707; -32768 * 0.7071068 = -23170.48 -> -23170; 2.12 -> 2; -0.71 -> -1;
    // -31491 * 0.7071068 = -22267.50024 -> -22268 (1 / sqrt 2 in full would give -22267).
    {"Minus3dB16", kMono16, BufferOperation::Minus3dB, {1000, -32768, 3, -1, -31491}, {-7}, {},
     {707, -23170, 2, -1, -22268, -7}, 5},
    // 100 -> 198.71 -> 199; -128 -> 37.49 -> 37; 127 -> 217.80 -> 218; 1 -> 128.71 -> 129.
    {"Minus3dB8", kStereo8, BufferOperation::Minus3dB, {228, 0, 255, 129}, {}, {},
     {199, 37, 218, 129}, 4},
    // Reflected about the silent frame just past the data, which inverts to 127 (255 - 128);
    // the old first frame is not copied.
    {"MirrorMono8", kMono8, BufferOperation::Mirror, {100, 110, 120, 130}, {}, {1, 2, 3},
     {100, 110, 120, 130, 127, 125, 135, 145}, 8},
    // Frames (1,2) (3,4) (-32768,5): then the silent frame, the inverted frame 2 with
    // -(-32768) clamped to 32767, the inverted frame 1.
    {"MirrorStereo16", kStereo16, BufferOperation::Mirror, {1, 2, 3, 4, -32768, 5}, {}, {},
     {1, 2, 3, 4, -32768, 5, 0, 0, 32767, -5, -3, -4}, 12},
    {"AppendMono16", kMono16, BufferOperation::Append, {100, 200}, {}, {1, -2, 3},
     {100, 200, 1, -2, 3}, 5},
    {"AppendStereo8", kStereo8, BufferOperation::Append, {10, 20}, {}, {30, 40, 50, 60},
     {10, 20, 30, 40, 50, 60}, 6},
    // After a MixAtEnd the frames past the data hold sound: Append sums onto them.
    {"AppendSumsOntoWhatLiesAfter16", kMono16, BufferOperation::Append, {100}, {30000, -5},
     {10000, 7}, {100, 32767, 2}, 3},
    // Only the left sample of the frame after the data holds sound: that whole frame is
    // summed, the frames after it are copied.
    {"AppendSumsOntoHalfAFrameAfterStereo16", kStereo16, BufferOperation::Append, {100, 200},
     {30000}, {10000, 7, 1, 2}, {100, 200, 32767, 7, 1, 2}, 6},
    {"AppendSumsOntoWhatLiesAfter8", kMono8, BufferOperation::Append, {}, {250}, {200}, {255}, 1},
    {"MixAtEndKeepsTheDataSize", kMono16, BufferOperation::MixAtEnd, {100, 200}, {}, {1, -2, 3},
     {100, 200, 1, -2, 3}, 2},
};
// clang-format on

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineTest, GivesTheWorkedSamples) {
  const CombineCase& c = GetParam();
  const int b = c.format.bytesPerSample;
  AudioBuffer source = makeSource(c.format);
  AudioBuffer destination = makeDestination(c.format);

  setData(source, c.format, c.source);
  const int junk = b == 1 ? 0x11 : 0x1111;
  for (int k = 0; k < c.format.channels; ++k) writeRaw(source, b, c.source.size() + k, junk);

  setData(destination, c.format, c.destination);
  for (std::size_t i = 0; i < c.destinationAfter.size(); ++i) {
    writeRaw(destination, b, c.destination.size() + i, c.destinationAfter[i]);
  }

  const CombineResult result = combineBuffers(source, destination, c.operation, c.format);
  EXPECT_FALSE(result.skipped);
  EXPECT_FALSE(result.filled);
  EXPECT_EQ(destination.dataSize(), c.expectedDataSamples * b);
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(readRaw(destination, b, i), c.expected[i]) << "sample " << i;
  }
  // Nothing is written past the expected samples.
  const int silence = b == 1 ? 128 : 0;
  for (std::size_t i = c.expected.size(); i < c.expected.size() + 8; ++i) {
    EXPECT_EQ(readRaw(destination, b, i), silence) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, CombineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

struct EmptySourceCase {
  const char* name;
  OutputFormat format;
  BufferOperation operation;
};

void PrintTo(const EmptySourceCase& c, std::ostream* os) { *os << c.name; }

const EmptySourceCase kEmptySources[] = {
    {"AddMono16", kMono16, BufferOperation::Add},
    {"AddStereo8", kStereo8, BufferOperation::Add},
    {"AppendMono16", kMono16, BufferOperation::Append},
    {"AppendStereo8", kStereo8, BufferOperation::Append},
};

class EmptySourceTest : public ::testing::TestWithParam<EmptySourceCase> {};

// The source holds sound past its data size, which must not be read either.
TEST_P(EmptySourceTest, IsSkippedAndChangesNothing) {
  const EmptySourceCase& c = GetParam();
  AudioBuffer source = makeSource(c.format);
  setData(source, c.format, {1, 2, 3, 4});
  source.setDataSize(0);
  AudioBuffer destination = makeDestination(c.format);
  setData(destination, c.format, {20, 40, 60, 80});
  const std::vector<std::uint8_t> before = blockCopy(destination);

  const CombineResult result = combineBuffers(source, destination, c.operation, c.format);
  EXPECT_TRUE(result.skipped);
  EXPECT_FALSE(result.filled);
  EXPECT_TRUE(blockCopy(destination) == before);
}

INSTANTIATE_TEST_SUITE_P(EmptySources, EmptySourceTest, ::testing::ValuesIn(kEmptySources),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// At the end of the room. At 5513/s a 20-second buffer holds 110260 bytes in 8-bit mono
// and 220520 in 16-bit mono or 8-bit stereo; an operation that lengthens the data may take
// it to L = capacity - 2 and no further. Everything outside the bytes it may write (and
// the data size field) must keep its value.

struct LimitCase {
  const char* name;
  OutputFormat format;
  BufferOperation operation;
  std::uint32_t capacity;
  std::uint32_t dataBytes;
  std::uint32_t sourceBytes;
  std::uint32_t expectedDataBytes;
  std::uint32_t writtenBytes;  // from the old data size on
  bool filled;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const LimitCase kLimits[] = {
    {"AppendFitsExactly", kMono16, BufferOperation::Append, 220520, 220514, 4, 220518, 4, false},
    {"AppendIsCutAtTheLimit", kMono16, BufferOperation::Append, 220520, 220514, 10, 220518, 4,
     true},
    {"AppendIsCutAtTheLimitStereo8", kStereo8, BufferOperation::Append, 220520, 220516, 6, 220518,
     2, true},
    {"AppendAtTheLimitWritesNothing", kMono16, BufferOperation::Append, 220520, 220518, 4, 220518,
     0, true},
    {"MixAtEndIsCutAndKeepsTheDataSize", kMono16, BufferOperation::MixAtEnd, 220520, 220514, 10,
     220514, 4, true},
    {"MirrorFitsExactly", kMono8, BufferOperation::Mirror, 110260, 55129, 0, 110258, 55129, false},
    {"MirrorIsCutAtTheLimit", kMono8, BufferOperation::Mirror, 110260, 60000, 0, 110258, 50258,
     true},
    {"MirrorWhenFullChangesNothing", kMono8, BufferOperation::Mirror, 110260, 110258, 0, 110258,
     0, true},
};
// clang-format on

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, StopsAtCapacityMinusTwo) {
  const LimitCase& c = GetParam();
  AudioBuffer destination = makeDestination(c.format);
  ASSERT_EQ(destination.capacity(), c.capacity);
  // Old data: a pattern that avoids silence, so a mirrored or overwritten byte shows.
  for (std::uint32_t i = 0; i < c.dataBytes; ++i) destination.samples()[i] = 1 + i % 97;
  destination.setDataSize(c.dataBytes);
  AudioBuffer source = makeSource(c.format);
  for (std::uint32_t i = 0; i < c.sourceBytes; ++i) source.samples()[i] = 3 + i % 89;
  source.setDataSize(c.sourceBytes);
  const std::vector<std::uint8_t> before = blockCopy(destination);

  const CombineResult result = combineBuffers(source, destination, c.operation, c.format);
  EXPECT_EQ(result.filled, c.filled);
  EXPECT_EQ(destination.dataSize(), c.expectedDataBytes);

  const std::uint8_t* bytes = destination.samples();
  const std::size_t written = AudioBuffer::kHeaderSize + c.dataBytes;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i >= wav::kDataSize.offset && i < AudioBuffer::kHeaderSize) continue;
    if (i >= written && i < written + c.writtenBytes) continue;
    ASSERT_EQ(destination.block()[i], before[i]) << "block byte " << i;
  }
  for (std::uint32_t k = 0; k < c.writtenBytes; ++k) {
    if (c.operation == BufferOperation::Mirror) {
      // 8-bit mono: byte D + k is the inverted byte D - k; byte D was silence.
      const std::uint8_t old = k == 0 ? 128 : before[written - k];
      ASSERT_EQ(bytes[c.dataBytes + k], 255 - old) << "mirrored byte " << k;
    } else {
      // Added onto silence, the source comes through as it is.
      ASSERT_EQ(bytes[c.dataBytes + k], source.samples()[k]) << "appended byte " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

// How the chord builder sums tones: every tone but the last with MixAtEnd, the last with
// Append, all after what the destination held. Only the Append lengthens the data.
TEST(CombineBuffersTest, MixAtEndThenAppendSumsTonesAfterTheData) {
  AudioBuffer destination = makeDestination(kMono16);
  setData(destination, kMono16, {-1, -2});
  AudioBuffer tone = makeSource(kMono16);

  setData(tone, kMono16, {20000, -100, 5});
  combineBuffers(tone, destination, BufferOperation::MixAtEnd, kMono16);
  EXPECT_EQ(destination.dataSize(), 4u);
  setData(tone, kMono16, {20000, 300, -6});
  combineBuffers(tone, destination, BufferOperation::MixAtEnd, kMono16);
  EXPECT_EQ(destination.dataSize(), 4u);
  setData(tone, kMono16, {1, 1, 1});
  const CombineResult result = combineBuffers(tone, destination, BufferOperation::Append, kMono16);
  EXPECT_FALSE(result.filled);
  EXPECT_EQ(destination.dataSize(), 10u);

  // 20000 + 20000 clamps to 32767 at the second tone; + 1 clamps again.
  const std::vector<int> expected = {-1, -2, 32767, 201, 0};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(readRaw(destination, 2, i), expected[i]) << "sample " << i;
  }
}

}  // namespace
}  // namespace wobble
