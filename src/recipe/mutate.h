#pragma once
// Mutate: the same recipe with its numbers moved a little (frequencies, durations, levels,
// the shape's and the effects' values, a seed, now and then a tone's style for one of like
// partials), every keyword and line
// kept where it was. Each number walks at random in both directions and reflects at the
// ends of its range, so mutating again and again wanders over the range instead of
// settling; the walks are small enough that the sound keeps its kind (core/walk_rule.h).

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/output_format.h"

namespace wobble {

// Lines counted from 1, both ends included.
struct RecipeLineRange {
  int first = 1;
  int last = INT_MAX;
};

// The recipe with the numbers of lines `lines` mutated; the other lines, the line breaks
// and every keyword as written stay byte for byte. The tone's frequencies in those lines
// move together, by one ratio of up to two semitones, so an arpeggio or a sweep keeps its
// intervals and its direction, and a pitch step keeps its interval; times, a sustain level
// and an echo's share move by at most 4.4 %, and one whose unit is coarser than that stays; a
// noise keeps its style. A number at 0 that switches its
// setting off (an attack, a level, a pitch step) stays 0, with the rate or time of a
// vibrato or a pitch step that is off.
// Numbers that the interpreter would refuse, and lines it does not know, are left alone.
// The ranges are those of a recipe run at `sampleRate` (a filter's cutoff, a frequency).
// Unless nothing in the lines can change, at least one number or style changes.
std::string mutateRecipe(std::string_view recipe, std::uint64_t seed, RecipeLineRange lines = {},
                         int sampleRate = OutputFormat{}.sampleRate);
// The same text, handed to `write` in pieces as it is made, so that a long recipe is not
// held twice; `write` returns false to stop. Returns whether every piece was written.
bool mutateRecipe(std::string_view recipe, std::uint64_t seed, RecipeLineRange lines, int sampleRate,
                  const std::function<bool(std::string_view)>& write);

}  // namespace wobble
