#pragma once
// The numbers behind a waveform view: the span a view covers, the view-start scroll range
// and position, and the rows of the drawn samples. Free of Qt so the rules read plainly.

#include <cstdint>
#include <string>

#include "audio/audio_buffer.h"
#include "core/output_format.h"

namespace wobble {

// The drawing area inside the view's 2-pixel sunken border, in the window at its smallest.
inline constexpr int kViewWidth = 375;
inline constexpr int kViewHeight = 150;
// The outer width of a view, which the span in milliseconds is based on.
inline constexpr int kViewOuterWidth = 379;
inline constexpr int kSpanMin = 1;
inline constexpr int kSpanMax = 17;
inline constexpr int kSpanDefault = 6;

// The time across the view for span 1..17 at `sampleRate`, in ms (a 32-bit float):
// spans 1..5 stretch the wave 7 - s pixels per frame, 6 shows a frame per pixel, 7..17
// take every (s - 5)th frame. A view wider than the smallest (`outerWidth`) shows more.
float spanMilliseconds(int span, int sampleRate, int outerWidth = kViewOuterWidth);
// "8.594 mS": the span with ten decimals cut to five characters.
std::string spanLabelText(float spanMs);

struct ViewStart {
  int scrollMaximum = 0;  // the range is 0..scrollMaximum - scrollPage + 1
  int scrollPage = 0;
  float seconds = 0.0f;
  std::string labelText;  // "0.004297 Sec": ten decimals cut to eight characters
};

// The view-start scroll bar's maximum and page for a buffer holding `dataSize` bytes, and
// the view start for scroll position `position`: each step moves half a span.
ViewStart computeViewStart(std::uint32_t dataSize, const OutputFormat& format, float spanMs, int position);

// "length : 1.0 Sec" for a buffer's data.
std::string lengthText(const AudioBuffer& buffer);

// The pixel row of a sample: 8-bit values from the top (128 on the centre line), 16-bit
// values below the centre line when positive; in a view `height` rows high.
int sampleRow(int sampleValue, int bytesPerSample, int height = kViewHeight);

}  // namespace wobble
