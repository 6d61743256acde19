#pragma once
// The recipes of a set: a recipe's variations and a run of surprises, each an ordinary
// recipe text that makes its sound by itself, so a file of the set can be made again from
// its recipe alone (`render NAME.apr`) or from the set's command.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recipe/surprise.h"
#include "sets/make_set.h"
#include "workbench/effect_settings.h"

namespace wobble {

// The text with a "Seed N" line before its first line that is not a comment ("< ... >") or
// blank, unless that line is a Seed line already: the noise of the whole sound then comes
// from N.
std::string withSeedLine(std::string_view recipe, std::uint64_t seed);

// The text levelled by `loudness` at its end: a last Loudness line is given its number,
// otherwise the line is added.
std::string withLoudnessLine(std::string_view recipe, const EffectSettings& loudness);

// "NAME-01" .. "NAME-NN": the number of variation `index` (from 1) of `count`, two digits
// at least and as many as the count has.
std::string variationName(std::string_view stem, int index, int count);

// What every variation of a set shares.
struct VariationPlan {
  std::string stem;                            // "step": the files are step-01 ...
  std::string recipeText;                      // the recipe varied, as editor text
  std::string recipeColumn;                    // the manifest's recipe column: the recipe file as given
  std::string recipePath;                      // the recipe file, whose time the outputs are compared with
  int count = 1;                               // variations 1 to count
  std::uint64_t firstSeed = 1;                 // variation i is mutated and seeded with firstSeed + i - 1
  std::optional<EffectSettings> loudness;      // written into each variation's recipe
  bool writeRecipes = false;                   // NAME-01.apr beside each sound
  int sampleRate = OutputFormat{}.sampleRate;  // the rate the mutation keeps its ranges in
};

// Variation i: the recipe mutated with its seed, its noise seeded by it too (withSeedLine),
// levelled as the plan asks, with the marker lines of a file NAME-0i.apr. The sound is made
// from exactly this text, whether or not it is written.
std::vector<SetItem> variationItems(const VariationPlan& plan);

// `count` surprises of `kind` with seeds firstSeed, firstSeed + 1, ..., as `surprise KIND
// --seed N` prints them, levelled to `loudness` when given, each written as KIND-01.apr ...
// beside its sound ("any" for Any).
std::vector<SetItem> surpriseItems(SurpriseKind kind, std::uint64_t firstSeed, int count, int sampleRate,
                                   const std::optional<EffectSettings>& loudness);

}  // namespace wobble
