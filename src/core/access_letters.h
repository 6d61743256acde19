#pragma once
// Access letters of menu items that come from a table's rows: each row names the position
// of its letter in its item's text, and a menu whose items are those rows checks here, at
// compile time, that the letter is there and that no two items share one.

#include <cstddef>
#include <string_view>

namespace wobble {

constexpr char lowercaseAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The letter a row's item is reached by, lowercased; 0 when its position lies outside the
// text or on something that is not a letter or digit.
constexpr char accessLetterOf(std::string_view text, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= text.size()) return 0;
  const char c = text[static_cast<std::size_t>(position)];
  return isAsciiLetterOrDigit(c) ? lowercaseAscii(c) : 0;
}

// True when every row's access letter lies on a letter or digit of its `name` and no two
// rows share one, in any case.
template <class Rows>
constexpr bool accessLettersAreDistinct(const Rows& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const char letter = accessLetterOf(rows[i].name, rows[i].accessLetter);
    if (letter == 0) return false;
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      if (accessLetterOf(rows[j].name, rows[j].accessLetter) == letter) return false;
    }
  }
  return true;
}

}  // namespace wobble
