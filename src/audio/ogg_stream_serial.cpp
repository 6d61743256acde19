#include "audio/ogg_stream_serial.h"

namespace wobble {
namespace {

// The FNV-1a parameters for 32 bits (offset basis and prime), from the algorithm's authors.
constexpr std::uint32_t kFnvOffsetBasis = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

// Mixes `byteCount` bytes of `value` into the hash, lowest first, so the result is the
// same on every machine.
void mix(std::uint32_t& hash, std::uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) {
    hash ^= (value >> (8 * i)) & 0xFFu;
    hash *= kFnvPrime;
  }
}

}  // namespace

std::uint32_t oggStreamSerial(const PcmFrames& frames) {
  std::uint32_t hash = kFnvOffsetBasis;
  for (const std::int16_t sample : frames.samples) mix(hash, static_cast<std::uint16_t>(sample), 2);
  mix(hash, static_cast<std::uint32_t>(frames.channels), 4);
  mix(hash, static_cast<std::uint32_t>(frames.sampleRate), 4);
  return hash;
}

}  // namespace wobble
