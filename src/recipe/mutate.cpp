#include "recipe/mutate.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/number_text.h"
#include "core/walk_rule.h"
#include "recipe/recipe_random.h"
#include "recipe/recipe_text.h"
#include "synth/wave_style.h"
#include "workbench/effect_settings.h"
#include "workbench/shape_settings.h"

namespace wobble {
namespace {

struct NumberRule {
  int min;
  int max;
  int unitsPerRecipeUnit;
  WalkRule walk;
  // 0 switches the setting off (no attack, no level, no step): it stays 0, and the number
  // walks among the values that keep it on.
  bool zeroStays = false;
};

// 2^(i/48) for i = 0..47 in millionths: the walk works in whole numbers, so a seed moves a
// number the same way on every machine.
constexpr std::array<std::int64_t, 48> kOctave48ths = {
    1000000, 1014545, 1029302, 1044274, 1059463, 1074873, 1090508, 1106370, 1122462, 1138789, 1155353, 1172158,
    1189207, 1206505, 1224054, 1241858, 1259921, 1278247, 1296840, 1315703, 1334840, 1354256, 1373954, 1393938,
    1414214, 1434784, 1455653, 1476826, 1498307, 1520100, 1542211, 1564643, 1587401, 1610490, 1633915, 1657681,
    1681793, 1706255, 1731073, 1756252, 1781797, 1807714, 1834008, 1860684, 1887749, 1915207, 1943064, 1971327};

// `value` times 2^(steps/48), rounded to the nearest unit.
std::int64_t timesOctaveSteps(std::int64_t value, int steps) {
  const int octaves = steps >= 0 ? steps / 48 : -((-steps + 47) / 48);
  const int rest = steps - octaves * 48;
  std::int64_t scaled = value * kOctave48ths[static_cast<std::size_t>(rest)];
  if (octaves >= 0) {
    scaled <<= octaves;
  } else {
    scaled >>= -octaves;
  }
  return (scaled + 500000) / 1000000;
}

// One move of `value` (within lowest..highest, lowest at least 1 for a ratio). A move
// past an end comes back from it by as much as it went beyond: in log space for a ratio,
// in units for a step. A move that rounds back to the same value moves one unit instead,
// in its own direction, so small values move too.
// The draw of a move is bounded too: a draw of 0 is drawn again, up to kMoveDraws times, and
// then the move is one unit up. (A rule's reach is 1 or more, so the bound is all but
// never met.)
constexpr int kMoveDraws = 64;

int walk(const NumberRule& rule, int value, int lowest, int highest, RecipeRandom& random) {
  if (highest <= lowest) return value;
  const int reach = rule.walk.reach();
  int move = 0;
  for (int draw = 0; draw < kMoveDraws && move == 0; ++draw) move = random.between(-reach, reach);
  if (move == 0) move = 1;
  std::int64_t moved = 0;
  if (rule.walk.walk() == Walk::Ratio) {
    moved = timesOctaveSteps(value, move);
    if (moved == value) moved = value + (move > 0 ? 1 : -1);
    if (moved > highest) moved = std::int64_t{highest} * highest / moved;
    if (moved < lowest) {
      moved = moved > 0 ? (std::int64_t{lowest} * lowest + moved - 1) / moved : 2 * std::int64_t{lowest} - moved;
    }
  } else {
    moved = std::int64_t{value} + move;
    if (moved > highest) moved = 2 * std::int64_t{highest} - moved;
    if (moved < lowest) moved = 2 * std::int64_t{lowest} - moved;
  }
  return static_cast<int>(std::clamp<std::int64_t>(moved, lowest, highest));
}

// A keyword whose numbers Mutate moves, with their rules. The unused second number of a
// keyword of one number has no units.
struct KeywordRules {
  std::string_view word;
  std::array<std::optional<NumberRule>, 2> numbers;
};

std::vector<KeywordRules> numberRules(int sampleRate) {
  const int highestHz = sampleRate / 2 - 1;  // where the synthesis clamps a frequency
  std::vector<KeywordRules> rules = {
      {"Frequency", {NumberRule{20, highestHz, 1, kRatioWalk}}},
      {"FreqStop", {NumberRule{20, highestHz, 1, kRatioWalk}}},
      {"Duration", {NumberRule{1, kDurationSliderMax, 10, kRatioWalk}}},
      {"Amplitude", {NumberRule{0, 100, 1, stepWalk(6), true}}},
      {"DTMFduration", {NumberRule{kDtmfSpinMin, kDtmfSpinMax, 10, kRatioWalk}}},
  };
  // Each shape number walks by its row's rule; one whose range holds 0 is switched off there.
  for (const ShapeKeyword& keyword : kShapeKeywords) {
    KeywordRules row{keyword.word, {}};
    for (std::size_t i = 0; i < static_cast<std::size_t>(keyword.count); ++i) {
      const ShapeNumber& number = keyword.numbers[i];
      row.numbers[i] = NumberRule{number.min, number.max, number.unitsPerRecipeUnit, number.walk, number.min <= 0};
    }
    rules.push_back(row);
  }
  for (const EffectKeyword& keyword : kEffectKeywords) {
    KeywordRules row{keyword.word, {}};
    for (std::size_t i = 0; i < static_cast<std::size_t>(keyword.count); ++i) {
      const EffectNumber& number = keyword.numbers[i];
      row.numbers[i] =
          NumberRule{number.min, effectNumberMax(number, sampleRate), number.unitsPerRecipeUnit, number.walk};
    }
    rules.push_back(row);
  }
  return rules;
}

// Styles change only within their family, so a tone stays a tone and noise noise.
// The style list holds the seven tones first, then the two noises.
constexpr std::size_t kToneStyleCount = 7;
static_assert(kStyleListNames[kToneStyleCount] == "noise" && kStyleListNames.size() == kToneStyleCount + 2);
constexpr std::span<const std::string_view> kToneFamily(kStyleListNames.data(), kToneStyleCount);
constexpr std::span<const std::string_view> kNoiseFamily(kStyleListNames.data() + kToneStyleCount, 2);
constexpr int kStyleChangePercent = 12;
// The share of the numbers in the lines that move in one mutation.
constexpr int kNumberMovePercent = 50;

// One number of a line that may move.
struct Movable {
  std::size_t line;
  std::size_t token;
  NumberRule rule;
  int units;
};

// A line taken apart: its keyword as written and its argument's tokens.
struct LineParts {
  std::string keyword;
  std::vector<std::string> tokens;
  std::string ending;  // a CR before the line break, kept
  bool changed = false;
};

std::vector<std::string> tokensOf(std::string_view argument) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while ((at = argument.find_first_not_of(" \t", at)) != std::string_view::npos) {
    const std::size_t end = std::min(argument.find_first_of(" \t", at), argument.size());
    tokens.emplace_back(argument.substr(at, end - at));
    at = end;
  }
  return tokens;
}

std::optional<std::size_t> styleFamilyIndex(std::span<const std::string_view> family, std::string_view word) {
  const std::string lowered = toLowerAscii(word);
  for (std::size_t i = 0; i < family.size(); ++i) {
    if (equalsLowercased(lowered, family[i])) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string mutateRecipe(std::string_view recipe, std::uint64_t seed, RecipeLineRange lines, int sampleRate) {
  const std::vector<KeywordRules> rules = numberRules(sampleRate);
  RecipeRandom random(seed);

  // The text split at its line breaks, each line as it stands.
  std::vector<std::string_view> raw;
  for (std::size_t start = 0;;) {
    const std::size_t end = recipe.find('\n', start);
    raw.push_back(recipe.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  std::vector<std::optional<LineParts>> parts(raw.size());
  std::vector<Movable> movables;
  std::vector<std::size_t> styleLines;
  for (std::size_t index = 0; index < raw.size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    if (number < lines.first || number > lines.last) continue;
    std::string_view line = raw[index];
    LineParts p;
    if (!line.empty() && line.back() == '\r') {
      p.ending = "\r";
      line.remove_suffix(1);
    }
    const std::size_t space = line.find(' ');
    // Blank lines, comments and lines of one word have nothing to move.
    if (space == std::string_view::npos || space == 0 || line.front() == '<') continue;
    p.keyword = std::string(line.substr(0, space));
    p.tokens = tokensOf(line.substr(space + 1));
    const std::string keyword = toLowerAscii(p.keyword);
    if (keyword == "style" && p.tokens.size() == 1 &&
        (styleFamilyIndex(kToneFamily, p.tokens[0]) || styleFamilyIndex(kNoiseFamily, p.tokens[0]))) {
      styleLines.push_back(index);
      parts[index] = std::move(p);
      continue;
    }
    const auto row = std::find_if(rules.begin(), rules.end(),
                                  [&](const KeywordRules& r) { return equalsLowercased(keyword, r.word); });
    if (row == rules.end()) continue;
    const std::size_t count = static_cast<std::size_t>(
        std::count_if(row->numbers.begin(), row->numbers.end(), [](const auto& r) { return r.has_value(); }));
    if (p.tokens.empty() || p.tokens.size() > count) continue;
    // The line's numbers as the interpreter reads them, or the line is left alone.
    std::vector<Movable> found;
    bool readable = true;
    for (std::size_t t = 0; t < p.tokens.size() && readable; ++t) {
      const NumberRule& rule = *row->numbers[t];
      double value = 0.0;
      int units = 0;
      readable = readPlainNumber(p.tokens[t], value) &&
                 wholeUnitsWithin(value, rule.unitsPerRecipeUnit, rule.min, rule.max, units);
      if (readable && !(rule.zeroStays && units == 0)) found.push_back({index, t, rule, units});
    }
    if (!readable) continue;
    // A vibrato or a pitch step that is off (its first number 0) keeps its rate or time too.
    if (found.empty() || found.front().token != 0) found.clear();
    movables.insert(movables.end(), found.begin(), found.end());
    parts[index] = std::move(p);
  }

  // Which numbers move: about half of them, and at least one.
  std::vector<bool> moves(movables.size());
  for (std::size_t i = 0; i < movables.size(); ++i) moves[i] = random.chance(kNumberMovePercent);
  bool styleChanged = false;
  for (const std::size_t index : styleLines) {
    if (!random.chance(kStyleChangePercent)) continue;
    LineParts& p = *parts[index];
    const bool tone = styleFamilyIndex(kToneFamily, p.tokens[0]).has_value();
    const std::span<const std::string_view> family = tone ? kToneFamily : kNoiseFamily;
    const std::size_t now = *styleFamilyIndex(family, p.tokens[0]);
    // Another style of the family, each alike.
    const auto other = static_cast<std::size_t>(random.between(1, static_cast<int>(family.size()) - 1));
    p.tokens[0] = std::string(family[(now + other) % family.size()]);
    p.changed = true;
    styleChanged = true;
  }
  if (!styleChanged && !movables.empty() && std::none_of(moves.begin(), moves.end(), [](bool m) { return m; })) {
    moves[static_cast<std::size_t>(random.between(0, static_cast<int>(movables.size()) - 1))] = true;
  }

  for (std::size_t i = 0; i < movables.size(); ++i) {
    if (!moves[i]) continue;
    const Movable& m = movables[i];
    const NumberRule& rule = m.rule;
    // A number kept on walks among the values of its sign that are not 0.
    int value = m.units;
    int lowest = rule.min;
    int highest = rule.max;
    const bool negative = value < 0;
    if (negative) {
      value = -value;
      lowest = std::max(1, -rule.max);
      highest = -rule.min;
    } else if (rule.zeroStays || rule.walk.walk() == Walk::Ratio) {
      lowest = std::max(lowest, 1);
    }
    int moved = walk(rule, value, lowest, highest, random);
    if (negative) moved = -moved;
    LineParts& p = *parts[m.line];
    p.tokens[m.token] = unitsText(moved, rule.unitsPerRecipeUnit);
    p.changed = true;
  }

  std::string out;
  out.reserve(recipe.size() + 16);
  for (std::size_t index = 0; index < raw.size(); ++index) {
    if (index > 0) out += '\n';
    const std::optional<LineParts>& p = parts[index];
    if (!p || !p->changed) {
      out += raw[index];
      continue;
    }
    out += p->keyword;
    for (const std::string& token : p->tokens) out += ' ' + token;
    out += p->ending;
  }
  return out;
}

}  // namespace wobble
