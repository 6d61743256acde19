#pragma once
// How Alt+Up and Alt+Down in the recipe editor move one number of a keyword's line. Each
// number's row names its step beside its mutate rule, so a keyword added without one does
// not compile, and a step that could not move a number cannot be written.

namespace wobble {

// By a semitone for a frequency, as the ear hears pitch (with Shift, by a cent).
// By a share of the value for a time or a rate: a short attack moves by milliseconds, a
// long echo by tenths of a second, each by about as much to the ear. At least one unit of
// the number, so a coarse one (a duration in tenths) still moves; with Shift, one unit.
// By whole units for what is counted or heard in differences: a percent, bits, samples,
// semitones, a tenth of a Q; with Shift, one unit.
enum class Turn { Semitone, Share, Units };

// A share step moves by a twentieth (5 %) of the value: about a semitone's worth of length.
inline constexpr int kTurnShareDivisor = 20;

class TurnStep {
 public:
  // `units` for Units: how many of the number's units one step moves (1 or more). For a
  // Semitone: the finest unit the number is written in, as units per recipe unit (1, 10 or
  // 100), so a cent of a tone's frequency can be written in hundredths of a hertz where the
  // interpreter reads them. For a Share: 0. Anything else stops the build where the step is
  // written.
  consteval TurnStep(Turn turn, int units) : turn_(turn), units_(units) {
    const bool fits = turn == Turn::Share      ? units == 0
                      : turn == Turn::Semitone ? units == 1 || units == 10 || units == 100
                                               : units >= 1;
    if (!fits) throw "a share step has no units, a semitone's finest unit is 1, 10 or 100, and a unit step moves";
  }

  constexpr Turn turn() const { return turn_; }
  constexpr int units() const { return units_; }

 private:
  Turn turn_;
  int units_;
};

// The usual steps.
inline constexpr TurnStep kShareTurn{Turn::Share, 0};
consteval TurnStep unitTurn(int units) { return TurnStep{Turn::Units, units}; }
consteval TurnStep semitoneTurn(int finestUnitsPerRecipeUnit) {
  return TurnStep{Turn::Semitone, finestUnitsPerRecipeUnit};
}

}  // namespace wobble
