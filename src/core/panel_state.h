#pragma once
// The generator panel's settings exactly as its controls hold them. The controls are the
// only store of these settings: generators parse the texts each time they run.
//
// Every setting is one row of kSettingRows below. Undo, Reset, change detection and the
// window's controls all go through those rows, so a new setting is a field and its row.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace wobble {

inline constexpr int kNoteCount = 12;

// Captions of the note buttons, index i being i semitones above A.
inline constexpr std::array<std::string_view, kNoteCount> kNoteCaptions = {"A",  "A#", "B", "C",  "C#", "D",
                                                                           "D#", "E",  "F", "F#", "G",  "G#"};

// Slider ranges: the duration slider counts tenths of a second, the amplitude slider
// percent + 1.
inline constexpr int kDurationSliderMax = 100;
inline constexpr int kAmplitudeSliderMax = 101;
inline constexpr int kDtmfSpinMin = 1;
inline constexpr int kDtmfSpinMax = 10;

// Label text of the duration slider for value v: v / 10 with one decimal ("1.0" for 10).
std::string durationLabelText(int sliderValue);
// Label text of the amplitude slider for value v: v - 1 ("20" for 21).
std::string amplitudeLabelText(int sliderValue);
// Text of the DTMF duration spin for value v: v / 10 with one decimal ("0.1" for 1).
std::string dtmfSpinText(int spinValue);

struct PanelState {
  std::string frequencyText = "440";
  std::string freqStopText = "880";
  int styleIndex = 0;  // -1 when nothing is selected
  int durationSliderValue = 10;
  std::string durationLabel = "1.0";
  int amplitudeSliderValue = 21;
  std::string amplitudeLabel = "20";
  bool sweepOn = false;
  bool fadeInOn = false;
  bool fadeOutOn = false;
  // Band-limited tones: the styles with corners are made without the tones that would fold
  // back below half the rate. Off gives the tones as they always were.
  bool smoothOn = false;
  std::array<bool, kNoteCount> notesOn{};
  std::string dtmfText = "867-5309";
  int dtmfSpinValue = 1;
  std::string dtmfSpinLabel = "0.1";

  // The generator selector: the generator that last ran from its own button shows on.
  bool buildWaveformOn = false;
  bool buildChordOn = false;
  bool dtmfSendOn = false;

  bool singleLoopOn = false;
  bool compositeLoopOn = false;

  // The tone's shape, in the units its controls step by: times in milliseconds, the
  // vibrato rate in tenths of a hertz. The defaults are flat: the tone as it is unshaped.
  int attackMs = 0;
  int decayMs = 0;
  int sustainPercent = 100;
  int releaseMs = 0;
  int vibratoCents = 0;
  int vibratoRateTenths = 60;
  int pitchStepSemitones = 0;
  int pitchStepMs = 100;
  int dutyPercent = 50;

  // The Frequency field and the Duration slider are disabled together, while DTMF is the
  // generator; the FreqStop field is enabled exactly while sweep is on.
  bool frequencyEnabled = true;
  bool durationSliderEnabled() const { return frequencyEnabled; }
  bool freqStopEnabled() const { return sweepOn; }

  // Sets a slider value as the slider does for an explicit value: limited to
  // 1..maximum, with its label rewritten.
  void setDurationSlider(int value);
  void setAmplitudeSlider(int value);
  // Sets the spin's value, kept within 1..10. Its text is not touched.
  void setDtmfSpinValue(int value);

  bool operator==(const PanelState&) const = default;
};

// What Reset does to a setting: give it its default, or keep what the user set.
enum class OnReset { Default, Kept };

template <class T>
struct SettingRow {
  std::string_view name;
  T PanelState::*member;
  OnReset onReset;
};

inline constexpr auto kSettingRows =
    std::make_tuple(SettingRow<std::string>{"frequency", &PanelState::frequencyText, OnReset::Default},
                    SettingRow<std::string>{"freqStop", &PanelState::freqStopText, OnReset::Default},
                    SettingRow<int>{"style", &PanelState::styleIndex, OnReset::Default},
                    SettingRow<int>{"duration", &PanelState::durationSliderValue, OnReset::Default},
                    SettingRow<std::string>{"durationLabel", &PanelState::durationLabel, OnReset::Default},
                    SettingRow<int>{"amplitude", &PanelState::amplitudeSliderValue, OnReset::Default},
                    SettingRow<std::string>{"amplitudeLabel", &PanelState::amplitudeLabel, OnReset::Default},
                    SettingRow<bool>{"sweep", &PanelState::sweepOn, OnReset::Default},
                    SettingRow<bool>{"fadeIn", &PanelState::fadeInOn, OnReset::Default},
                    SettingRow<bool>{"fadeOut", &PanelState::fadeOutOn, OnReset::Default},
                    SettingRow<bool>{"smooth", &PanelState::smoothOn, OnReset::Default},
                    SettingRow<std::array<bool, kNoteCount>>{"notes", &PanelState::notesOn, OnReset::Default},
                    SettingRow<std::string>{"dtmf", &PanelState::dtmfText, OnReset::Default},
                    SettingRow<int>{"dtmfSpin", &PanelState::dtmfSpinValue, OnReset::Default},
                    SettingRow<std::string>{"dtmfSpinLabel", &PanelState::dtmfSpinLabel, OnReset::Default},
                    SettingRow<bool>{"buildWaveformOn", &PanelState::buildWaveformOn, OnReset::Default},
                    SettingRow<bool>{"buildChordOn", &PanelState::buildChordOn, OnReset::Default},
                    SettingRow<bool>{"dtmfSendOn", &PanelState::dtmfSendOn, OnReset::Default},
                    SettingRow<bool>{"singleLoop", &PanelState::singleLoopOn, OnReset::Kept},
                    SettingRow<bool>{"compositeLoop", &PanelState::compositeLoopOn, OnReset::Kept},
                    SettingRow<bool>{"frequencyEnabled", &PanelState::frequencyEnabled, OnReset::Default},
                    SettingRow<int>{"attack", &PanelState::attackMs, OnReset::Default},
                    SettingRow<int>{"decay", &PanelState::decayMs, OnReset::Default},
                    SettingRow<int>{"sustain", &PanelState::sustainPercent, OnReset::Default},
                    SettingRow<int>{"release", &PanelState::releaseMs, OnReset::Default},
                    SettingRow<int>{"vibratoDepth", &PanelState::vibratoCents, OnReset::Default},
                    SettingRow<int>{"vibratoRate", &PanelState::vibratoRateTenths, OnReset::Default},
                    SettingRow<int>{"pitchStep", &PanelState::pitchStepSemitones, OnReset::Default},
                    SettingRow<int>{"pitchStepTime", &PanelState::pitchStepMs, OnReset::Default},
                    SettingRow<int>{"duty", &PanelState::dutyPercent, OnReset::Default});

inline constexpr std::size_t kSettingCount = std::tuple_size_v<decltype(kSettingRows)>;

// Calls `visit(row)` for every row, in order.
template <class Visit>
constexpr void forEachSetting(Visit&& visit) {
  std::apply([&](const auto&... row) { (visit(row), ...); }, kSettingRows);
}

}  // namespace wobble
