/*
 * Builds the help text for one recipe keyword. The text starts with the keyword's own spelling,
 * then one line on the argument it takes. For a keyword with numbers it adds a line per number:
 * its caption, its range, what happens when it is left out, and how a turn steps it. Number rules
 * come from numberRules for the given sample rate.
 */
#include "recipe/keyword_help.h"

#include <cstdint>

#include "core/number_text.h"
#include "core/panel_state.h"
#include "recipe/number_rules.h"
#include "recipe/recipe_keywords.h"
#include "recipe/recipe_text.h"
#include "synth/wave_style.h"

namespace wobble {
namespace {

// Digits-only numbers print as plain integers; the others go through unitsText at the rule's units
// per recipe unit.
std::string numberText(const NumberRule& rule, std::int64_t units) {
  if (rule.digitsOnly) return std::to_string(units);
  return unitsText(static_cast<int>(units), rule.unitsPerRecipeUnit);
}

// Example: a Share rule reads 100 / 20 = 5, giving 5 % a step, at least one unit. A Units rule
// moving 10 units gives the text of 10 units a step, with one unit under Shift.
std::string stepText(const NumberRule& rule) {
  const std::string unit = numberText(rule, 1);
  switch (rule.turn.turn()) {
    case Turn::Semitone: return "a semitone a step (Shift: a cent)";
    case Turn::Share: return std::to_string(100 / kTurnShareDivisor) + " % a step, at least " + unit;
    case Turn::Units:
      if (rule.turn.units() == 1) return unit + " a step";
      return numberText(rule, rule.turn.units()) + " a step (Shift: " + unit + ")";
  }
  // Reached only when turn() holds a value outside the enum.
  return {};
}

template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& names) {
  std::string text;
  for (std::string_view name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace

// An unknown keyword gives an empty string. A known numbers keyword with no row of rules gives
// just its word.
std::string keywordHelp(std::string_view keyword, int sampleRate) {
  const RecipeKeyword* entry = findRecipeKeyword(toLowerAscii(keyword));
  if (entry == nullptr) return {};
  std::string help(entry->word);
  switch (entry->argument) {
    case RecipeArgument::None: return help + "\nno argument";
    case RecipeArgument::Switch: return help + "\nOn or Off";
    case RecipeArgument::Style: return help + "\n" + joined(kStyleListNames);
    case RecipeArgument::Notes: return help + "\nnotes: " + joined(kNoteCaptions);
    case RecipeArgument::Keys: return help + "\nkeys 0-9, A-D, * and #; a space, - or . is a pause";
    case RecipeArgument::Numbers: break;
  }
  const std::vector<KeywordRules> rules = numberRules(sampleRate);
  const KeywordRules* row = findNumberRules(rules, keyword);
  if (row == nullptr) return help;
  for (int i = 0; i < row->count(); ++i) {
    const NumberRule& rule = *row->numbers[static_cast<std::size_t>(i)];
    help += "\n" + std::string(rule.caption) + ": " + numberText(rule, rule.min) + " to " + numberText(rule, rule.max);
    // Numbers from index required on may be left out, and the line says whether the current value
    // is kept or which default is used.
    if (i >= row->required) {
      help += row->leftOutKept ? ", kept when left out"
                               : ", " + numberText(rule, row->defaults[static_cast<std::size_t>(i)]) + " when left out";
    }
    help += ", " + stepText(rule);
  }
  return help;
}

}  // namespace wobble
