#include "synth/random_source.h"

#include <chrono>

namespace wobble {

NoiseGenerator NoiseGenerator::seededFromClock() {
  const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  return NoiseGenerator(ticks ^ (ticks >> 31));
}

NoiseGenerator NoiseGenerator::seededByUser(std::uint64_t userSeed) {
  // splitmix64's output step (Steele, Lea and Flood, 2014): a bijection of the 64-bit
  // numbers whose outputs for neighbouring inputs share no visible pattern.
  std::uint64_t z = userSeed + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  return NoiseGenerator(z);
}

}  // namespace wobble
