#pragma once
// Sample-rate conversion for the file formats that cannot hold a buffer's rate, done by
// libsamplerate's band-limited sinc converter (already on every machine with SDL2).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wobble {

struct ResampledFrames {
  std::vector<std::int16_t> samples;  // interleaved
  std::string error;                  // empty on success
};

// Interleaved 16-bit frames at `fromRate` per second as frames at `toRate`, lasting as long:
// frames × toRate / fromRate of them, rounded to the nearest. Peaks the filter makes above
// full scale are clipped.
ResampledFrames resampleFrames(std::span<const std::int16_t> interleaved, int channels, int fromRate, int toRate);

}  // namespace wobble
