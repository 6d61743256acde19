#pragma once
// The pseudo-random generator of the noise styles. The Workbench owns one and passes it to
// the synthesis, so a seed given to it (tests, `render --seed`, the fuzzer) makes the
// noise repeatable without any process-wide state.

#include <cstdint>

namespace wobble {

// The largest seed a user gives (`render --seed`, a recipe's Seed line, the seed of a
// surprise): any whole number of up to 18 digits, which a long long holds too.
inline constexpr std::uint64_t kLargestUserSeed = 999999999999999999u;

// The largest value a draw returns: 2^31 - 3.
inline constexpr std::uint32_t kNoiseIntegerMax = 2147483645u;

// The Lehmer generator x <- 48271 x mod (2^31 - 1), the minimal standard one: it yields
// every integer of 1..2^31 - 2 once per period; minus one that is exactly the range
// 0..kNoiseIntegerMax with no rejection. Small and inline, so a loop drawing from a local
// copy keeps its state in a register.
class NoiseGenerator {
 public:
  explicit NoiseGenerator(std::uint64_t seed = 1) { this->seed(seed); }
  // Seeded from the clock: different noise in every run.
  static NoiseGenerator seededFromClock();
  // Seeded from a number the user chose (`render --seed`, a Seed line). The number is mixed first, so
  // that seeds the generator itself would fold together (0, 2^31 - 1 and 2^32 - 2 all
  // reduce to one state) give different noise.
  static NoiseGenerator seededByUser(std::uint64_t userSeed);

  void seed(std::uint64_t s) {
    state_ = static_cast<std::uint32_t>(s % kModulus);
    if (state_ == 0) state_ = 1;
  }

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

  bool operator==(const NoiseGenerator&) const = default;

 private:
  static constexpr std::uint64_t kModulus = 2147483647u;
  static constexpr std::uint64_t kMultiplier = 48271u;
  std::uint32_t state_ = 1;
};

}  // namespace wobble
