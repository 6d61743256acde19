#pragma once
// The numbers behind a buffer's overview strip: the lowest and highest sample of each pixel
// column over the whole buffer, the columns the view's part covers, and the sentence a
// screen reader says for that part. Free of Qt so the rules read plainly.

#include <string>
#include <vector>

#include "audio/audio_buffer.h"

namespace wobble {

// The lowest and highest sample of a column, over every channel, as signed levels in the
// buffer's own steps: a 16-bit sample as it is, an 8-bit one less 128.
struct ColumnExtremes {
  int low = 0;
  int high = 0;
  bool operator==(const ColumnExtremes&) const = default;
};

// The extremes of `columns` equal slices of the buffer's frames: column c covers frames
// c * n / columns up to (c + 1) * n / columns, and at least the frame it starts at when
// there are fewer frames than columns. Empty for a buffer without data or no columns.
std::vector<ColumnExtremes> columnExtremes(const AudioBuffer& buffer, int columns);

// The buffer's length in seconds.
double bufferSeconds(const AudioBuffer& buffer);

// The columns first..last (inclusive) of a strip `columns` wide that show the part from
// `startSeconds` for `spanSeconds` of a buffer `lengthSeconds` long: at least one column,
// inside the strip.
struct ShownColumns {
  int first = 0;
  int last = 0;
};
ShownColumns shownColumns(double startSeconds, double spanSeconds, double lengthSeconds, int columns);

// "0.20 to 0.30 of 1.50 seconds": the part shown, its end no later than the buffer's; with
// three or four decimals when the part is shorter than a tenth or a hundredth of a second.
// "empty" without data.
std::string shownPartText(double startSeconds, double spanSeconds, double lengthSeconds);

}  // namespace wobble
