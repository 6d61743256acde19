#pragma once
// How Mutate moves one number of a keyword's line. Each number's row names its rule, so a
// keyword added without one does not compile, and a rule that cannot move (a reach of 0)
// cannot be written.

namespace wobble {

// By a ratio for what the ear hears in proportion (frequencies, times, the Q): a whole
// number of 48ths of an octave, up or down alike, so that repeated steps wander in log
// space. By a step for what it hears in differences (percents, semitones, bits): a whole
// number of units up or down.
enum class Walk { Ratio, Step };

// Up to a quarter of an octave for frequencies and times.
inline constexpr int kRatioReach = 12;

class WalkRule {
 public:
  // `reach` is the largest move: in 48ths of an octave (1 to 48), or in units (1 or more).
  // Anything else stops the build where the rule is written.
  consteval WalkRule(Walk walk, int reach) : walk_(walk), reach_(reach) {
    if (reach < 1 || (walk == Walk::Ratio && reach > 48))
      throw "a walk moves by 1 or more, a ratio by an octave at most";
  }

  constexpr Walk walk() const { return walk_; }
  constexpr int reach() const { return reach_; }

 private:
  Walk walk_;
  int reach_;
};

// The usual rules: frequencies and times by up to a quarter of an octave; a number of
// units by up to `reach`.
inline constexpr WalkRule kRatioWalk{Walk::Ratio, kRatioReach};
consteval WalkRule stepWalk(int reach) { return WalkRule{Walk::Step, reach}; }
consteval WalkRule ratioWalk(int reach) { return WalkRule{Walk::Ratio, reach}; }

}  // namespace wobble
