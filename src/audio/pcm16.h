#pragma once
// The one load and store of a 16-bit sample: signed, little-endian, at any byte address.
// On a little-endian machine both are a plain 2-byte copy, which lets loops over many
// samples run as vector code.

#include <bit>
#include <cstdint>
#include <cstring>

namespace wobble {

inline std::int16_t loadPcm16(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  }
}

// Stores the low 16 bits of `v`; callers clamp first.
inline void storePcm16(std::uint8_t* p, std::int32_t v) {
  const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &w, sizeof w);
  } else {
    p[0] = static_cast<std::uint8_t>(w & 0xFF);
    p[1] = static_cast<std::uint8_t>(w >> 8);
  }
}

// Stores `v` as both samples of a stereo frame, left then right. On a little-endian
// machine that is one 4-byte store, which keeps the synthesis loops at one store a frame.
inline void storePcm16StereoFrame(std::uint8_t* p, std::int32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    const std::uint32_t frame = w | static_cast<std::uint32_t>(w) << 16;
    std::memcpy(p, &frame, sizeof frame);
  } else {
    storePcm16(p, v);
    storePcm16(p + 2, v);
  }
}

}  // namespace wobble
