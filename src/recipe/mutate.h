#pragma once
// Mutate: the same recipe with its numbers moved a little (frequencies, durations, levels,
// the shape's and the effects' values, now and then a style), every keyword and line kept
// where it was. Each number walks at random in both directions and reflects at the ends of
// its range, so mutating again and again wanders over the range instead of settling.

#include <climits>
#include <cstdint>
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
// and every keyword as written stay byte for byte. A number at 0 that switches its setting
// off (an attack, a level, a pitch step) stays 0, with the rate or time of a vibrato or a
// pitch step that is off, and a pitch step keeps its direction.
// Numbers that the interpreter would refuse, and lines it does not know, are left alone.
// The ranges are those of a recipe run at `sampleRate` (a filter's cutoff, a frequency).
// Unless nothing in the lines can change, at least one number or style changes.
std::string mutateRecipe(std::string_view recipe, std::uint64_t seed, RecipeLineRange lines = {},
                         int sampleRate = OutputFormat{}.sampleRate);

}  // namespace wobble
