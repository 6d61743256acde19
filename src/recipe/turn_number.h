#pragma once
// Alt+Up and Alt+Down in the recipe editor: the number under the text cursor moved by the
// step its keyword's row names (a semitone, a share, a unit), kept within the row's range
// and written as the interpreter reads it back, so the line means the number it shows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wobble {

struct TurnedNumber {
  std::size_t start = 0;     // where the number stands in the line, in bytes
  std::size_t length = 0;    // its length before the turn, in bytes
  std::string text;          // the number as it is written now
  std::string_view keyword;  // the line's keyword as the table writes it
  int index = 0;             // which number of the line: 0 or 1
};

// The number of `line` that `column` (a byte offset) touches, from its first character to
// just past its last, moved one step up (`up`) or down; `fine` (Shift) moves a frequency
// by a cent and anything else by one unit. Ranges are those of a run at `sampleRate`.
// Nothing when the column touches no number of a keyword that takes one (a comment, the
// keyword, a blank, a note name, a token the interpreter would not read as a number), or
// when the number already stands at the end of its range it would move past.
std::optional<TurnedNumber> turnNumber(std::string_view line, std::size_t column, bool up, bool fine, int sampleRate);

}  // namespace wobble
