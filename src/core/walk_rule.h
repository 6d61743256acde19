#pragma once
// How Mutate moves one number of a keyword's line. Each number's row names its rule, so a
// keyword added without one does not compile, and a rule that cannot move (a reach of 0)
// cannot be written, except the one that keeps its number on purpose.
//
// A press varies a sound without losing its kind: a laser still falls, an arpeggio still
// climbs and a blip stays short after many presses. So the tone's frequencies move
// together, and times by a small share only.

namespace wobble {

// By a ratio for what the ear hears in proportion (times, levels, cutoffs, the Q, a vibrato): a
// whole number of 48ths of an octave, up or down alike, so that repeated steps wander in
// log space. The result is rounded toward the number it came from, so that no move goes
// past its reach: a number whose unit is coarser than that (a duration of 0.3 s, held in
// tenths) stays as it is.
// By a step for what it hears in differences (a level, a pulse width, bits): a whole
// number of units up or down.
// With the pitch, for the tone's frequencies: a ratio as above, drawn once and shared by
// every frequency of the lines a press moves, so the notes of an arpeggio or a sweep keep
// their intervals and their direction.
// Kept, for an interval from the tone (a pitch step's semitones): the shared ratio moves
// the notes at both its ends, and the interval itself stays.
enum class Walk { Ratio, Step, Pitch, Kept };

// Up to two semitones (8/48 of an octave) for the tone's frequencies and the filters'
// cutoffs.
inline constexpr int kPitchReach = 8;
// Up to 2^(3/48) - 1 = 4.4 % for what sets how long a sound lasts: times (durations, the
// shape's times, an echo's delay) and the levels that decide how long it is heard (the
// sustain level, the share each echo keeps). A random walk of such moves, taken at half the
// presses, keeps a sound's length within about a factor of 1.3 over thirty presses; one of
// a few units would not (a sustain walking from 5 % to 40 % rings out for the whole tone).
inline constexpr int kLengthReach = 3;
// Up to a quarter of an octave for a vibrato's depth and rate.
inline constexpr int kRatioReach = 12;

class WalkRule {
 public:
  // `reach` is the largest move: in 48ths of an octave (1 to 48) for a ratio or the pitch,
  // in units (1 or more) for a step, and 0 for a number kept. Anything else stops the build
  // where the rule is written.
  consteval WalkRule(Walk walk, int reach) : walk_(walk), reach_(reach) {
    const bool ratio = walk == Walk::Ratio || walk == Walk::Pitch;
    if (walk == Walk::Kept ? reach != 0 : reach < 1 || (ratio && reach > 48))
      throw "a walk moves by 1 or more, a ratio by an octave at most, and a kept number by nothing";
  }

  constexpr Walk walk() const { return walk_; }
  constexpr int reach() const { return reach_; }

 private:
  Walk walk_;
  int reach_;
};

// The usual rules.
inline constexpr WalkRule kPitchWalk{Walk::Pitch, kPitchReach};
inline constexpr WalkRule kCutoffWalk{Walk::Ratio, kPitchReach};
inline constexpr WalkRule kLengthWalk{Walk::Ratio, kLengthReach};
inline constexpr WalkRule kRatioWalk{Walk::Ratio, kRatioReach};
inline constexpr WalkRule kKeptWithThePitch{Walk::Kept, 0};
consteval WalkRule stepWalk(int reach) { return WalkRule{Walk::Step, reach}; }
consteval WalkRule ratioWalk(int reach) { return WalkRule{Walk::Ratio, reach}; }

}  // namespace wobble
