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
  const std::size_t firstSpace = line.find(' ');
  const std::string_view keyword = line.substr(0, firstSpace);

  // Every "<keyword> " is removed, as written. The keyword holds no space, so each such
  // occurrence ends at a space and is the tail of the run of non-space bytes before it:
  // one comparison per run keeps a long line linear.
  std::string argument;
  argument.reserve(line.size());
  std::size_t runStart = 0;
  while (runStart <= line.size()) {
    const std::size_t space = line.find(' ', runStart);
    const std::string_view run = line.substr(runStart, space - runStart);  // to the end when no space
    if (space == std::string_view::npos) {
      argument += run;
      break;
    }
    if (run.ends_with(keyword)) {
      argument += run.substr(0, run.size() - keyword.size());
    } else {
      argument += run;
      argument += ' ';
    }
    runStart = space + 1;
  }

  const std::size_t first = argument.find_first_not_of(' ');
  if (first == std::string::npos) return {toLowerAscii(keyword), {}};
  const std::size_t last = argument.find_last_not_of(' ');
  return {toLowerAscii(keyword), toLowerAscii(std::string_view(argument).substr(first, last - first + 1))};
}

}  // namespace wobble
