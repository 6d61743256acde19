#include "synth/random_source.h"

#include <chrono>

namespace wobble {

NoiseGenerator NoiseGenerator::seededFromClock() {
  const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  return NoiseGenerator(ticks ^ (ticks >> 31));
}

}  // namespace wobble
