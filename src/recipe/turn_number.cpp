#include "recipe/turn_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/number_text.h"
#include "recipe/number_rules.h"

namespace wobble {
namespace {

constexpr std::string_view kBlanks = " \t\r";

struct Token {
  std::size_t start;
  std::size_t length;
  int index;
};

// The token of the line's argument that `column` touches, with its place among them.
std::optional<Token> tokenAt(std::string_view line, std::size_t keywordEnd, std::size_t column) {
  int index = 0;
  std::size_t at = keywordEnd;
  while ((at = line.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    if (column >= at && column <= end) return Token{at, end - at, index};
    if (column < at) return std::nullopt;
    ++index;
    at = end;
  }
  return std::nullopt;
}

// Digits after the point of a plain number: "466.16" has 2.
int decimalsOf(std::string_view token) {
  const std::size_t point = token.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(token.size() - point - 1);
}

int decimalsOfUnit(int unitsPerRecipeUnit) {
  int decimals = 0;
  for (int u = unitsPerRecipeUnit; u >= 10; u /= 10) ++decimals;
  return decimals;
}

// A number moved in whole units of `unitsPerRecipeUnit`, within the rule's range.
struct Moved {
  std::int64_t units;
  int unitsPerRecipeUnit;
};

// A frequency by a semitone or a cent, in the decimals it was written with (a cent in the
// finest the row allows), and by at least one of those units so that a coarse number moves.
std::optional<Moved> movedBySemitone(const NumberRule& rule, std::string_view token, double value, bool up, bool fine) {
  const int finest = decimalsOfUnit(rule.turn.units());
  const int decimals = fine ? finest : std::min(decimalsOf(token), finest);
  int written = 1;
  for (int i = 0; i < decimals; ++i) written *= 10;
  const double cents = (up ? 1.0 : -1.0) * (fine ? 1.0 : 100.0);
  const double now = value * written;
  double target = roundHalfEven(now * std::exp2(cents / 1200.0));
  if (target == roundHalfEven(now)) target += up ? 1.0 : -1.0;
  // The range in the written units: min and max are whole units of the rule's own.
  const double scale = static_cast<double>(written) / rule.unitsPerRecipeUnit;
  target = std::clamp(target, std::ceil(static_cast<double>(rule.min) * scale),
                      std::floor(static_cast<double>(rule.max) * scale));
  if (std::abs(target - now) < 0.5) return std::nullopt;
  return Moved{static_cast<std::int64_t>(target), written};
}

// A decimal in the rule's own units, as the interpreter holds it (halves to even); a number
// far outside the range is held just outside it, so that it cannot overflow.
std::int64_t heldUnits(const NumberRule& rule, double value) {
  const double span = static_cast<double>(rule.max - rule.min) + 1.0;
  const double held = std::clamp(roundHalfEven(value * rule.unitsPerRecipeUnit), static_cast<double>(rule.min) - span,
                                 static_cast<double>(rule.max) + span);
  return static_cast<std::int64_t>(held);
}

// Anything else by its step in the rule's own units.
std::optional<Moved> movedByUnits(const NumberRule& rule, std::int64_t now, bool up, bool fine) {
  std::int64_t step = 1;
  if (!fine && rule.turn.turn() == Turn::Units) step = rule.turn.units();
  if (!fine && rule.turn.turn() == Turn::Share) {
    step = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(roundHalfEven(std::abs(static_cast<double>(now)) / kTurnShareDivisor)));
  }
  const std::int64_t target = std::clamp(now + (up ? step : -step), rule.min, rule.max);
  if (target == now) return std::nullopt;
  return Moved{target, rule.unitsPerRecipeUnit};
}

std::string movedText(const NumberRule& rule, const Moved& moved) {
  if (rule.digitsOnly) return std::to_string(moved.units);
  return unitsText(static_cast<int>(moved.units), moved.unitsPerRecipeUnit);
}

}  // namespace

std::optional<TurnedNumber> turnNumber(std::string_view line, std::size_t column, bool up, bool fine, int sampleRate) {
  // The keyword ends at the first space, as the interpreter splits a line; a comment or a
  // line of one word has no number.
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || space == 0 || line.front() == '<' || column <= space) return std::nullopt;
  const std::vector<KeywordRules> rules = numberRules(sampleRate);
  const KeywordRules* row = findNumberRules(rules, line.substr(0, space));
  if (row == nullptr) return std::nullopt;
  const std::optional<Token> token = tokenAt(line, space, column);
  if (!token || token->index >= row->count()) return std::nullopt;
  const NumberRule& rule = *row->numbers[static_cast<std::size_t>(token->index)];
  const std::string_view text = line.substr(token->start, token->length);

  std::optional<Moved> moved;
  if (rule.digitsOnly) {
    const std::optional<std::uint64_t> whole = readDigitsUpTo(text, static_cast<std::uint64_t>(rule.max));
    if (!whole) return std::nullopt;
    moved = movedByUnits(rule, static_cast<std::int64_t>(*whole), up, true);
  } else {
    double value = 0.0;
    if (!readPlainNumber(text, value)) return std::nullopt;
    moved = rule.turn.turn() == Turn::Semitone ? movedBySemitone(rule, text, value, up, fine)
                                               : movedByUnits(rule, heldUnits(rule, value), up, fine);
  }
  if (!moved) return std::nullopt;
  return TurnedNumber{token->start, token->length, movedText(rule, *moved), row->word, token->index};
}

}  // namespace wobble
