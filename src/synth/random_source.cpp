#include "synth/random_source.h"

#include <chrono>

namespace wobble {
namespace {

NoiseGenerator& processGenerator() {
  static NoiseGenerator instance;
  return instance;
}

}  // namespace

void NoiseGenerator::seedFromClockOnFirstUse() {
  if (seeded_) return;
  const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  seed(ticks ^ (ticks >> 31));
}

NoiseGenerator& noiseGenerator() {
  NoiseGenerator& g = processGenerator();
  g.seedFromClockOnFirstUse();
  return g;
}

std::uint32_t drawNoiseInteger() { return noiseGenerator().next(); }

void seedNoiseGenerator(std::uint32_t seed) { processGenerator().seed(seed); }

}  // namespace wobble
