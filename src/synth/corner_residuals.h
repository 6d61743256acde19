#pragma once
// What turns a corner of a waveform made sample by sample into a band-limited one. A
// waveform computed at each sample's phase holds, at every jump and every bend, tones far
// above half the rate, which fold back below it as harsh tones unrelated to the note.
// Band-limited, such a corner is the same corner passed through a low-pass filter that stops
// at half the rate; the difference between the two (the residual) lives only a few samples
// around the corner and depends on nothing but where between two samples the corner falls.
// These tables hold that difference for a unit jump and a unit bend, so that the synthesis
// adds it around each corner instead of filtering.

#include <array>

namespace wobble {

// How many samples on each side of a corner its residual reaches: the filter is a windowed
// sinc that long. Longer is steeper at half the rate and costs more per corner.
inline constexpr int kCornerReach = 16;
inline constexpr int kCornerTaps = 2 * kCornerReach;
// The residual is tabulated at this many places between two samples (and one more, so that
// the last can be read between rows too) and read between rows in a straight line.
inline constexpr int kCornerRows = 128;

// For a corner at time t (in samples) with j < t <= j + 1, sample n = j + 1 - kCornerReach
// + m (m = 0 .. kCornerTaps - 1) takes jump * step[r][m] + bend * slope[r][m] + curve *
// curvature[r][m], read between rows at r = (j + 1 - t) * kCornerRows. `jump` is the value
// after the corner less the value before it, `bend` the same of the slope (value per
// sample) and `curve` of the second derivative (value per sample squared); the plain
// waveform has the value after a jump at the jump itself.
struct CornerTables {
  using Table = std::array<std::array<float, kCornerTaps>, kCornerRows + 1>;
  Table step;
  Table slope;
  Table curvature;
};

// Built on first use and kept, from plain double arithmetic (no library sine), so that every
// machine makes the same tables.
const CornerTables& cornerTables();

}  // namespace wobble
