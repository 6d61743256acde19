// The noise generator against the standard library's minimal standard generator, which it
// replaces: the same integers for the same seed.

#include "synth/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace wobble {
namespace {

TEST(NoiseGenerator, DrawsTheMinimalStandardSequence) {
  // 0 and the modulus itself are the seeds the standard generator maps to 1; the largest
  // seed reduces modulo 2^31 - 1.
  for (const std::uint32_t seed : {0u, 1u, 7u, 20240611u, 2147483646u, 2147483647u, 4294967295u}) {
    std::minstd_rand reference(seed);
    NoiseGenerator noise(seed);
    for (int i = 0; i < 100000; ++i) {
      ASSERT_EQ(noise.next(), reference() - 1) << "seed " << seed << " draw " << i;
    }
  }
}

}  // namespace
}  // namespace wobble
