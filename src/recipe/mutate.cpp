#include "recipe/mutate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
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

// One number of a line that may move. The values its moves reach are worked out again
// where they are needed rather than kept: a long recipe has millions of numbers.
struct Movable {
  std::size_t token;
  const NumberRule* rule;
  std::int64_t units;
};

// A line taken apart: its keyword as written and its argument's tokens.
struct LineParts {
  std::string keyword;
  std::vector<std::string> tokens;
  bool carriageReturn = false;  // a CR before the line break, kept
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
// frequencies within its range and change at least one of them, gathered one frequency at
// a time.
class PitchMoves {
 public:
  void add(const Movable& m) {
    for (int move = -kPitchReach; move <= kPitchReach; ++move) {
      const std::int64_t moved = timesOctaveSteps(m.units, move);
      const auto at = static_cast<std::size_t>(move + kPitchReach);
      within_[at] = within_[at] && moved >= std::max<std::int64_t>(m.rule->min, 1) && moved <= m.rule->max;
      changes_[at] = changes_[at] || moved != m.units;
    }
  }
  std::vector<int> moves() const {
    std::vector<int> moves;
    for (int move = -kPitchReach; move <= kPitchReach; ++move) {
      const auto at = static_cast<std::size_t>(move + kPitchReach);
      if (move != 0 && within_[at] && changes_[at]) moves.push_back(move);
    }
    return moves;
  }

 private:
  std::array<bool, 2 * kPitchReach + 1> within_ = filled(true);
  std::array<bool, 2 * kPitchReach + 1> changes_ = filled(false);
  static constexpr std::array<bool, 2 * kPitchReach + 1> filled(bool value) {
    std::array<bool, 2 * kPitchReach + 1> all{};
    all.fill(value);
    return all;
  }
};

// What a line of the recipe is to the mutation.
enum class LineKind {
  Kept,     // nothing in it can move: a comment, an unknown or unreadable line, a switched-off setting
  Style,    // a tone's style that may change for another of its family
  Numbers,  // a line whose numbers in `found` may move
};

// Takes `line` (without its LF) apart into `p` and the numbers that may move into `found`.
LineKind readLine(std::string_view line, const std::vector<KeywordRules>& rules, LineParts& p,
                  std::vector<Movable>& found) {
  p.carriageReturn = false;
  p.changed = false;
  found.clear();
  if (!line.empty() && line.back() == '\r') {
    p.carriageReturn = true;
    line.remove_suffix(1);
  }
  const std::size_t space = line.find(' ');
  // Blank lines, comments and lines of one word have nothing to move.
  if (space == std::string_view::npos || space == 0 || line.front() == '<') return LineKind::Kept;
  p.keyword = std::string(line.substr(0, space));
  p.tokens = tokensOf(line.substr(space + 1));
  const std::string keyword = toLowerAscii(p.keyword);
  if (keyword == "style" && p.tokens.size() == 1 &&
      (styleFamilyIndex(kNoteStyles, p.tokens[0]) || styleFamilyIndex(kEqualPartialStyles, p.tokens[0]))) {
    return LineKind::Style;
  }
  const auto row = std::find_if(rules.begin(), rules.end(),
                                [&](const KeywordRules& r) { return equalsLowercased(keyword, r.word); });
  if (row == rules.end()) return LineKind::Kept;
  const std::size_t count = static_cast<std::size_t>(
      std::count_if(row->numbers.begin(), row->numbers.end(), [](const auto& r) { return r.has_value(); }));
  if (p.tokens.empty() || p.tokens.size() > count) return LineKind::Kept;
  // The line's numbers as the interpreter reads them, or the line is left alone.
  for (std::size_t t = 0; t < p.tokens.size(); ++t) {
    const NumberRule& rule = *row->numbers[t];
    const std::optional<std::int64_t> units = unitsOf(rule, p.tokens[t]);
    if (!units) return LineKind::Kept;
    // A vibrato or a pitch step that is off (its first number 0) keeps its rate or time too.
    if (rule.zeroStays && *units == 0) {
      if (t == 0) return LineKind::Kept;
      continue;
    }
    if (rule.walk.walk() == Walk::Kept) continue;
    if (rule.walk.walk() != Walk::Pitch && reachableValues(rule, *units).empty()) continue;
    found.push_back({t, &rule, *units});
  }
  return LineKind::Numbers;
}

// Calls `each(index, line)` for every line of `recipe`, split at its LFs; a text that ends
// with one has an empty last line.
template <class Each>
void forEachLine(std::string_view recipe, Each&& each) {
  std::size_t index = 0;
  for (std::size_t start = 0;; ++index) {
    const std::size_t end = recipe.find('\n', start);
    each(index, recipe.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// A style line that may change: which of its family it names.
struct StyleLine {
  std::span<const std::string_view> family;
  std::size_t now;
  std::string_view changedTo;  // empty while it stays
};

// The recipe is gone through twice, holding little beside it and the result: once to
// count what may move and to find the tone's shared pitch moves, once to move the numbers
// and write the lines. The draws come in the same order as if every number were listed
// first: one chance per number that may move, the style changes, the one forced move,
// then each moving number's new value in the order of the text.
//
// The mutated text is made into `out`; with `write`, handed out whenever `out` holds
// `pieceBytes` or more, and at the end. Returns false once `write` does.
bool mutateInto(std::string_view recipe, std::uint64_t seed, RecipeLineRange lines, int sampleRate, std::string& out,
                std::size_t pieceBytes, const std::function<bool(std::string_view)>& write) {
  const std::vector<KeywordRules> rules = numberRules(sampleRate);
  RecipeRandom random(seed);
  const auto inRange = [&](std::size_t index) {
    const int number = static_cast<int>(index) + 1;
    return number >= lines.first && number <= lines.last;
  };
  const auto isPitch = [](const Movable& m) { return m.rule->walk.walk() == Walk::Pitch; };

  LineParts p;
  std::vector<Movable> found;
  // What moves as one: each number by itself, and the tone's frequencies together, at the
  // place of the first of them when some move keeps them all in range.
  std::size_t separateNumbers = 0;
  bool anyFrequency = false;
  PitchMoves pitchMoves;
  std::vector<StyleLine> styleLines;
  forEachLine(recipe, [&](std::size_t index, std::string_view line) {
    if (!inRange(index)) return;
    const LineKind kind = readLine(line, rules, p, found);
    if (kind == LineKind::Style) {
      const bool note = styleFamilyIndex(kNoteStyles, p.tokens[0]).has_value();
      const std::span<const std::string_view> family = note ? kNoteStyles : kEqualPartialStyles;
      styleLines.push_back({family, *styleFamilyIndex(family, p.tokens[0]), {}});
      return;
    }
    for (const Movable& m : found) {
      if (isPitch(m)) {
        anyFrequency = true;
        pitchMoves.add(m);
      } else {
        ++separateNumbers;
      }
    }
  });
  const std::vector<int> sharedMoves = pitchMoves.moves();
  const bool frequenciesMove = anyFrequency && !sharedMoves.empty();
  const std::size_t unitCount = separateNumbers + (frequenciesMove ? 1 : 0);

  // Which move: about half of them, and at least one.
  std::vector<bool> moves(unitCount);
  for (std::size_t i = 0; i < unitCount; ++i) moves[i] = random.chance(kNumberMovePercent);
  bool styleChanged = false;
  for (StyleLine& style : styleLines) {
    if (!random.chance(kStyleChangePercent)) continue;
    // Another style of the family, each alike.
    const auto other = static_cast<std::size_t>(random.between(1, static_cast<int>(style.family.size()) - 1));
    style.changedTo = style.family[(style.now + other) % style.family.size()];
    styleChanged = true;
  }
  if (!styleChanged && unitCount > 0 && std::none_of(moves.begin(), moves.end(), [](bool m) { return m; })) {
    moves[static_cast<std::size_t>(random.between(0, static_cast<int>(unitCount) - 1))] = true;
  }

  bool writing = true;
  std::size_t unit = 0;
  bool firstFrequencySeen = false;
  std::optional<int> pitchMove;  // the shared move, once drawn
  auto nextStyle = styleLines.begin();
  forEachLine(recipe, [&](std::size_t index, std::string_view line) {
    if (!writing) return;
    if (write && out.size() >= pieceBytes) {
      writing = write(out);
      out.clear();
    }
    if (index > 0) out += '\n';
    const LineKind kind = inRange(index) ? readLine(line, rules, p, found) : LineKind::Kept;
    if (kind == LineKind::Style) {
      const StyleLine& style = *nextStyle++;
      if (!style.changedTo.empty()) {
        p.tokens[0] = std::string(style.changedTo);
        p.changed = true;
      }
    } else if (kind == LineKind::Numbers) {
      const auto setNumber = [&](const Movable& m, std::int64_t value) {
        p.tokens[m.token] = unitsToken(*m.rule, value);
        p.changed = true;
      };
      for (const Movable& m : found) {
        if (isPitch(m)) {
          const bool first = !firstFrequencySeen;
          firstFrequencySeen = true;
          if (first && frequenciesMove && moves[unit++]) pitchMove = random.pick(sharedMoves);
          if (!pitchMove) continue;
          const std::int64_t moved = timesOctaveSteps(m.units, *pitchMove);
          if (moved != m.units) setNumber(m, moved);
        } else if (moves[unit++]) {
          setNumber(m, random.pick(reachableValues(*m.rule, m.units)));
        }
      }
    }
    if (!p.changed || kind == LineKind::Kept) {
      out += line;
      return;
    }
    out += p.keyword;
    for (const std::string& token : p.tokens) {
      out += ' ';
      out += token;
    }
    if (p.carriageReturn) out += '\r';
  });
  return writing && (!write || out.empty() || write(out));
}

}  // namespace

std::string mutateRecipe(std::string_view recipe, std::uint64_t seed, RecipeLineRange lines, int sampleRate) {
  std::string mutated;
  mutated.reserve(recipe.size() + 16);
  mutateInto(recipe, seed, lines, sampleRate, mutated, SIZE_MAX, nullptr);
  return mutated;
}

bool mutateRecipe(std::string_view recipe, std::uint64_t seed, RecipeLineRange lines, int sampleRate,
                  const std::function<bool(std::string_view)>& write) {
  // Pieces of about this size: a long recipe is not held a second time.
  constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
  std::string piece;
  piece.reserve(2 * kPieceBytes);
  return mutateInto(recipe, seed, lines, sampleRate, piece, kPieceBytes, write);
}

}  // namespace wobble
