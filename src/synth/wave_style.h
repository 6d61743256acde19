#pragma once

namespace wobble {

// The style number given to synthesizeWaveform: 0 is silence (the DTMF gaps), then the
// nine styles in the order of the style list, so a style is the list index + 1.
enum class WaveStyle : int {
  silence = 0,
  sine = 1,
  saw = 2,
  buzzSaw = 3,
  square = 4,
  triangle = 5,
  chunosta = 6,
  organ = 7,
  noise = 8,
  guidedNoise = 9,
};

inline constexpr int kWaveStyleCount = 10;

// The style of a list index: index + 1, and silence for no selection or an index out of
// the list.
inline WaveStyle styleFromListIndex(int index) {
  if (index < 0 || index + 1 >= kWaveStyleCount) return WaveStyle::silence;
  return static_cast<WaveStyle>(index + 1);
}

}  // namespace wobble
