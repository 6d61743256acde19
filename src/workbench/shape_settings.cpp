#include "workbench/shape_settings.h"

#include <charconv>
#include <cmath>

#include "core/number_text.h"

namespace wobble {
namespace {

// A whole token as a decimal number: an optional sign, digits, an optional fraction. No
// exponent, no hex, no trailing text, so "0.1s" or "1e3" are not read as something else.
bool readPlainNumber(std::string_view token, double& value) {
  if (token.empty()) return false;
  std::string_view digits = token;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '.' || digits.back() == '.') return false;
  bool point = false;
  for (char c : digits) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  const char* begin = token.data() + (token.front() == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, token.data() + token.size(), value, std::chars_format::fixed);
  return error == std::errc() && end == token.data() + token.size();
}

}  // namespace

std::string shapeNumberText(const ShapeNumber& number, int value) {
  const int decimals = number.unitsPerRecipeUnit == 1000 ? 3 : number.unitsPerRecipeUnit == 10 ? 1 : 0;
  std::string text = formatFixed(static_cast<double>(value) / number.unitsPerRecipeUnit, decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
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
  if (!readPlainNumber(text, value)) return std::nullopt;
  const double units = roundHalfEven(value * number.unitsPerRecipeUnit);
  if (!(units >= number.min && units <= number.max)) return std::nullopt;
  return static_cast<int>(units);
}

bool readShapeArgument(const ShapeKeyword& keyword, std::string_view argument, PanelState& panel) {
  std::array<int, 2> values{};
  int read = 0;
  std::size_t at = 0;
  while (true) {
    at = argument.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(argument.find_first_of(" \t", at), argument.size());
    if (read == keyword.count) return false;
    const auto value = readShapeNumber(keyword.numbers[static_cast<std::size_t>(read)], argument.substr(at, end - at));
    if (!value) return false;
    values[static_cast<std::size_t>(read)] = *value;
    ++read;
    at = end;
  }
  if (read == 0) return false;
  for (int i = 0; i < read; ++i) {
    panel.*keyword.numbers[static_cast<std::size_t>(i)].member = values[static_cast<std::size_t>(i)];
  }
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
