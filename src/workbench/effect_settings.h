#pragma once
// The effects on the Composite buffer as recipe lines: one row per effect, naming its
// numbers, their ranges and units. The interpreter reads lines through these rows, the
// window builds its Effects menu and dialogs from them, and capture writes lines through
// them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace wobble {

enum class Effect { LowPass, HighPass, Echo, Crush, Normalize, Trim };

// A number's maximum that follows the sample rate: the largest whole number below half of
// it, where a filter's cutoff still lies under the highest frequency the rate holds.
inline constexpr int kBelowHalfRate = -1;

// One number of an effect line, held in whole units of its own: how many of those make one
// unit of the recipe's number (1000 thousandths make the Q a recipe writes), its range in
// them, and the value the dialog first shows, which a line that leaves the number out takes.
struct EffectNumber {
  std::string_view caption;  // the dialog's label for it, unit included
  int min;
  int max;  // or kBelowHalfRate
  int unitsPerRecipeUnit;
  int initial;
};

struct EffectKeyword {
  Effect effect;
  std::string_view word;     // as captured lines and the help write it
  std::string_view name;     // the menu item's text and the undo step's name
  std::string_view warning;  // the first line of the warning for a line it cannot read
  int count;                 // numbers on the line
  int required;              // how many of them a line must give; the rest take their initial value
  std::array<EffectNumber, 2> numbers;
};

// The filters' Q, 0.5 to 10; 0.707 gives the flattest pass band (Butterworth's).
inline constexpr EffectNumber kQNumber{"Q", 500, 10000, 1000, 707};

inline constexpr std::array kEffectKeywords = {
    EffectKeyword{Effect::LowPass,
                  "LowPass",
                  "Low-pass",
                  "Unrecognized lowpass parameter",
                  2,
                  1,
                  {{{"Cutoff [Hz]", 20, kBelowHalfRate, 1, 1200}, kQNumber}}},
    EffectKeyword{Effect::HighPass,
                  "HighPass",
                  "High-pass",
                  "Unrecognized highpass parameter",
                  2,
                  1,
                  {{{"Cutoff [Hz]", 20, kBelowHalfRate, 1, 300}, kQNumber}}},
    EffectKeyword{Effect::Echo,
                  "Echo",
                  "Echo",
                  "Unrecognized echo parameter",
                  2,
                  2,
                  {{{"Delay [s]", 10, 2000, 1000, 250}, {"Each repeat [%]", 1, 90, 1, 40}}}},
    EffectKeyword{Effect::Crush,
                  "Crush",
                  "Bit crush",
                  "Unrecognized crush parameter",
                  2,
                  2,
                  {{{"Bits", 1, 15, 1, 4}, {"Hold [samples]", 1, 16, 1, 2}}}},
    EffectKeyword{Effect::Normalize,
                  "Normalize",
                  "Normalize",
                  "Unrecognized normalize parameter",
                  1,
                  0,
                  {{{"Peak [%]", 1, 100, 1, 100}}}},
    EffectKeyword{Effect::Trim, "Trim", "Trim", "Unrecognized trim parameter", 0, 0, {}},
};

inline constexpr int kEffectCount = static_cast<int>(kEffectKeywords.size());

// The rows are in the order of the enum, so an effect finds its row by its value.
static_assert([] {
  for (std::size_t i = 0; i < kEffectKeywords.size(); ++i) {
    if (static_cast<std::size_t>(kEffectKeywords[i].effect) != i) return false;
  }
  return true;
}());

inline const EffectKeyword& effectKeyword(Effect effect) { return kEffectKeywords[static_cast<std::size_t>(effect)]; }

// One application of an effect: its numbers in their units.
struct EffectSettings {
  Effect effect = Effect::Trim;
  std::array<int, 2> values{};

  bool operator==(const EffectSettings&) const = default;
};

// The effect with the initial value of each of its numbers.
EffectSettings initialEffectSettings(Effect effect);

// The largest value the number takes at `sampleRate`.
int effectNumberMax(const EffectNumber& number, int sampleRate);

// A number in recipe units as the help writes it: "1200", "0.707", "0.25".
std::string effectNumberText(const EffectNumber& number, int value);

// The line that applies the effect: "LowPass 1200 0.707", "Trim". Every number is written.
std::string effectLine(const EffectSettings& settings);

// Reads one number as a dialog field holds it: a single plain decimal within the number's
// range at `sampleRate`, held to its unit (halves to even). False when it is not one.
bool readEffectNumber(const EffectNumber& number, std::string_view text, int sampleRate, int& value);

// Reads a line's argument: between `required` and `count` numbers separated by blanks,
// each as readEffectNumber takes it; the numbers left out take their initial values. False
// (and `settings` unchanged) when a number is unreadable or out of range, too few or too
// many are given.
bool readEffectArgument(const EffectKeyword& keyword, std::string_view argument, int sampleRate,
                        EffectSettings& settings);

}  // namespace wobble
