#pragma once
// The recipe language's keywords, each with what a line of it does, and the first lines of
// the warnings a run gives. The interpreter looks keywords up here; anything else that
// needs to list them (the fuzzer, the tests) reads them from here too.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "workbench/effect_settings.h"
#include "workbench/shape_settings.h"

namespace wobble {

// One line being run and what a run carries from line to line. Only the interpreter
// knows its insides.
struct RecipeStep;

// What a line takes after its keyword, for a hint in the recipe editor. The numbers of the
// keywords that take them are described by their rules (recipe/number_rules.h).
enum class RecipeArgument { None, Numbers, Switch, Style, Notes, Keys };

struct RecipeKeyword {
  std::string_view word;  // as the help and captured lines write it; a recipe may use any case
  void (*run)(RecipeStep& step);
  RecipeArgument argument = RecipeArgument::None;
};

// In the order the README lists them: the panel's and the generators' keywords, the
// operations, Reset, the shape's keywords and the effects (these three made from their
// tables' rows), and Seed.
extern const std::span<const RecipeKeyword> kRecipeKeywords;

// The entry for a split line's (lowercased) keyword, or null when there is none.
const RecipeKeyword* findRecipeKeyword(std::string_view keyword);

// The first line of each warning; the second quotes the lowercased argument or keyword.
inline constexpr std::string_view kUnknownStyleWarning = "Unrecognized recipe style";
inline constexpr std::string_view kSweepSwitchWarning = "Unrecognized sweep parameter";
inline constexpr std::string_view kFadeInSwitchWarning = "Unrecognized fadein parameter";
inline constexpr std::string_view kFadeOutSwitchWarning = "Unrecognized fadeout parameter";
inline constexpr std::string_view kSmoothSwitchWarning = "Unrecognized smooth parameter";
inline constexpr std::string_view kChordNoteWarning = "Invalid chord note";
inline constexpr std::string_view kSeedWarning = "Unrecognized seed parameter";
inline constexpr std::string_view kUnknownKeywordWarning = "Unrecognized recipe process";

// Every first line a warning can have: the ones above and Loudness's stop at the peak
// ceiling, then each shape keyword's and each effect's.
inline constexpr auto kRecipeWarnings = [] {
  constexpr std::array<std::string_view, 9> kFixed = {
      kUnknownStyleWarning, kSweepSwitchWarning, kFadeInSwitchWarning,   kFadeOutSwitchWarning,  kSmoothSwitchWarning,
      kChordNoteWarning,    kSeedWarning,        kUnknownKeywordWarning, kLoudnessCeilingWarning};
  std::array<std::string_view, kFixed.size() + kShapeKeywords.size() + kEffectKeywords.size()> all{};
  std::size_t i = 0;
  for (std::string_view text : kFixed) all[i++] = text;
  for (const ShapeKeyword& keyword : kShapeKeywords) all[i++] = keyword.warning;
  for (const EffectKeyword& keyword : kEffectKeywords) all[i++] = keyword.warning;
  return all;
}();

}  // namespace wobble
