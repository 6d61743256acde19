#pragma once
// 8-bit samples as WAV files hold them: unsigned, with silence at the midpoint 128. The
// one place that knows the offset.

#include <cstdint>

namespace wobble {

inline constexpr std::uint8_t kPcm8Silence = 0x80;

// The byte that fills silent samples of a width: 128 for 8 bits, 0 for both bytes of a
// 16-bit sample.
constexpr std::uint8_t silenceByte(int bytesPerSample) { return bytesPerSample == 1 ? kPcm8Silence : 0; }

// An 8-bit sample as the 16-bit sample of the same level: the offset taken away, then
// 256 times as large, so 0 gives -32768 and 255 gives 32512.
constexpr std::int16_t pcm8ToPcm16(std::uint8_t sample) {
  return static_cast<std::int16_t>((sample - kPcm8Silence) * 256);
}

}  // namespace wobble
