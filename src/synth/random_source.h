#pragma once
// The one process-wide pseudo-random generator used by the noise styles.

#include <cstdint>

namespace wobble {

// The largest value drawNoiseInteger returns: 2^31 - 3.
inline constexpr std::uint32_t kNoiseIntegerMax = 2147483645u;

// A uniform integer in 0..kNoiseIntegerMax. On first use the generator is seeded from the
// clock unless seedNoiseGenerator ran before.
std::uint32_t drawNoiseInteger();

// Seeds the generator, for reproducible noise (tests, rendering with a fixed seed).
void seedNoiseGenerator(std::uint32_t seed);

}  // namespace wobble
