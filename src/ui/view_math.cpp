/*
 * Works out the waveform view's numbers without Qt: the span times from the sample rate and view
 * width, the view-start scroll range and seconds, the length label, and each sample's pixel row.
 */
#include "ui/view_math.h"

#include <cmath>

#include "core/number_text.h"

namespace wobble {

// At 44100 Hz and width 379 the base is about 8.594 ms, which is what span 6 gives. Span 1 divides
// it by 6, and span 7 doubles it.
float spanMilliseconds(int span, int sampleRate, int outerWidth) {
  const float base = 1000.0f / static_cast<float>(sampleRate) * static_cast<float>(outerWidth);
  if (span > 5) return base * static_cast<float>(span - 5);
  return base / static_cast<float>(7 - span);
}

std::string spanLabelText(float spanMs) { return formatFixed(spanMs, 10).substr(0, 5) + " mS"; }

ViewStart computeViewStart(std::uint32_t dataSize, const OutputFormat& format, float spanMs, int position) {
  ViewStart v;
  const float lengthSec = static_cast<float>(dataSize) / static_cast<float>(format.channels) /
                          static_cast<float>(format.bytesPerSample) / static_cast<float>(format.sampleRate);
  const float half = spanMs / 2.0f;
  const float count = lengthSec * 1000.0f / half;
  v.scrollMaximum = roundHalfEvenToInt(count + half - 2.0f);
  v.scrollPage = roundHalfEvenToInt(half);
  // The view starts position × half a span in: at a span of 8.594 ms, position 1 is 0.004297 s.
  float start = static_cast<float>(position) / count * lengthSec;
  if (std::isnan(start)) start = 0.0f;  // no data: 0 / 0
  v.seconds = start;
  v.labelText = formatFixed(start, 10).substr(0, 8) + " Sec";
  return v;
}

std::string lengthText(const AudioBuffer& buffer) {
  const double seconds =
      static_cast<double>(buffer.dataSize()) / (static_cast<double>(buffer.sampleRate()) * buffer.frameSize());
  return "length : " + formatFixed(seconds, 1) + " Sec";
}

int sampleRow(int sampleValue, int bytesPerSample, int height) {
  const int centreRow = height / 2;
  // 8-bit values count from the top row. With height 150, value 128 gives round(128 × 74 / 127) =
  // 75, the centre row.
  if (bytesPerSample == 1) {
    const float k = static_cast<float>(centreRow - 1) / 127.0f;
    return roundHalfEvenToInt(k * static_cast<float>(sampleValue));
  }
  // 16-bit values are offset from the centre row: 32767 lands on row 75 + 74 = 149.
  const float k = static_cast<float>(centreRow - 1) / 32767.0f;
  return centreRow + roundHalfEvenToInt(k * static_cast<float>(sampleValue));
}

}  // namespace wobble
