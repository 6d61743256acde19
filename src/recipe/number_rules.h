#pragma once
// The numbers of the recipe lines that take them, keyword by keyword: each number's caption,
// its range in whole units, how many units make one of the recipe's, how Mutate walks it
// and how a key of the recipe editor turns it. The panel's keywords are rows of their own
// here; the shape's and the effects' come from their tables' rows, so a number has its
// facts in one place.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/turn_step.h"
#include "core/walk_rule.h"

namespace wobble {

struct NumberRule {
  std::string_view caption;  // what the number is, unit included: "Frequency [Hz]"
  std::int64_t min;
  std::int64_t max;
  int unitsPerRecipeUnit;
  WalkRule walk;
  TurnStep turn;
  // 0 switches the setting off (no attack, no level, no step): Mutate keeps it 0, and the
  // number walks among the values that keep it on.
  bool zeroStays = false;
  // Read as the interpreter reads a seed: decimal digits alone, up to 18 of them.
  bool digitsOnly = false;
};

// A keyword whose line takes numbers, with their rules in the order the line gives them.
// A keyword of one number leaves the second empty; Trim has none.
struct KeywordRules {
  std::string_view word;  // as the table writes it
  std::array<std::optional<NumberRule>, 2> numbers;
  // How many numbers a line must give. Those left out keep their settings (the shape's), or
  // take `defaults` (the effects' initial values, in units).
  int required = 1;
  bool leftOutKept = false;
  std::array<std::int64_t, 2> defaults{};

  int count() const { return numbers[1] ? 2 : numbers[0] ? 1 : 0; }
};

// The rules of a run at `sampleRate`, which sets the highest frequency and cutoff.
std::vector<KeywordRules> numberRules(int sampleRate);

// The row of a keyword as a line writes it, in any case; null when its line takes no numbers.
const KeywordRules* findNumberRules(const std::vector<KeywordRules>& rules, std::string_view keyword);

}  // namespace wobble
