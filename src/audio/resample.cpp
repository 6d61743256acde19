#include "audio/resample.h"

#include <samplerate.h>

#include <cmath>

namespace wobble {

ResampledFrames resampleFrames(std::span<const std::int16_t> interleaved, int channels, int fromRate, int toRate) {
  ResampledFrames result;
  const auto inFrames = static_cast<long>(interleaved.size() / static_cast<std::size_t>(channels));
  const double ratio = static_cast<double>(toRate) / fromRate;
  const auto outFrames = std::lround(static_cast<double>(inFrames) * ratio);
  if (inFrames == 0) return result;

  std::vector<float> in(static_cast<std::size_t>(inFrames * channels));
  src_short_to_float_array(interleaved.data(), in.data(), static_cast<int>(in.size()));
  // A little room past the expected count: the converter may give a frame more.
  std::vector<float> out(static_cast<std::size_t>((outFrames + 16) * channels));
  SRC_DATA data{};
  data.data_in = in.data();
  data.data_out = out.data();
  data.input_frames = inFrames;
  data.output_frames = outFrames + 16;
  data.src_ratio = ratio;
  data.end_of_input = 1;
  // Medium quality: 97 dB of signal-to-noise, more than 16-bit samples hold, at a fraction
  // of the best converter's cost.
  if (const int status = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, channels); status != 0) {
    result.error = src_strerror(status);
    return result;
  }
  // Exactly as long as the input; a short tail is filled with silence.
  out.resize(static_cast<std::size_t>(outFrames * channels), 0.0f);
  if (data.output_frames_gen < outFrames) {
    std::fill(out.begin() + data.output_frames_gen * channels, out.end(), 0.0f);
  }
  result.samples.resize(out.size());
  src_float_to_short_array(out.data(), result.samples.data(), static_cast<int>(out.size()));
  return result;
}

}  // namespace wobble
