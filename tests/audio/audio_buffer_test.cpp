#include "audio/audio_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "core/little_endian.h"

namespace wobble {
namespace {

std::string chunkId(const AudioBuffer& b, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(b.block()) + offset, 4);
}

struct HeaderCase {
  const char* name;
  int channels, bytesPerSample, rate;
  std::uint32_t capacity, byteRate;
  std::uint16_t blockAlign;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class AllocateSingleBuffer : public testing::TestWithParam<HeaderCase> {};

TEST_P(AllocateSingleBuffer, WritesEveryHeaderFieldAtItsOffset) {
  const HeaderCase& c = GetParam();
  const AudioBuffer b = allocateSingleBuffer(20.0f, c.channels, c.bytesPerSample, c.rate);
  const std::uint8_t* h = b.block();
  EXPECT_EQ(chunkId(b, 0), "RIFF");
  EXPECT_EQ(readLe32(h + 4), c.capacity + 36);
  EXPECT_EQ(chunkId(b, 8), "WAVE");
  EXPECT_EQ(chunkId(b, 12), "fmt ");
  EXPECT_EQ(readLe32(h + 16), 16u);
  EXPECT_EQ(readLe16(h + 20), 1u);
  EXPECT_EQ(readLe16(h + 22), c.channels);
  EXPECT_EQ(readLe32(h + 24), static_cast<std::uint32_t>(c.rate));
  EXPECT_EQ(readLe32(h + 28), c.byteRate);
  EXPECT_EQ(readLe16(h + 32), c.blockAlign);
  EXPECT_EQ(readLe16(h + 34), c.bytesPerSample * 8);
  EXPECT_EQ(chunkId(b, 36), "data");
  EXPECT_EQ(readLe32(h + 40), c.capacity);  // a new buffer states itself full of silence
  EXPECT_EQ(b.blockSize(), c.capacity + 44);
  EXPECT_EQ(b.capacity(), c.capacity);
}

INSTANTIATE_TEST_SUITE_P(Formats, AllocateSingleBuffer,
                         testing::Values(HeaderCase{"StartUpMono16At44100", 1, 2, 44100, 1764000, 88200, 2},
                                         HeaderCase{"Stereo16At48000", 2, 2, 48000, 3840000, 192000, 4},
                                         HeaderCase{"Mono8At5513", 1, 1, 5513, 110260, 5513, 1},
                                         HeaderCase{"Stereo8At11025", 2, 1, 11025, 441000, 22050, 2},
                                         HeaderCase{"Mono16At22050", 1, 2, 22050, 882000, 44100, 2}),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(AllocateSingleBufferSilence, EightBitSamplesAre128AndSixteenBitAreZero) {
  const AudioBuffer eight = allocateSingleBuffer(20.0f, 1, 1, 5513);
  EXPECT_TRUE(std::all_of(eight.samples(), eight.samples() + 110260, [](std::uint8_t v) { return v == 0x80; }));
  const AudioBuffer sixteen = allocateSingleBuffer(20.0f, 2, 2, 11025);
  EXPECT_TRUE(std::all_of(sixteen.samples(), sixteen.samples() + 882000, [](std::uint8_t v) { return v == 0; }));
}

TEST(AllocateSingleBufferPad, AnOddCapacityGetsAPadByteAndAnEvenRiffSize) {
  // 0.0002 s at 5513/s is 1.1026 frames, rounded to 1: one 8-bit mono byte of room.
  const AudioBuffer b = allocateSingleBuffer(0.0002f, 1, 1, 5513);
  EXPECT_EQ(b.riffSize(), 38u);   // 36 + 1, made even
  EXPECT_EQ(b.blockSize(), 46u);  // header, one sample, one pad byte
  EXPECT_EQ(b.capacity(), 2u);    // the room as RIFF size - 36 states it
}

TEST(AllocateSingleBufferFrames, RoundsTheFrameCountHalvesToEven) {
  // 5513 * 0.5 = 2756.5 frames, rounded to the even 2756.
  EXPECT_EQ(allocateSingleBuffer(0.5f, 1, 2, 5513).capacity(), 2u * 2756u);
  // 11025 * 0.1f is a hair above 1102.5 (0.1f is slightly above 0.1), so it rounds up.
  EXPECT_EQ(allocateSingleBuffer(0.1f, 1, 2, 11025).capacity(), 2u * 1103u);
}

TEST(AllocateCompositeBuffer, CopiesTheSingleHeaderOverZeroBytes) {
  AudioBuffer single = allocateSingleBuffer(20.0f, 1, 1, 22050);
  single.setDataSize(1234);
  for (const AudioBuffer& b : {allocateCompositeBuffer(single), allocateScratchBuffer(single)}) {
    ASSERT_EQ(b.blockSize(), single.blockSize());
    EXPECT_EQ(std::memcmp(b.block(), single.block(), AudioBuffer::kHeaderSize), 0);
    EXPECT_EQ(b.dataSize(), 1234u);
    // Zero bytes: silence only for 16-bit samples; the Composite clear writes the 128s.
    EXPECT_TRUE(std::all_of(b.samples(), b.samples() + b.capacity(), [](std::uint8_t v) { return v == 0; }));
  }
}

TEST(AudioBufferDataSize, IsLimitedToTheCapacity) {
  AudioBuffer b = allocateSingleBuffer(20.0f, 1, 2, 44100);
  b.setDataSize(10);
  EXPECT_EQ(b.dataSize(), 10u);
  b.setDataSize(4000000);
  EXPECT_EQ(b.dataSize(), 1764000u);
}

TEST(AudioBufferAbsent, ReadsAsEmptyAndIgnoresWrites) {
  AudioBuffer absent;
  EXPECT_TRUE(absent.isAbsent());
  EXPECT_EQ(absent.capacity(), 0u);
  EXPECT_EQ(absent.dataSize(), 0u);
  absent.setDataSize(5);
  silenceSamples(absent, 1, 0, 100);
  EXPECT_EQ(absent.dataSize(), 0u);
}

TEST(SilenceSamples, SilencesOnlyTheRangeAndStaysInsideTheBlock) {
  AudioBuffer b = allocateSingleBuffer(0.001f, 1, 1, 11025);  // 11 bytes of room
  std::memset(b.samples(), 7, b.capacity());
  silenceSamples(b, 1, 2, 3);
  EXPECT_EQ(b.samples()[1], 7);
  EXPECT_EQ(b.samples()[2], 128);
  EXPECT_EQ(b.samples()[4], 128);
  EXPECT_EQ(b.samples()[5], 7);
  silenceSamples(b, 2, 8, 1000);  // cut at the end of the block
  EXPECT_EQ(b.samples()[7], 7);
  EXPECT_EQ(b.samples()[8], 0);
}

// Untouched room is never silenced again (its pages stay untouched), but whatever was
// written is: through samples(), by a data size, or past it by a noted write.
TEST(SilenceSamples, SkipsOnlyWhatWasNeverWritten) {
  AudioBuffer b = allocateSingleBuffer(0.01f, 1, 2, 11025);  // 110 frames, 220 bytes
  EXPECT_EQ(b.silentFrom(), 0u);                             // a new 16-bit block is zero pages: silence
  silenceSamples(b, 2, 0, b.capacity());
  EXPECT_EQ(b.silentFrom(), 0u);

  b.setDataSize(40);
  std::memset(b.samples(), 9, 40);
  b.noteWritten(100);  // as an operation that writes past the data size says
  std::memset(b.samples() + 40, 9, 60);
  EXPECT_EQ(b.silentFrom(), 100u);
  silenceSamples(b, 2, 20, b.capacity());
  EXPECT_EQ(b.silentFrom(), 20u);
  EXPECT_EQ(b.samples()[19], 9);
  EXPECT_TRUE(std::all_of(b.samples() + 20, b.samples() + b.capacity(), [](std::uint8_t v) { return v == 0; }));

  // 8-bit: zero bytes are not silence, so a new Composite block is silenced in full.
  const AudioBuffer single8 = allocateSingleBuffer(0.01f, 1, 1, 11025);
  AudioBuffer composite8 = allocateCompositeBuffer(single8);
  EXPECT_GE(composite8.silentFrom(), composite8.capacity());
  silenceSamples(composite8, 1, 0, composite8.capacity());
  EXPECT_TRUE(std::all_of(composite8.samples(), composite8.samples() + composite8.capacity(),
                          [](std::uint8_t v) { return v == 128; }));
}

}  // namespace
}  // namespace wobble
