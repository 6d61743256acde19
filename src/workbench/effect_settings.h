#pragma once
// The effects on the Composite buffer as recipe lines: one row per effect, naming its
// numbers, their ranges, units and mutate rules, its menu item and the function that does
// it. The interpreter reads lines through these rows, the window builds its Effects menu
// and dialogs from them, capture writes lines through them, and Mutate moves their numbers
// by them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/access_letters.h"
#include "core/turn_step.h"
#include "core/walk_rule.h"
#include "synth/buffer_effects.h"

namespace wobble {

// In the order of kEffectKeywords below.
enum class Effect { LowPass, HighPass, Echo, Crush, Normalize, Trim, Loudness };

// A number's maximum that follows the sample rate: the largest whole number below half of
// it, where a filter's cutoff still lies under the highest frequency the rate holds.
inline constexpr int kBelowHalfRate = -1;

// One number of an effect line, held in whole units of its own: how many of those make one
// unit of the recipe's number (1000 thousandths make the Q a recipe writes), its range in
// them, the value the dialog first shows, which a line that leaves the number out takes,
// how Mutate moves it and how a key of the recipe editor turns it.
struct EffectNumber {
  std::string_view caption;  // the dialog's label for it, unit included
  int min;
  int max;  // or kBelowHalfRate
  int unitsPerRecipeUnit;
  int initial;
  WalkRule walk;
  TurnStep turn;
};

// An effect's numbers as its function takes them: in recipe units (hertz, seconds,
// percent), and as whole units of their own.
struct EffectArguments {
  std::array<double, 2> numbers{};
  std::array<int, 2> units{};
};

using EffectFunction = EffectResult (*)(AudioBuffer& buffer, const OutputFormat& format, const EffectArguments& args);

struct EffectKeyword {
  Effect effect;
  std::string_view word;     // as captured lines and the help write it
  std::string_view name;     // the menu item's text and the undo step's name
  int accessLetter;          // the position in `name` of the menu item's access letter
  std::string_view warning;  // the first line of the warning for a line it cannot read
  int required;              // how many numbers a line must give; the rest take their initial value
  EffectFunction apply;      // does it to a buffer
  int count;                 // numbers on the line
  std::array<EffectNumber, 2> numbers;
};

// A row with its numbers counted. An effect with fewer than two numbers leaves the rest
// unused; each number given must name its walk. Not consteval: clang 14 turns a lambda
// passed to an immediate function into a function pointer that receives null arguments.
template <class... Numbers>
constexpr EffectKeyword effectRow(Effect effect, std::string_view word, std::string_view name, int accessLetter,
                                  std::string_view warning, int required, EffectFunction apply, Numbers... numbers) {
  static_assert(sizeof...(Numbers) <= 2, "an effect line has at most two numbers");
  constexpr EffectNumber kUnused{"", 0, 0, 1, 0, WalkRule{Walk::Step, 1}, unitTurn(1)};
  EffectKeyword row{effect,
                    word,
                    name,
                    accessLetter,
                    warning,
                    required,
                    apply,
                    static_cast<int>(sizeof...(Numbers)),
                    {kUnused, kUnused}};
  std::size_t i = 0;
  ((row.numbers[i++] = numbers), ...);
  return row;
}

// The filters' Q, 0.5 to 10; 0.707 gives the flattest pass band (Butterworth's). A key
// turns it by a tenth.
inline constexpr EffectNumber kQNumber{"Q", 500, 10000, 1000, 707, ratioWalk(6), unitTurn(100)};

inline constexpr std::array kEffectKeywords = {
    effectRow(
        Effect::LowPass, "LowPass", "Low-pass", 0, "Unrecognized lowpass parameter", 1,
        [](AudioBuffer& b, const OutputFormat& f, const EffectArguments& a) {
          return filterSound(b, f, FilterResponse::LowPass, a.numbers[0], a.numbers[1]);
        },
        EffectNumber{"Cutoff [Hz]", 20, kBelowHalfRate, 1, 1200, kCutoffWalk, semitoneTurn(1)}, kQNumber),
    effectRow(
        Effect::HighPass, "HighPass", "High-pass", 0, "Unrecognized highpass parameter", 1,
        [](AudioBuffer& b, const OutputFormat& f, const EffectArguments& a) {
          return filterSound(b, f, FilterResponse::HighPass, a.numbers[0], a.numbers[1]);
        },
        EffectNumber{"Cutoff [Hz]", 20, kBelowHalfRate, 1, 300, kCutoffWalk, semitoneTurn(1)}, kQNumber),
    effectRow(
        Effect::Echo, "Echo", "Echo", 0, "Unrecognized echo parameter", 2,
        [](AudioBuffer& b, const OutputFormat& f, const EffectArguments& a) {
          return echoSound(b, f, a.numbers[0], a.numbers[1] / 100.0);
        },
        EffectNumber{"Delay [s]", 10, 2000, 1000, 250, kLengthWalk, kShareTurn},
        EffectNumber{"Each repeat [%]", 1, 90, 1, 40, kLengthWalk, unitTurn(1)}),
    // "Bit &crush" keeps B free.
    effectRow(
        Effect::Crush, "Crush", "Bit crush", 4, "Unrecognized crush parameter", 2,
        [](AudioBuffer& b, const OutputFormat& f, const EffectArguments& a) {
          return crushSound(b, f, a.units[0], a.units[1]);
        },
        EffectNumber{"Bits", 1, 15, 1, 4, stepWalk(1), unitTurn(1)},
        EffectNumber{"Hold [samples]", 1, 16, 1, 2, stepWalk(1), unitTurn(1)}),
    effectRow(
        Effect::Normalize, "Normalize", "Normalize", 0, "Unrecognized normalize parameter", 0,
        [](AudioBuffer& b, const OutputFormat& f, const EffectArguments& a) {
          return normalizeSound(b, f, a.units[0]);
        },
        EffectNumber{"Peak [%]", 1, 100, 1, 100, stepWalk(5), unitTurn(1)}),
    effectRow(Effect::Trim, "Trim", "Trim", 0, "Unrecognized trim parameter", 0,
              [](AudioBuffer& b, const OutputFormat& f, const EffectArguments&) { return trimSound(b, f); }),
    // LUFS in tenths; -16 is a common level for game sounds. Mutate keeps it: it is the
    // level a set of sounds shares, not part of one's character; a key turns it by one LU.
    // "L&oudness" keeps L for the low-pass.
    effectRow(
        Effect::Loudness, "Loudness", "Loudness", 1, "Unrecognized loudness parameter", 1,
        [](AudioBuffer& b, const OutputFormat& f, const EffectArguments& a) {
          return loudnessSound(b, f, a.numbers[0]);
        },
        EffectNumber{"Loudness [LUFS]", -400, -60, 10, -160, WalkRule{Walk::Kept, 0}, unitTurn(10)}),
};

// The first line of the warning when Loudness stops at the peak ceiling short of its
// target; the second quotes the line's number.
inline constexpr std::string_view kLoudnessCeilingWarning = "Loudness stopped at -1 dBFS peak";

inline constexpr int kEffectCount = static_cast<int>(kEffectKeywords.size());

// The rows are in the order of the enum, so an effect finds its row by its value.
static_assert([] {
  for (std::size_t i = 0; i < kEffectKeywords.size(); ++i) {
    if (static_cast<std::size_t>(kEffectKeywords[i].effect) != i) return false;
  }
  return true;
}());

// Every row can be read and run: no more numbers required than it has, an initial value
// within each range.
static_assert([] {
  for (const EffectKeyword& row : kEffectKeywords) {
    if (row.required > row.count) return false;
    for (int i = 0; i < row.count; ++i) {
      const EffectNumber& n = row.numbers[static_cast<std::size_t>(i)];
      if (n.initial < n.min || (n.max != kBelowHalfRate && n.initial > n.max)) return false;
    }
  }
  return true;
}());

// The Effects menu holds the effects alone: no two of its items share an access letter.
static_assert(accessLettersAreDistinct(kEffectKeywords), "two items of the Effects menu share an access letter");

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

// The numbers as the effect's function takes them.
EffectArguments effectArguments(const EffectSettings& settings);

}  // namespace wobble
