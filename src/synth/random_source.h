#pragma once
// The one process-wide pseudo-random generator used by the noise styles.

#include <cstdint>

namespace wobble {

// The largest value a draw returns: 2^31 - 3.
inline constexpr std::uint32_t kNoiseIntegerMax = 2147483645u;

// The Lehmer generator x <- 48271 x mod (2^31 - 1), the minimal standard one: it yields
// every integer of 1..2^31 - 2 once per period; minus one that is exactly the range
// 0..kNoiseIntegerMax with no rejection. Small and inline, so a loop drawing from a local
// copy keeps its state in a register.
class NoiseGenerator {
 public:
  void seed(std::uint64_t s) {
    state_ = static_cast<std::uint32_t>(s % kModulus);
    if (state_ == 0) state_ = 1;
    seeded_ = true;
  }
  // Seeds from the clock, unless seeded before.
  void seedFromClockOnFirstUse();

  // A uniform integer in 0..kNoiseIntegerMax.
  std::uint32_t next() {
    // The product is below 2^47; as 2^31 = 1 modulo 2^31 - 1, its high part folds onto
    // its low part, and one subtraction completes the remainder.
    std::uint64_t p = kMultiplier * state_;
    p = (p & kModulus) + (p >> 31);
    if (p >= kModulus) p -= kModulus;
    state_ = static_cast<std::uint32_t>(p);
    return state_ - 1;
  }

 private:
  static constexpr std::uint64_t kModulus = 2147483647u;
  static constexpr std::uint64_t kMultiplier = 48271u;
  std::uint32_t state_ = 1;
  bool seeded_ = false;
};

// The process-wide generator, seeded from the clock on first use unless
// seedNoiseGenerator ran before.
NoiseGenerator& noiseGenerator();

// The next integer of the process-wide generator.
std::uint32_t drawNoiseInteger();

// Seeds the process-wide generator, for reproducible noise (tests, rendering with a
// fixed seed).
void seedNoiseGenerator(std::uint32_t seed);

}  // namespace wobble
