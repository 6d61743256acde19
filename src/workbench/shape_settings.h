#pragma once
// The tone's shape as recipe lines: one row per keyword, naming the settings its numbers
// set, their ranges and units. The interpreter reads lines through these rows, the window
// captures lines through them, and the Flat button walks them.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/panel_state.h"
#include "synth/synthesize_waveform.h"

namespace wobble {

// One number of a shape line: the setting it sets, its range in the setting's units, and
// how many of those units make one unit of the recipe's number (1000 milliseconds make
// the second a recipe writes).
struct ShapeNumber {
  int PanelState::*member;
  int min;
  int max;
  int unitsPerRecipeUnit;
};

struct ShapeKeyword {
  std::string_view word;     // as captured lines and the help write it
  std::string_view warning;  // the first line of the warning for a line it cannot read
  int count;                 // numbers on the line: 1 or 2 (the second may be left out)
  std::array<ShapeNumber, 2> numbers;
};

inline constexpr int kShapeTimeMaxMs = 10000;

inline constexpr std::array kShapeKeywords = {
    ShapeKeyword{"Attack", "Unrecognized attack parameter", 1, {{{&PanelState::attackMs, 0, kShapeTimeMaxMs, 1000}}}},
    ShapeKeyword{"Decay", "Unrecognized decay parameter", 1, {{{&PanelState::decayMs, 0, kShapeTimeMaxMs, 1000}}}},
    ShapeKeyword{"Sustain", "Unrecognized sustain parameter", 1, {{{&PanelState::sustainPercent, 0, 100, 1}}}},
    ShapeKeyword{"Release", "Unrecognized release parameter", 1, {{{&PanelState::releaseMs, 0, kShapeTimeMaxMs, 1000}}}},
    ShapeKeyword{"Vibrato",
                 "Unrecognized vibrato parameter",
                 2,
                 {{{&PanelState::vibratoCents, 0, 1200, 1}, {&PanelState::vibratoRateTenths, 1, 500, 10}}}},
    ShapeKeyword{"PitchStep",
                 "Unrecognized pitchstep parameter",
                 2,
                 {{{&PanelState::pitchStepSemitones, -24, 24, 1}, {&PanelState::pitchStepMs, 0, kShapeTimeMaxMs, 1000}}}},
    ShapeKeyword{"Duty", "Unrecognized duty parameter", 1, {{{&PanelState::dutyPercent, 1, 99, 1}}}},
};

inline constexpr int kShapeKeywordCount = static_cast<int>(kShapeKeywords.size());

// Indexes into kShapeKeywords, for code that names one.
enum class ShapeSetting { Attack, Decay, Sustain, Release, Vibrato, PitchStep, Duty };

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
