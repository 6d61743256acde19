#pragma once
// The waveform styles: one row each, holding everything the program knows of a style.

#include <array>
#include <cstddef>
#include <string_view>

namespace wobble {

// The style number given to synthesizeWaveform: 0 is silence (the DTMF gaps), then the
// nine styles in the order of the style list, so a style is the list index + 1. Each value
// is its row's index in kWaveStyles.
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

// The frame walk's settings: the buffer's layout, the phase and its step, sweep, fades.
// Defined with the renderers in synthesize_waveform.cpp.
struct FrameLoop;

// Writes every frame of `loop` with one style's tone, `amplitude` being the scale its
// formula is multiplied by.
using StyleRenderer = void (*)(const FrameLoop& loop, float amplitude);

// One renderer per style, each compiled with its formula inlined into the frame walk, so
// no style is chosen per frame.
namespace style_renderers {
void silence(const FrameLoop& loop, float amplitude);
void sine(const FrameLoop& loop, float amplitude);
void saw(const FrameLoop& loop, float amplitude);
void buzzSaw(const FrameLoop& loop, float amplitude);
void square(const FrameLoop& loop, float amplitude);
void triangle(const FrameLoop& loop, float amplitude);
void chunosta(const FrameLoop& loop, float amplitude);
void organ(const FrameLoop& loop, float amplitude);
void noise(const FrameLoop& loop, float amplitude);
void guidedNoise(const FrameLoop& loop, float amplitude);
}  // namespace style_renderers

struct WaveStyleRow {
  WaveStyle style;
  std::string_view name;  // as the style list, recipes and captured lines spell it
  float startPhase;       // radians, where the first frame sits
  // The full-scale value is divided by this, so that the formula's peak lands at the
  // amplitude asked for.
  float peak;
  StyleRenderer render;
};

inline constexpr float kStylePi = 3.1415927f;
inline constexpr float kStyleHalfPi = 1.5707964f;

// sin t * sin 2t is largest where cos t = 1/sqrt(3), at 4 / (3 sqrt(3)). Written as the
// float the expression sin(acos(1/sqrt(3))) * sin(2 acos(1/sqrt(3))) folds to at compile
// time, which every chunosta tone made so far was scaled by.
inline constexpr float kChunostaPeak = 0x1.8a2344p-1f;

inline constexpr std::array kWaveStyles = {
    WaveStyleRow{WaveStyle::silence, "", 0.0f, 1.0f, &style_renderers::silence},
    WaveStyleRow{WaveStyle::sine, "sine", 0.0f, 1.0f, &style_renderers::sine},
    // The saws start at pi, where they cross zero rising.
    WaveStyleRow{WaveStyle::saw, "saw", kStylePi, 1.0f, &style_renderers::saw},
    WaveStyleRow{WaveStyle::buzzSaw, "BuzzSaw", kStylePi, 1.0f, &style_renderers::buzzSaw},
    WaveStyleRow{WaveStyle::square, "square", 0.0f, 1.0f, &style_renderers::square},
    // Starts at pi/2, the foot of the rising edge.
    WaveStyleRow{WaveStyle::triangle, "triangle", kStyleHalfPi, 1.0f, &style_renderers::triangle},
    WaveStyleRow{WaveStyle::chunosta, "chunosta", kStyleHalfPi, kChunostaPeak, &style_renderers::chunosta},
    // The three partials together peak near 2.2326.
    WaveStyleRow{WaveStyle::organ, "organ", 0.0f, 2.25f, &style_renderers::organ},
    WaveStyleRow{WaveStyle::noise, "noise", 0.0f, 1.0f, &style_renderers::noise},
    WaveStyleRow{WaveStyle::guidedNoise, "guidedNoise", 0.0f, 2.0f, &style_renderers::guidedNoise},
};

inline constexpr int kWaveStyleCount = static_cast<int>(kWaveStyles.size());

static_assert(
    [] {
      for (std::size_t i = 0; i < kWaveStyles.size(); ++i) {
        if (static_cast<std::size_t>(kWaveStyles[i].style) != i) return false;
      }
      return true;
    }(),
    "each style's row sits at its own number");

inline const WaveStyleRow& styleRow(WaveStyle style) { return kWaveStyles[static_cast<std::size_t>(style)]; }

// The items of the style list, in list order: every style but silence.
inline constexpr int kStyleListCount = kWaveStyleCount - 1;
inline constexpr auto kStyleListNames = [] {
  std::array<std::string_view, kStyleListCount> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kWaveStyles[i + 1].name;
  return names;
}();

// The style of a list index: index + 1, and silence for no selection or an index out of
// the list.
inline WaveStyle styleFromListIndex(int index) {
  if (index < 0 || index >= kStyleListCount) return WaveStyle::silence;
  return static_cast<WaveStyle>(index + 1);
}

}  // namespace wobble
