#include "audio/pcm16.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace wobble {
namespace {

struct SampleCase {
  std::int16_t value;
  std::uint8_t low, high;  // as a WAV file holds it: low byte first
};

constexpr std::array<SampleCase, 7> kSamples{{
    {0, 0x00, 0x00},
    {1, 0x01, 0x00},
    {-1, 0xFF, 0xFF},
    {0x1234, 0x34, 0x12},
    {-0x1234, 0xCC, 0xED},
    {32767, 0xFF, 0x7F},
    {-32768, 0x00, 0x80},
}};

// At an odd address, as the second byte of an 8-bit-aligned block can be.
TEST(Pcm16, StoresAndLoadsLittleEndianAtAnyAddress) {
  for (const SampleCase& c : kSamples) {
    std::array<std::uint8_t, 4> bytes{0xAA, 0xAA, 0xAA, 0xAA};
    storePcm16(bytes.data() + 1, c.value);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0xAA, c.low, c.high, 0xAA})) << c.value;
    EXPECT_EQ(loadPcm16(bytes.data() + 1), c.value);
  }
}

TEST(Pcm16, StoresOnlyTheLow16Bits) {
  std::array<std::uint8_t, 2> bytes{};
  storePcm16(bytes.data(), 0x12345);
  EXPECT_EQ(loadPcm16(bytes.data()), 0x2345);
}

TEST(Pcm16, AStereoFrameHoldsTheSampleInBothChannelsLeftFirst) {
  for (const SampleCase& c : kSamples) {
    std::array<std::uint8_t, 6> bytes{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    storePcm16StereoFrame(bytes.data() + 1, c.value);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0xAA, c.low, c.high, c.low, c.high, 0xAA})) << c.value;
  }
}

}  // namespace
}  // namespace wobble
