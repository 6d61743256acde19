// The noise generator against the standard library's minimal standard generator, which it
// replaces: the same integers for the same seed.

#include "synth/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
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

// A user's seeds are mixed before they seed the generator: seeds that the generator itself
// folds onto one state (0, 2^31 - 1, 2^32 - 2 all reduce to state 1), neighbours, and
// seeds beyond 32 bits all give different noise, and each seed gives the same noise again.
TEST(NoiseGenerator, EveryUserSeedGivesItsOwnNoise) {
  constexpr std::uint64_t k31 = 2147483648u;  // 2^31
  constexpr std::uint64_t k32 = 4294967296u;  // 2^32
  const std::uint64_t seeds[] = {0,       1,       2,       7,   k31 - 2, k31 - 1, k31,
                                 k31 + 1, k32 - 2, k32 - 1, k32, k32 + 1, 2 * k32, 999999999999999999u};
  std::map<std::array<std::uint32_t, 4>, std::uint64_t> seen;
  for (const std::uint64_t seed : seeds) {
    NoiseGenerator noise = NoiseGenerator::seededByUser(seed);
    NoiseGenerator again = NoiseGenerator::seededByUser(seed);
    std::array<std::uint32_t, 4> draws{};
    for (std::uint32_t& draw : draws) {
      draw = noise.next();
      ASSERT_EQ(again.next(), draw) << "seed " << seed;
    }
    const auto [where, fresh] = seen.emplace(draws, seed);
    EXPECT_TRUE(fresh) << "seeds " << seed << " and " << where->second << " give the same noise";
  }
}

}  // namespace
}  // namespace wobble
