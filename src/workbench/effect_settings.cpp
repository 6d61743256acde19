/*
 * Turns an effect's row in kEffectKeywords into settings and back: initial values, limits at a
 * sample rate, the recipe line's text, and the numbers its function takes. Values are held as
 * whole units, and dividing by unitsPerRecipeUnit gives recipe units, so a Q of 707 becomes 0.707.
 */
#include "workbench/effect_settings.h"

#include <span>

#include "core/number_text.h"

namespace wobble {

EffectSettings initialEffectSettings(Effect effect) {
  const EffectKeyword& keyword = effectKeyword(effect);
  EffectSettings settings{effect, {}};
  for (int i = 0; i < keyword.count; ++i) {
    settings.values[static_cast<std::size_t>(i)] = keyword.numbers[static_cast<std::size_t>(i)].initial;
  }
  return settings;
}

int effectNumberMax(const EffectNumber& number, int sampleRate) {
  // At 44100 Hz, (44100 - 1) / 2 = 22049, the largest whole number under half the rate.
  return number.max == kBelowHalfRate ? (sampleRate - 1) / 2 : number.max;
}

std::string effectNumberText(const EffectNumber& number, int value) {
  return unitsText(value, number.unitsPerRecipeUnit);
}

std::string effectLine(const EffectSettings& settings) {
  const EffectKeyword& keyword = effectKeyword(settings.effect);
  std::string line(keyword.word);
  for (int i = 0; i < keyword.count; ++i) {
    line += ' ';
    line +=
        effectNumberText(keyword.numbers[static_cast<std::size_t>(i)], settings.values[static_cast<std::size_t>(i)]);
  }
  return line;
}

namespace {

bool unitsOf(const EffectNumber& number, double value, int sampleRate, int& units) {
  return wholeUnitsWithin(value, number.unitsPerRecipeUnit, number.min, effectNumberMax(number, sampleRate), units);
}

}  // namespace

bool readEffectNumber(const EffectNumber& number, std::string_view text, int sampleRate, int& value) {
  double read = 0.0;
  // The text must yield exactly one number; only then is it held to the number's range and unit.
  return readPlainNumbers(text, std::span(&read, 1)) == 1 && unitsOf(number, read, sampleRate, value);
}

bool readEffectArgument(const EffectKeyword& keyword, std::string_view argument, int sampleRate,
                        EffectSettings& settings) {
  std::array<UnitRange, 2> ranges{};
  const auto count = static_cast<std::size_t>(keyword.count);
  for (std::size_t i = 0; i < count; ++i) {
    const EffectNumber& number = keyword.numbers[i];
    // Each range gets its maximum already worked out for the rate; slots past count stay unused.
    ranges[i] = {number.min, effectNumberMax(number, sampleRate), number.unitsPerRecipeUnit};
  }
  // Starting from the initial values lets the numbers a line leaves out keep them; `settings` is
  // assigned only once enough were read.
  EffectSettings result = initialEffectSettings(keyword.effect);
  const int read = readWholeUnits(argument, std::span(ranges.data(), count), result.values);
  if (read < keyword.required) return false;
  settings = result;
  return true;
}

EffectArguments effectArguments(const EffectSettings& settings) {
  const EffectKeyword& keyword = effectKeyword(settings.effect);
  EffectArguments args;
  args.units = settings.values;
  for (std::size_t i = 0; i < static_cast<std::size_t>(keyword.count); ++i) {
    // Echo's delay of 250 thousandths becomes 0.25 s here, while the whole units are passed as
    // well for the functions that take them, such as Crush.
    args.numbers[i] = static_cast<double>(settings.values[i]) / keyword.numbers[i].unitsPerRecipeUnit;
  }
  return args;
}

}  // namespace wobble
