#include "audio/wav_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace wobble {
namespace {

using HeaderBytes = std::array<std::uint8_t, kWavHeaderSize>;

// 48000/s stereo 16-bit with 8 data bytes (two frames) and no pad byte, typed out byte by
// byte as a WAV file holds it.
constexpr HeaderBytes kStereo16Header = {
    'R',  'I',  'F',  'F',  44, 0, 0, 0,  // RIFF, 36 + 8
    'W',  'A',  'V',  'E',                //
    'f',  'm',  't',  ' ',  16, 0, 0, 0,  // fmt, 16 bytes
    1,    0,    2,    0,                  // PCM, 2 channels
    0x80, 0xBB, 0x00, 0x00,               // 48000
    0x00, 0xEE, 0x02, 0x00,               // 192000 bytes a second
    4,    0,    16,   0,                  // 4 bytes a frame, 16 bits
    'd',  'a',  't',  'a',  8,  0, 0, 0,  // data, 8 bytes
};
constexpr WavHeaderFields kStereo16Fields{
    .channels = 2, .sampleRate = 48000, .bitsPerSample = 16, .dataSize = 8, .riffSize = 44};

TEST(WavHeader, WritesTheFieldsAsAWavFileHoldsThem) {
  HeaderBytes written;
  written.fill(0xEE);
  writeWavHeader(written.data(), kStereo16Fields);
  EXPECT_EQ(written, kStereo16Header);
  EXPECT_EQ(readWavHeader(kStereo16Header.data()), kStereo16Fields);
}

TEST(WavHeader, RiffSizeCountsEverythingAfterItsOwnField) {
  EXPECT_EQ(riffSizeFor(0), 36u);
  EXPECT_EQ(riffSizeFor(8), 44u);
  // A 44-byte header and 8 data bytes make a 52-byte file: the RIFF size leaves out 8.
  EXPECT_EQ(riffSizeFor(8) + wav::kRiffChunkHeaderSize, kWavHeaderSize + 8);
}

TEST(WavHeader, EveryFormatTheProgramMakesReadsBack) {
  for (const std::uint16_t channels : {1, 2}) {
    for (const std::uint16_t bits : {8, 16}) {
      for (const std::uint32_t rate : {5513u, 11025u, 22050u, 44100u, 48000u}) {
        // An odd data size in a buffer's even RIFF size, as a buffer with a pad byte has.
        const WavHeaderFields fields{channels, rate, bits, 4001, riffSizeFor(4002)};
        HeaderBytes header{};
        writeWavHeader(header.data(), fields);
        EXPECT_EQ(readWavHeader(header.data()), fields) << channels << " " << bits << " " << rate;
      }
    }
  }
}

struct Corruption {
  const char* name;
  std::size_t offset;
  std::array<std::uint8_t, 4> bytes;
  std::size_t width;
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class WavHeaderCorruption : public testing::TestWithParam<Corruption> {};

TEST_P(WavHeaderCorruption, IsNotReadAsAHeader) {
  const Corruption& c = GetParam();
  HeaderBytes header = kStereo16Header;
  std::memcpy(header.data() + c.offset, c.bytes.data(), c.width);
  ASSERT_NE(header, kStereo16Header);
  EXPECT_EQ(readWavHeader(header.data()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WavHeaderCorruption,
    testing::Values(Corruption{"RifxId", 0, {'R', 'I', 'F', 'X'}, 4},
                    Corruption{"RiffSizeBelowTheHeader", 4, {35, 0, 0, 0}, 4},
                    Corruption{"DataBeyondTheRiffChunk", 40, {9, 0, 0, 0}, 4},
                    Corruption{"DataSizeThatWouldWrap", 40, {0xFC, 0xFF, 0xFF, 0xFF}, 4},
                    Corruption{"WaveId", 8, {'W', 'A', 'V', 'F'}, 4}, Corruption{"FmtId", 12, {'f', 'm', 't', 0}, 4},
                    Corruption{"ExtendedFmtSize", 16, {18, 0, 0, 0}, 4}, Corruption{"FloatFormatTag", 20, {3, 0}, 2},
                    Corruption{"NoChannels", 22, {0, 0}, 2}, Corruption{"ThreeChannels", 22, {3, 0}, 2},
                    Corruption{"NoSampleRate", 24, {0, 0, 0, 0}, 4},
                    Corruption{"ByteRateOffByOne", 28, {0x01, 0xEE, 0x02, 0x00}, 4},
                    Corruption{"BlockAlignOfMono", 32, {2, 0}, 2}, Corruption{"TwelveBits", 34, {12, 0}, 2},
                    Corruption{"TwentyFourBits", 34, {24, 0}, 2},
                    Corruption{"DataIdInCapitals", 36, {'D', 'A', 'T', 'A'}, 4}),
    [](const testing::TestParamInfo<Corruption>& info) { return info.param.name; });

}  // namespace
}  // namespace wobble
