#pragma once
// The tone's shape as recipe lines: one row per keyword, naming the settings its numbers
// set, their ranges, units and mutate rules, and what the synthesis reads from them. The
// interpreter reads lines through these rows, the window captures lines through them, the
// Flat button walks them, Mutate moves their numbers by them, and the tone's shape is
// made from them.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/panel_state.h"
#include "core/turn_step.h"
#include "core/walk_rule.h"
#include "synth/synthesize_waveform.h"

namespace wobble {

// In the order of kShapeKeywords below, for code that names one.
enum class ShapeSetting { Attack, Decay, Sustain, Release, Vibrato, PitchStep, Duty };

// One number of a shape line: its caption, the setting it sets, its range in the setting's
// units, and how many of those units make one unit of the recipe's number (1000
// milliseconds make the second a recipe writes); how Mutate moves it and how a key of the
// recipe editor turns it; and the value of the tone's shape it gives, with how many of the
// setting's units make one of that value's (100 percent make a sustain level of 1).
struct ShapeNumber {
  std::string_view caption;  // the Shape window's label for it, unit included
  int PanelState::*member;
  int min;
  int max;
  int unitsPerRecipeUnit;
  WalkRule walk;
  TurnStep turn;
  float ToneShape::*tone;
  int unitsPerToneUnit;
};

struct ShapeKeyword {
  ShapeSetting setting;
  std::string_view word;     // as captured lines and the help write it
  std::string_view warning;  // the first line of the warning for a line it cannot read
  int count;                 // numbers on the line: 1 or 2 (the second may be left out)
  std::array<ShapeNumber, 2> numbers;
};

// A row with its numbers counted; a keyword of one number leaves the second unused.
template <class... Numbers>
consteval ShapeKeyword shapeRow(ShapeSetting setting, std::string_view word, std::string_view warning,
                                Numbers... numbers) {
  static_assert(sizeof...(Numbers) >= 1 && sizeof...(Numbers) <= 2, "a shape line has one or two numbers");
  const ShapeNumber unused{"", nullptr, 0, 0, 1, WalkRule{Walk::Step, 1}, unitTurn(1), nullptr, 1};
  ShapeKeyword row{setting, word, warning, static_cast<int>(sizeof...(Numbers)), {unused, unused}};
  std::size_t i = 0;
  ((row.numbers[i++] = numbers), ...);
  return row;
}

inline constexpr int kShapeTimeMaxMs = 10000;

// A time in milliseconds, written in seconds; it walks and turns as times do.
consteval ShapeNumber shapeTime(std::string_view caption, int PanelState::*member, float ToneShape::*tone) {
  return {caption, member, 0, kShapeTimeMaxMs, 1000, kLengthWalk, kShareTurn, tone, 1000};
}

inline constexpr std::array kShapeKeywords = {
    shapeRow(ShapeSetting::Attack, "Attack", "Unrecognized attack parameter",
             shapeTime("Attack [s]", &PanelState::attackMs, &ToneShape::attackSec)),
    shapeRow(ShapeSetting::Decay, "Decay", "Unrecognized decay parameter",
             shapeTime("Decay [s]", &PanelState::decayMs, &ToneShape::decaySec)),
    shapeRow(ShapeSetting::Sustain, "Sustain", "Unrecognized sustain parameter",
             ShapeNumber{"Sustain [%]", &PanelState::sustainPercent, 0, 100, 1, kLengthWalk, unitTurn(1),
                         &ToneShape::sustainLevel, 100}),
    shapeRow(ShapeSetting::Release, "Release", "Unrecognized release parameter",
             shapeTime("Release [s]", &PanelState::releaseMs, &ToneShape::releaseSec)),
    shapeRow(ShapeSetting::Vibrato, "Vibrato", "Unrecognized vibrato parameter",
             ShapeNumber{"Vibrato depth [cents]", &PanelState::vibratoCents, 0, 1200, 1, kRatioWalk, kShareTurn,
                         &ToneShape::vibratoCents, 1},
             ShapeNumber{"Vibrato rate [Hz]", &PanelState::vibratoRateTenths, 1, 500, 10, kRatioWalk, kShareTurn,
                         &ToneShape::vibratoRateHz, 10}),
    shapeRow(ShapeSetting::PitchStep, "PitchStep", "Unrecognized pitchstep parameter",
             ShapeNumber{"Pitch step [semitones]", &PanelState::pitchStepSemitones, -24, 24, 1, kKeptWithThePitch,
                         unitTurn(1), &ToneShape::pitchStepSemitones, 1},
             shapeTime("Step time [s]", &PanelState::pitchStepMs, &ToneShape::pitchStepSec)),
    shapeRow(ShapeSetting::Duty, "Duty", "Unrecognized duty parameter",
             ShapeNumber{"Duty [%]", &PanelState::dutyPercent, 1, 99, 1, stepWalk(5), unitTurn(1),
                         &ToneShape::dutyPercent, 1}),
};

inline constexpr int kShapeKeywordCount = static_cast<int>(kShapeKeywords.size());

// The rows are in the order of the enum, so a setting finds its row by its value.
static_assert([] {
  for (std::size_t i = 0; i < kShapeKeywords.size(); ++i) {
    if (static_cast<std::size_t>(kShapeKeywords[i].setting) != i) return false;
  }
  return true;
}());

// Each number sets a setting of its own and gives a value of the tone's shape of its own.
static_assert([] {
  for (std::size_t k = 0; k < kShapeKeywords.size(); ++k) {
    for (int i = 0; i < kShapeKeywords[k].count; ++i) {
      const ShapeNumber& a = kShapeKeywords[k].numbers[static_cast<std::size_t>(i)];
      for (std::size_t l = k; l < kShapeKeywords.size(); ++l) {
        for (int j = l == k ? i + 1 : 0; j < kShapeKeywords[l].count; ++j) {
          const ShapeNumber& b = kShapeKeywords[l].numbers[static_cast<std::size_t>(j)];
          if (a.member == b.member || a.tone == b.tone) return false;
        }
      }
    }
  }
  return true;
}());

inline const ShapeKeyword& shapeKeyword(ShapeSetting setting) {
  return kShapeKeywords[static_cast<std::size_t>(setting)];
}

// A number in recipe units as the help writes it: "0.05", "6.5", "-5".
std::string shapeNumberText(const ShapeNumber& number, int value);

// The line that sets the keyword's numbers to the panel's values: "Vibrato 30 6".
std::string shapeLine(const ShapeKeyword& keyword, const PanelState& panel);

// Reads one number as a recipe writes it ("0.05", "-5"): a plain decimal within the
// number's range, held to the setting's unit (halves to even). Nothing when the text is
// anything else. The Shape window reads its typed values with it.
std::optional<int> readShapeNumber(const ShapeNumber& number, std::string_view text);

// Reads a line's argument into the panel: one or `count` numbers separated by blanks, each
// a plain decimal within its range, held to the setting's unit (halves to even). When any
// number is unreadable or out of range, or there are too many, nothing changes and it
// returns false.
bool readShapeArgument(const ShapeKeyword& keyword, std::string_view argument, PanelState& panel);

// True when the keyword's settings hold their defaults.
bool shapeKeywordIsFlat(const ShapeKeyword& keyword, const PanelState& panel);

// The shape the synthesis core reads, from the panel's settings.
void readPanelShape(const PanelState& panel, ToneShape& shape);

}  // namespace wobble
