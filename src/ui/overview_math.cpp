/*
 * Reduces an audio buffer to per-column sample minima and maxima for a waveform overview, and
 * turns a shown time range into columns and text. Each column covers an even share of the frames
 * and reads every sample across all channels: 8-bit samples shifted by 128 to centre on zero,
 * otherwise 16-bit through loadPcm16.
 */
#include "ui/overview_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/pcm16.h"
#include "core/number_text.h"

namespace wobble {
namespace {

// The extremes of the samples from `begin` to `end` (bytes), all channels alike.
template <class Read>
ColumnExtremes extremesOf(const std::uint8_t* begin, const std::uint8_t* end, std::size_t step, Read read) {
  int low = read(begin);
  int high = low;
  for (const std::uint8_t* p = begin + step; p < end; p += step) {
    const int v = read(p);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  return {low, high};
}

}  // namespace

std::vector<ColumnExtremes> columnExtremes(const AudioBuffer& buffer, int columns) {
  std::vector<ColumnExtremes> result;
  if (buffer.isAbsent() || columns <= 0 || buffer.frameSize() <= 0) return result;
  const auto frameSize = static_cast<std::uint64_t>(buffer.frameSize());
  const std::uint64_t frames = buffer.dataSize() / frameSize;
  if (frames == 0) return result;
  const int bytesPerSample = buffer.bytesPerSample();
  const std::uint8_t* samples = buffer.samples();
  const auto n = static_cast<std::uint64_t>(columns);
  result.reserve(static_cast<std::size_t>(columns));
  for (std::uint64_t c = 0; c < n; ++c) {
    // With 10 frames and 4 columns the columns take frames 0–1, 2–4, 5–6 and 7–9; when columns
    // outnumber frames the max repeats a frame rather than leaving a column empty.
    const std::uint64_t first = c * frames / n;
    const std::uint64_t last = std::max(first + 1, (c + 1) * frames / n);
    const std::uint8_t* begin = samples + first * frameSize;
    const std::uint8_t* end = samples + last * frameSize;
    if (bytesPerSample == 1) {
      result.push_back(extremesOf(begin, end, 1, [](const std::uint8_t* p) { return static_cast<int>(*p) - 128; }));
    } else {
      result.push_back(extremesOf(begin, end, 2, [](const std::uint8_t* p) { return static_cast<int>(loadPcm16(p)); }));
    }
  }
  return result;
}

double bufferSeconds(const AudioBuffer& buffer) {
  if (buffer.isAbsent() || buffer.frameSize() <= 0 || buffer.sampleRate() <= 0) return 0.0;
  // Bytes over frame size give frames and frames over the rate give seconds; a partial trailing
  // frame counts as a fraction.
  return static_cast<double>(buffer.dataSize()) / buffer.frameSize() / buffer.sampleRate();
}

ShownColumns shownColumns(double startSeconds, double spanSeconds, double lengthSeconds, int columns) {
  if (columns <= 0) return {};
  if (lengthSeconds <= 0.0) return {0, columns - 1};
  const double perColumn = lengthSeconds / columns;
  const auto column = [&](double seconds) {
    return static_cast<int>(std::clamp(std::floor(seconds / perColumn), 0.0, static_cast<double>(columns - 1)));
  };
  // With 8 s over 4 columns of 2 s, start 2 and span 2 end at exactly 4 s; stepping just below 4
  // gives columns 1 to 1, not 1 to 2.
  const int first = column(startSeconds);
  // The column holding the last instant shown, not the one the part ends at.
  const int last = std::max(first, column(std::nextafter(startSeconds + spanSeconds, 0.0)));
  return {first, last};
}

std::string shownPartText(double startSeconds, double spanSeconds, double lengthSeconds) {
  if (lengthSeconds <= 0.0) return "empty";
  // Shorter spans get more decimals so the ends stay distinct: a 0.005 s span uses 4, a 0.05 s
  // span 3, anything from 0.1 s up 2.
  const int decimals = spanSeconds < 0.01 ? 4 : spanSeconds < 0.1 ? 3 : 2;
  const double start = std::min(startSeconds, lengthSeconds);
  const double end = std::min(startSeconds + spanSeconds, lengthSeconds);
  return formatFixed(start, decimals) + " to " + formatFixed(end, decimals) + " of " +
         formatFixed(lengthSeconds, decimals) + " seconds";
}

}  // namespace wobble
