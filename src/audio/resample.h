#pragma once
// Sample-rate conversion for the file formats that cannot hold a buffer's rate: band-limited
// interpolation with a Kaiser-windowed sinc. Its pass band reaches 98 % of the lower rate's
// Nyquist frequency (a 2700 Hz tone at 5512.5/s keeps its level), where libsamplerate's best
// converter falls off at about 96 %.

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
