/*
 * Converts shape settings between the panel's whole-unit integers, recipe-line text and the float
 * ToneShape the synthesis reads, always walking the rows of kShapeKeywords. Text goes out through
 * shapeNumberText and shapeLine, and comes in through readShapeNumber for one typed value or
 * readShapeArgument for a whole line. shapeKeywordIsFlat compares a keyword's members against a
 * default-constructed PanelState. readPanelShape divides each member by its unitsPerToneUnit into
 * the matching ToneShape field.
 */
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
  // A keyword has at most two numbers, so two slots suffice; only the first `count` are handed on
  // through the span.
  std::array<UnitRange, 2> ranges{};
  const auto count = static_cast<std::size_t>(keyword.count);
  for (std::size_t i = 0; i < count; ++i) {
    const ShapeNumber& number = keyword.numbers[i];
    ranges[i] = {number.min, number.max, number.unitsPerRecipeUnit};
  }
  std::array<int, 2> values{};
  const int read = readWholeUnits(argument, std::span(ranges.data(), count), values);
  // Only the first `read` values are written, so a line that leaves out its optional second number
  // keeps that setting as it was; zero or less leaves the panel untouched.
  if (read <= 0) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(read); ++i) panel.*keyword.numbers[i].member = values[i];
  return true;
}

bool shapeKeywordIsFlat(const ShapeKeyword& keyword, const PanelState& panel) {
  // Built once, on first use, from PanelState's own defaults.
  static const PanelState defaults;
  for (int i = 0; i < keyword.count; ++i) {
    const auto member = keyword.numbers[static_cast<std::size_t>(i)].member;
    if (panel.*member != defaults.*member) return false;
  }
  return true;
}

void readPanelShape(const PanelState& panel, ToneShape& shape) {
  for (const ShapeKeyword& keyword : kShapeKeywords) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(keyword.count); ++i) {
      const ShapeNumber& number = keyword.numbers[i];
      // For example, attackMs 250 gives 250 / 1000 = 0.25 s, sustainPercent 60 gives 0.6, and
      // vibratoRateTenths 65 gives 6.5 Hz.
      shape.*number.tone = static_cast<float>(panel.*number.member) / static_cast<float>(number.unitsPerToneUnit);
    }
  }
}

}  // namespace wobble
