#pragma once
// The recipe language's text rules: how a recipe text breaks into lines and a line into
// its keyword and argument.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wobble {

// The lines of a recipe text, without their line breaks ("\n", with a "\r" before it
// dropped too). An empty text has no lines; a text ending in a line break has a last,
// empty line.
std::vector<std::string> recipeLines(std::string_view text);

struct RecipeLine {
  std::string keyword;   // lowercased, as compared with the keyword table
  std::string argument;  // lowercased, spaces stripped at both ends
};

// The keyword is everything before the first space (a tab does not separate). The
// argument is the line with every occurrence of the keyword as written followed by one
// space removed, lowercased and stripped of spaces at both ends.
RecipeLine splitRecipeLine(std::string_view line);

// ASCII letters to lower case; other bytes, UTF-8 included, stay as they are.
std::string toLowerAscii(std::string_view text);

// Whether `lowered` is `text` with its ASCII letters lowercased: a split line's keyword or
// argument against a name as the program writes it, with no lowercased copy of the name.
constexpr bool equalsLowercased(std::string_view lowered, std::string_view text) {
  if (lowered.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (lowered[i] != (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c)) return false;
  }
  return true;
}

}  // namespace wobble
