#include "core/panel_state.h"

#include <algorithm>
#include <type_traits>

#include "core/number_text.h"

namespace wobble {
namespace {

// How many rows point at `field` of `state`.
template <class Field>
constexpr int settingRowsAt(const PanelState& state, const Field& field) {
  int rows = 0;
  forEachSetting([&](const auto& row) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(state.*row.member)>, Field>) {
      if (&(state.*row.member) == &field) ++rows;
    }
  });
  return rows;
}

template <class... Fields>
constexpr bool eachFieldHasOneSettingRow(const PanelState& state, const Fields&... fields) {
  return ((settingRowsAt(state, fields) == 1) && ...) && sizeof...(Fields) == kSettingCount;
}

// A field added to PanelState without its row, or a row that points at another row's
// field, stops the build here: the binding must name every field, each field must have
// exactly one row pointing at it, and there must be as many rows as fields. Clang 14 cannot
// make libstdc++ 12's std::string in a constant expression, so only g++, which builds the
// program, makes the check; the fuzz targets' clang build skips it.
#if !defined(__clang__)
static_assert(
    [] {
      PanelState state;
      auto& [frequency, freqStop, style, duration, durationLabel, amplitude, amplitudeLabel, sweep, fadeIn, fadeOut,
             smooth, notes, dtmf, dtmfSpin, dtmfSpinLabel, buildWaveformOn, buildChordOn, dtmfSendOn, singleLoop,
             compositeLoop, attack, decay, sustain, release, vibratoDepth, vibratoRate, pitchStep, pitchStepTime, duty,
             frequencyEnabled] = state;
      return eachFieldHasOneSettingRow(state, frequency, freqStop, style, duration, durationLabel, amplitude,
                                       amplitudeLabel, sweep, fadeIn, fadeOut, smooth, notes, dtmf, dtmfSpin,
                                       dtmfSpinLabel, buildWaveformOn, buildChordOn, dtmfSendOn, singleLoop,
                                       compositeLoop, attack, decay, sustain, release, vibratoDepth, vibratoRate,
                                       pitchStep, pitchStepTime, duty, frequencyEnabled);
    }(),
    "every field of PanelState has exactly one row in kSettingRows");
#endif

}  // namespace

std::string durationLabelText(int sliderValue) { return formatFixed(sliderValue / 10.0, 1); }

std::string amplitudeLabelText(int sliderValue) { return std::to_string(sliderValue - 1); }

std::string dtmfSpinText(int spinValue) { return formatFixed(spinValue / 10.0, 1); }

void PanelState::setDurationSlider(int value) {
  durationSliderValue = std::clamp(value, 1, kDurationSliderMax);
  durationLabel = durationLabelText(durationSliderValue);
}

void PanelState::setAmplitudeSlider(int value) {
  amplitudeSliderValue = std::clamp(value, 1, kAmplitudeSliderMax);
  amplitudeLabel = amplitudeLabelText(amplitudeSliderValue);
}

void PanelState::setDtmfSpinValue(int value) { dtmfSpinValue = std::clamp(value, kDtmfSpinMin, kDtmfSpinMax); }

}  // namespace wobble
