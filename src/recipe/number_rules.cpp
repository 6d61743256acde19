#include "recipe/number_rules.h"

#include <algorithm>

#include "core/panel_state.h"
#include "recipe/recipe_text.h"
#include "synth/random_source.h"
#include "workbench/effect_settings.h"
#include "workbench/shape_settings.h"

namespace wobble {

std::vector<KeywordRules> numberRules(int sampleRate) {
  const int highestHz = sampleRate / 2 - 1;  // where the synthesis clamps a frequency
  // A tone's frequency is read as a decimal, so a cent of it is written in hundredths.
  constexpr TurnStep kToneTurn = semitoneTurn(100);
  std::vector<KeywordRules> rules = {
      {"Frequency", {NumberRule{"Frequency [Hz]", 20, highestHz, 1, kPitchWalk, kToneTurn}}},
      {"FreqStop", {NumberRule{"Stop frequency [Hz]", 20, highestHz, 1, kPitchWalk, kToneTurn}}},
      {"Duration", {NumberRule{"Duration [s]", 1, kDurationSliderMax, 10, kLengthWalk, kShareTurn}}},
      {"Amplitude", {NumberRule{"Amplitude [%]", 0, 100, 1, stepWalk(6), unitTurn(1), true}}},
      {"DTMFduration", {NumberRule{"Tone length [s]", kDtmfSpinMin, kDtmfSpinMax, 10, kLengthWalk, kShareTurn}}},
      // Any other seed is another noise altogether, so a step of a few dozen gives a new
      // variation at nearly every press and keeps the number near the one written; a key
      // tries the next one.
      {"Seed",
       {NumberRule{"Seed", 0, static_cast<std::int64_t>(kLargestUserSeed), 1, stepWalk(99), unitTurn(1), false, true}}},
  };
  // Each shape number walks by its row's rule; one whose range holds 0 is switched off there.
  for (const ShapeKeyword& keyword : kShapeKeywords) {
    KeywordRules row{keyword.word, {}, 1, true};
    for (std::size_t i = 0; i < static_cast<std::size_t>(keyword.count); ++i) {
      const ShapeNumber& number = keyword.numbers[i];
      row.numbers[i] = NumberRule{number.caption, number.min,  number.max,     number.unitsPerRecipeUnit,
                                  number.walk,    number.turn, number.min <= 0};
    }
    rules.push_back(row);
  }
  for (const EffectKeyword& keyword : kEffectKeywords) {
    KeywordRules row{keyword.word, {}, keyword.required};
    for (std::size_t i = 0; i < static_cast<std::size_t>(keyword.count); ++i) {
      const EffectNumber& number = keyword.numbers[i];
      row.numbers[i] =
          NumberRule{number.caption, number.min, effectNumberMax(number, sampleRate), number.unitsPerRecipeUnit,
                     number.walk,    number.turn};
      row.defaults[i] = number.initial;
    }
    rules.push_back(row);
  }
  return rules;
}

const KeywordRules* findNumberRules(const std::vector<KeywordRules>& rules, std::string_view keyword) {
  const std::string lowered = toLowerAscii(keyword);
  const auto row = std::find_if(rules.begin(), rules.end(),
                                [&](const KeywordRules& r) { return equalsLowercased(lowered, r.word); });
  return row != rules.end() ? &*row : nullptr;
}

}  // namespace wobble
