#include "synth/random_source.h"

#include <chrono>
#include <random>

namespace wobble {
namespace {

// The Lehmer generator x <- 48271 x mod (2^31 - 1) yields every integer of 1..2^31 - 2
// once per period; minus one that is exactly the range 0..2^31 - 3 with no rejection.
struct NoiseGenerator {
  std::minstd_rand engine;
  bool seeded = false;
};

NoiseGenerator& generator() {
  static NoiseGenerator instance;
  return instance;
}

}  // namespace

std::uint32_t drawNoiseInteger() {
  NoiseGenerator& g = generator();
  if (!g.seeded) {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    g.engine.seed(static_cast<std::minstd_rand::result_type>(ticks ^ (ticks >> 31)));
    g.seeded = true;
  }
  return static_cast<std::uint32_t>(g.engine() - 1);
}

void seedNoiseGenerator(std::uint32_t seed) {
  NoiseGenerator& g = generator();
  g.engine.seed(seed);
  g.seeded = true;
}

}  // namespace wobble
