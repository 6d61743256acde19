#include "workbench/shape_settings.h"

#include <span>

#include "core/number_text.h"

namespace wobble {

std::string shapeNumberText(const ShapeNumber& number, int value) {
  return unitsText(value, number.unitsPerRecipeUnit);
}

std::string shapeLine(const ShapeKeyword& keyword, const PanelState& panel) {
  std::string line(keyword.word);
  for (int i = 0; i < keyword.count; ++i) {
    const ShapeNumber& number = keyword.numbers[static_cast<std::size_t>(i)];
    line += ' ';
    line += shapeNumberText(number, panel.*number.member);
  }
  return line;
}

std::optional<int> readShapeNumber(const ShapeNumber& number, std::string_view text) {
  double value = 0.0;
  int units = 0;
  if (!readPlainNumber(text, value)) return std::nullopt;
  if (!wholeUnitsWithin(value, number.unitsPerRecipeUnit, number.min, number.max, units)) return std::nullopt;
  return units;
}

bool readShapeArgument(const ShapeKeyword& keyword, std::string_view argument, PanelState& panel) {
  std::array<double, 2> numbers{};
  const int read = readPlainNumbers(argument, std::span(numbers.data(), static_cast<std::size_t>(keyword.count)));
  if (read <= 0) return false;
  std::array<int, 2> values{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(read); ++i) {
    const ShapeNumber& number = keyword.numbers[i];
    if (!wholeUnitsWithin(numbers[i], number.unitsPerRecipeUnit, number.min, number.max, values[i])) return false;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(read); ++i) panel.*keyword.numbers[i].member = values[i];
  return true;
}

bool shapeKeywordIsFlat(const ShapeKeyword& keyword, const PanelState& panel) {
  static const PanelState defaults;
  for (int i = 0; i < keyword.count; ++i) {
    const auto member = keyword.numbers[static_cast<std::size_t>(i)].member;
    if (panel.*member != defaults.*member) return false;
  }
  return true;
}

void readPanelShape(const PanelState& panel, ToneShape& shape) {
  shape.attackSec = static_cast<float>(panel.attackMs) / 1000.0f;
  shape.decaySec = static_cast<float>(panel.decayMs) / 1000.0f;
  shape.sustainLevel = static_cast<float>(panel.sustainPercent) / 100.0f;
  shape.releaseSec = static_cast<float>(panel.releaseMs) / 1000.0f;
  shape.vibratoCents = static_cast<float>(panel.vibratoCents);
  shape.vibratoRateHz = static_cast<float>(panel.vibratoRateTenths) / 10.0f;
  shape.pitchStepSemitones = static_cast<float>(panel.pitchStepSemitones);
  shape.pitchStepSec = static_cast<float>(panel.pitchStepMs) / 1000.0f;
  shape.dutyPercent = static_cast<float>(panel.dutyPercent);
}

}  // namespace wobble
