#include "recipe/recipe_text.h"

namespace wobble {

std::vector<std::string> recipeLines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string toLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

RecipeLine splitRecipeLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::string_view keyword = line.substr(0, space);

  // Remove every "<keyword> " wherever it stands, as written.
  const std::string pattern = std::string(keyword) + " ";
  std::string argument;
  argument.reserve(line.size());
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line.compare(pos, pattern.size(), pattern) == 0) {
      pos += pattern.size();
    } else {
      argument += line[pos++];
    }
  }
  argument = toLowerAscii(argument);
  const std::size_t first = argument.find_first_not_of(' ');
  if (first == std::string::npos) {
    argument.clear();
  } else {
    argument = argument.substr(first, argument.find_last_not_of(' ') - first + 1);
  }
  return {toLowerAscii(keyword), argument};
}

}  // namespace wobble
