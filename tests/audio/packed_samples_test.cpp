// The packing of sample bytes the undo history keeps: every byte comes back, whatever the
// bytes, the layout and the length, and the packed bytes never outgrow their bound.

#include "audio/packed_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace wobble {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 16-bit little-endian samples from a function of the sample's index.
Bytes pcm16(std::size_t count, const std::function<int(std::size_t)>& sample) {
  Bytes bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto bits = static_cast<std::uint16_t>(sample(i));
    bytes[2 * i] = static_cast<std::uint8_t>(bits & 0xff);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
  }
  return bytes;
}

Bytes randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
  return bytes;
}

struct Content {
  const char* name;
  Bytes bytes;
};

std::vector<Content> contents() {
  const std::size_t n = 3 * 1024 * 2 + 17;  // samples: several blocks, a part block, and more
  return {
      {"empty", {}},
      {"one byte", {0x7f}},
      {"silence", Bytes(n * 2, 0)},
      {"8-bit silence", Bytes(n, 0x80)},
      {"tone", pcm16(n, [](std::size_t i) { return static_cast<int>(std::lround(20000 * std::sin(0.0576 * i))); })},
      // The largest errors every predictor can meet: full-scale jumps every sample.
      {"extremes", pcm16(n, [](std::size_t i) { return i % 2 == 0 ? -32768 : 32767; })},
      {"extremes in pairs", pcm16(n, [](std::size_t i) { return i % 4 < 2 ? -32768 : 32767; })},
      {"a step", pcm16(n, [](std::size_t i) { return i < 5000 ? 0 : -32768; })},
      {"noise", randomBytes(n * 2, 1)},
      {"noise, odd length", randomBytes(n * 2 + 3, 2)},
      {"clipped", pcm16(n, [](std::size_t i) { return std::sin(0.01 * i) > 0 ? 32767 : -32768; })},
  };
}

struct Layout {
  int channels;
  int bytesPerSample;
};

TEST(PackedSamplesTest, EveryByteComesBackWithinTheBound) {
  // The program's four layouts, and nonsense a damaged header could give, read as bytes.
  const std::vector<Layout> layouts = {{1, 2}, {2, 2}, {1, 1}, {2, 1}, {0, 2}, {3, 2}, {2, 3}, {99, 1}};
  for (const Content& content : contents()) {
    for (const Layout& layout : layouts) {
      const std::string what = std::string(content.name) + ", " + std::to_string(layout.channels) + " channels of " +
                               std::to_string(layout.bytesPerSample) + " bytes";
      const std::size_t bound = packedSamplesBound(content.bytes.size(), layout.channels, layout.bytesPerSample);
      // Room past the bound, marked, shows a write beyond it.
      Bytes packed(bound + 64, 0xa5);
      const std::size_t used = packSamples(content.bytes, layout.channels, layout.bytesPerSample, packed.data());
      EXPECT_LE(used, bound) << what;
      EXPECT_EQ(Bytes(packed.begin() + static_cast<std::ptrdiff_t>(bound), packed.end()), Bytes(64, 0xa5)) << what;
      Bytes unpacked(content.bytes.size(), 0x5a);
      unpackSamples({packed.data(), used}, layout.channels, layout.bytesPerSample, unpacked);
      EXPECT_EQ(unpacked, content.bytes) << what;
    }
  }
}

// A tone packs into far fewer bytes than it has, silence into almost none: what the undo
// history relies on to keep many steps of a long sound.
TEST(PackedSamplesTest, ATonePacksSmallerAndSilenceToAlmostNothing) {
  const std::size_t frames = 48000;
  const Bytes tone = pcm16(
      frames * 2, [](std::size_t i) { return static_cast<int>(std::lround(16000 * std::sin(0.0576 * (i / 2)))); });
  Bytes packed(packedSamplesBound(tone.size(), 2, 2));
  EXPECT_LT(packSamples(tone, 2, 2, packed.data()), tone.size() * 6 / 10);
  // A tone driven into clipping by +3dB after +3dB: long flat runs and steep corners.
  const Bytes clipped = pcm16(
      frames * 2, [](std::size_t i) { return std::sin(0.0576 * static_cast<double>(i / 2)) > 0 ? 32767 : -32768; });
  EXPECT_LT(packSamples(clipped, 2, 2, packed.data()), clipped.size() / 4);
  const Bytes silence(frames * 4, 0);
  EXPECT_LT(packSamples(silence, 2, 2, packed.data()), silence.size() / 100);
}

}  // namespace
}  // namespace wobble
