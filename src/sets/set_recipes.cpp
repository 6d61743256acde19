/*
 * Builds the SetItems of variations and surprises by stacking text edits in a fixed order: the
 * recipe (mutated or generated), then a Seed line, then the levelling line, and last the marker
 * lines of its NAME.apr file, so the sound is made from the very text that is written.
 * withSeedLine and withLoudnessLine split the recipe into lines, find their place past comments
 * and blanks, and join the lines back.
 */
#include "sets/set_recipes.h"

#include "recipe/mutate.h"
#include "recipe/recipe_file.h"
#include "recipe/recipe_text.h"

namespace wobble {
namespace {

// Puts one line break between lines and none after the last, so an empty last line restores a
// final break: {"a", "b", ""} gives "a\nb\n".
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

bool isCommentOrBlank(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == '<';
}

}  // namespace

std::string withSeedLine(std::string_view recipe, std::uint64_t seed) {
  std::vector<std::string> lines = recipeLines(recipe);
  std::size_t at = 0;
  while (at < lines.size() && isCommentOrBlank(lines[at])) ++at;
  if (at < lines.size() && splitRecipeLine(lines[at]).keyword == "seed") return std::string(recipe);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "Seed " + std::to_string(seed));
  return joined(lines);
}

std::string withLoudnessLine(std::string_view recipe, const EffectSettings& loudness) {
  std::vector<std::string> lines = recipeLines(recipe);
  // A final line break leaves an empty last line: the levelling goes before it.
  const bool endsWithBreak = !lines.empty() && lines.back().empty();
  if (endsWithBreak) lines.pop_back();
  std::size_t last = lines.size();
  while (last > 0 && isCommentOrBlank(lines[last - 1])) --last;
  const std::string line = effectLine(loudness);
  // Trailing comments and blanks are skipped only to find an existing Loudness line to replace in
  // place. A new line is added after them, at the very end.
  if (last > 0 && splitRecipeLine(lines[last - 1]).keyword == "loudness") {
    lines[last - 1] = line;
  } else {
    lines.push_back(line);
  }
  // Example: "Tone\nLoudness -16\n" splits into three lines. The empty one is dropped, the
  // Loudness line is replaced, and the empty line is put back, so the final break survives.
  if (endsWithBreak) lines.emplace_back();
  return joined(lines);
}

std::string variationName(std::string_view stem, int index, int count) {
  // Example: count 9 and index 3 give "stem-03"; count 150 and index 7 give "stem-007".
  const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
  std::string number = std::to_string(index);
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return std::string(stem) + '-' + number;
}

std::vector<SetItem> variationItems(const VariationPlan& plan) {
  std::vector<SetItem> items;
  items.reserve(static_cast<std::size_t>(std::max(plan.count, 0)));
  for (int i = 1; i <= plan.count; ++i) {
    const std::uint64_t seed = plan.firstSeed + static_cast<std::uint64_t>(i - 1);
    SetItem item;
    item.name = variationName(plan.stem, i, plan.count);
    // One seed drives both the mutation and the noise, so that number alone reproduces the whole
    // variation.
    std::string text = withSeedLine(mutateRecipe(plan.recipeText, seed, {}, plan.sampleRate), seed);
    if (plan.loudness) text = withLoudnessLine(text, *plan.loudness);
    item.recipeText = withMarkerLines(text, item.name + ".apr");
    item.title = item.name;
    item.recipeColumn = plan.recipeColumn;
    item.recipePath = plan.recipePath;
    item.seed = seed;
    item.writeRecipe = plan.writeRecipes;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<SetItem> surpriseItems(SurpriseKind kind, std::uint64_t firstSeed, int count, int sampleRate,
                                   const std::optional<EffectSettings>& loudness) {
  std::vector<SetItem> items;
  items.reserve(static_cast<std::size_t>(std::max(count, 0)));
  const std::string_view word = surpriseKindRow(kind).word;
  for (int i = 1; i <= count; ++i) {
    const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(i - 1);
    SetItem item;
    item.name = variationName(word, i, count);
    std::string text = surpriseRecipe(kind, seed, sampleRate);
    if (loudness) text = withLoudnessLine(text, *loudness);
    item.recipeText = withMarkerLines(recipeEditorText(text), item.name + ".apr");
    item.title = item.name;
    // Every surprise writes its recipe, so the manifest names that written file.
    item.recipeColumn = item.name + ".apr";
    item.seed = seed;
    item.writeRecipe = true;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace wobble
