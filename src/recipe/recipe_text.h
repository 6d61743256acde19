#pragma once
// The recipe language's text rules: how a recipe text breaks into lines and a line into
// its keyword and argument.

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

}  // namespace wobble
