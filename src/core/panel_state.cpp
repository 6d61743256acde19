#include "core/panel_state.h"

#include <algorithm>

#include "core/number_text.h"

namespace wobble {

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
