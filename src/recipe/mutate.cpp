#include "recipe/mutate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/walk_rule.h"
#include "recipe/number_rules.h"
#include "recipe/recipe_random.h"
#include "recipe/recipe_text.h"
#include "synth/wave_style.h"

namespace wobble {
namespace {

// 2^(i/48) for i = 0..47 in millionths: the walk works in whole numbers, so a seed moves a
// number the same way on every machine.
constexpr std::array<std::int64_t, 48> kOctave48ths = {
    1000000, 1014545, 1029302, 1044274, 1059463, 1074873, 1090508, 1106370, 1122462, 1138789, 1155353, 1172158,
    1189207, 1206505, 1224054, 1241858, 1259921, 1278247, 1296840, 1315703, 1334840, 1354256, 1373954, 1393938,
    1414214, 1434784, 1455653, 1476826, 1498307, 1520100, 1542211, 1564643, 1587401, 1610490, 1633915, 1657681,
    1681793, 1706255, 1731073, 1756252, 1781797, 1807714, 1834008, 1860684, 1887749, 1915207, 1943064, 1971327};

// `value` (1 or more) times 2^(steps/48), rounded toward `value`, so that the result never
// lies further from it than the ratio.
std::int64_t timesOctaveSteps(std::int64_t value, int steps) {
  const int octaves = steps >= 0 ? steps / 48 : -((-steps + 47) / 48);
  const int rest = steps - octaves * 48;
  std::int64_t numerator = value * kOctave48ths[static_cast<std::size_t>(rest)];
  std::int64_t denominator = 1000000;
  if (octaves >= 0) {
    numerator <<= octaves;
  } else {
    denominator <<= -octaves;
  }
  return steps >= 0 ? numerator / denominator : (numerator + denominator - 1) / denominator;
}

// The whole values a number walks among: those of its sign, without 0 where 0 is off or
// a ratio cannot leave it.
struct WalkSpan {
  std::int64_t lowest;
  std::int64_t highest;
  bool negative;  // the number and its span are of negative values, walked as magnitudes
};

WalkSpan walkSpan(const NumberRule& rule, std::int64_t value) {
  if (value < 0) return {std::max<std::int64_t>(1, -rule.max), -rule.min, true};
  const bool ratio = rule.walk.walk() == Walk::Ratio || rule.walk.walk() == Walk::Pitch;
  return {rule.zeroStays || ratio ? std::max<std::int64_t>(rule.min, 1) : rule.min, rule.max, false};
}

// Where one move of `move` takes `magnitude` (within the span, at least 1 for a ratio). A
// move past an end comes back from it by as much as it went beyond: in log space for a
// ratio, in units for a step.
std::int64_t movedBy(const NumberRule& rule, std::int64_t magnitude, int move, const WalkSpan& span) {
  const std::int64_t lowest = span.lowest;
  const std::int64_t highest = span.highest;
  std::int64_t moved = 0;
  if (rule.walk.walk() == Walk::Step) {
    moved = magnitude + move;
    if (moved > highest) moved = 2 * highest - moved;
    if (moved < lowest) moved = 2 * lowest - moved;
  } else {
    moved = timesOctaveSteps(magnitude, move);
    if (moved > highest) moved = highest * highest / moved;
    if (moved < lowest) moved = moved > 0 ? (lowest * lowest + moved - 1) / moved : 2 * lowest - moved;
  }
  return std::clamp(moved, lowest, highest);
}

// Every value one move of the rule takes `value` to, other than `value` itself, one per
// move (-reach..-1, 1..reach): a draw among them is a draw of the moves that change it. A
// number that no move changes has none, and does not count as movable.
std::vector<std::int64_t> reachableValues(const NumberRule& rule, std::int64_t value) {
  std::vector<std::int64_t> values;
  const WalkSpan span = walkSpan(rule, value);
  if (span.highest <= span.lowest) return values;
  const std::int64_t magnitude = span.negative ? -value : value;
  const int reach = rule.walk.reach();
  for (int move = -reach; move <= reach; ++move) {
    if (move == 0) continue;
    const std::int64_t moved = movedBy(rule, magnitude, move, span);
    if (moved != magnitude) values.push_back(span.negative ? -moved : moved);
  }
  return values;
}

// A tone's style changes now and then for another of its family, whose partials lie alike,
// so the pitch the ear follows stays the note: the five whose strongest partial is the
// note, and chunosta and organ, whose partials are equally strong. A noise keeps its own:
// noise guided by a tone is a pitched hiss, no rumble, and plain noise has no pitch to keep.
// The style list holds the five, then chunosta and organ, then the two noises.
static_assert(kStyleListNames[0] == "sine" && kStyleListNames[4] == "triangle" && kStyleListNames[5] == "chunosta" &&
              kStyleListNames[6] == "organ" && kStyleListNames[7] == "noise" && kStyleListNames.size() == 9);
constexpr std::span<const std::string_view> kNoteStyles(kStyleListNames.data(), 5);
constexpr std::span<const std::string_view> kEqualPartialStyles(kStyleListNames.data() + 5, 2);
constexpr int kStyleChangePercent = 12;
// The share of the numbers in the lines that move in one mutation.
constexpr int kNumberMovePercent = 50;

// One number of a line that may move, with the values its moves reach.
struct Movable {
  std::size_t line;
  std::size_t token;
  NumberRule rule;
  std::int64_t units;
  std::vector<std::int64_t> reachable;  // empty for the tone's frequencies, which move together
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

// A token as the interpreter reads the rule's number, in whole units within its range.
std::optional<std::int64_t> unitsOf(const NumberRule& rule, const std::string& token) {
  if (rule.digitsOnly) {
    const std::optional<std::uint64_t> whole = readDigitsUpTo(token, static_cast<std::uint64_t>(rule.max));
    if (!whole || static_cast<std::int64_t>(*whole) < rule.min) return std::nullopt;
    return static_cast<std::int64_t>(*whole);
  }
  double value = 0.0;
  int units = 0;
  if (!readPlainNumber(token, value) || !wholeUnitsWithin(value, rule.unitsPerRecipeUnit, static_cast<int>(rule.min),
                                                          static_cast<int>(rule.max), units)) {
    return std::nullopt;
  }
  return units;
}

std::string unitsToken(const NumberRule& rule, std::int64_t units) {
  return rule.digitsOnly ? std::to_string(units) : unitsText(static_cast<int>(units), rule.unitsPerRecipeUnit);
}

// The moves (in 48ths of an octave) of the shared ratio that keep every one of the tone's
// frequencies within its range and change at least one of them.
std::vector<int> pitchMoves(const std::vector<const Movable*>& frequencies) {
  std::vector<int> moves;
  for (int move = -kPitchReach; move <= kPitchReach; ++move) {
    if (move == 0) continue;
    bool within = true;
    bool changes = false;
    for (const Movable* m : frequencies) {
      const std::int64_t moved = timesOctaveSteps(m->units, move);
      within = within && moved >= std::max<std::int64_t>(m->rule.min, 1) && moved <= m->rule.max;
      changes = changes || moved != m->units;
    }
    if (within && changes) moves.push_back(move);
  }
  return moves;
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
        (styleFamilyIndex(kNoteStyles, p.tokens[0]) || styleFamilyIndex(kEqualPartialStyles, p.tokens[0]))) {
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
    bool off = false;
    for (std::size_t t = 0; t < p.tokens.size() && readable; ++t) {
      const NumberRule& rule = *row->numbers[t];
      const std::optional<std::int64_t> units = unitsOf(rule, p.tokens[t]);
      readable = units.has_value();
      if (!readable) break;
      // A vibrato or a pitch step that is off (its first number 0) keeps its rate or time too.
      if (rule.zeroStays && *units == 0) {
        off = off || t == 0;
        continue;
      }
      if (rule.walk.walk() == Walk::Kept) continue;
      Movable m{index, t, rule, *units, {}};
      if (rule.walk.walk() != Walk::Pitch) {
        m.reachable = reachableValues(rule, *units);
        if (m.reachable.empty()) continue;
      }
      found.push_back(std::move(m));
    }
    if (!readable || off) continue;
    movables.insert(movables.end(), found.begin(), found.end());
    parts[index] = std::move(p);
  }

  // What moves as one: each number by itself, and the tone's frequencies together, at the
  // place of the first of them.
  std::vector<const Movable*> frequencies;
  for (const Movable& m : movables) {
    if (m.rule.walk.walk() == Walk::Pitch) frequencies.push_back(&m);
  }
  const std::vector<int> sharedMoves = pitchMoves(frequencies);
  std::vector<const Movable*> units;
  for (const Movable& m : movables) {
    if (m.rule.walk.walk() != Walk::Pitch || (&m == frequencies.front() && !sharedMoves.empty())) units.push_back(&m);
  }

  // Which move: about half of them, and at least one.
  std::vector<bool> moves(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) moves[i] = random.chance(kNumberMovePercent);
  bool styleChanged = false;
  for (const std::size_t index : styleLines) {
    if (!random.chance(kStyleChangePercent)) continue;
    LineParts& p = *parts[index];
    const bool note = styleFamilyIndex(kNoteStyles, p.tokens[0]).has_value();
    const std::span<const std::string_view> family = note ? kNoteStyles : kEqualPartialStyles;
    const std::size_t now = *styleFamilyIndex(family, p.tokens[0]);
    // Another style of the family, each alike.
    const auto other = static_cast<std::size_t>(random.between(1, static_cast<int>(family.size()) - 1));
    p.tokens[0] = std::string(family[(now + other) % family.size()]);
    p.changed = true;
    styleChanged = true;
  }
  if (!styleChanged && !units.empty() && std::none_of(moves.begin(), moves.end(), [](bool m) { return m; })) {
    moves[static_cast<std::size_t>(random.between(0, static_cast<int>(units.size()) - 1))] = true;
  }

  const auto write = [&](const Movable& m, std::int64_t value) {
    LineParts& p = *parts[m.line];
    p.tokens[m.token] = unitsToken(m.rule, value);
    p.changed = true;
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (!moves[i]) continue;
    const Movable& m = *units[i];
    if (m.rule.walk.walk() == Walk::Pitch) {
      const int move = random.pick(sharedMoves);
      for (const Movable* f : frequencies) {
        const std::int64_t moved = timesOctaveSteps(f->units, move);
        if (moved != f->units) write(*f, moved);
      }
    } else {
      write(m, random.pick(m.reachable));
    }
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
