#pragma once
// UTF-8 as the program checks it: recipe files are read as UTF-8 only when all of them is
// valid, and user text shown in messages escapes what is not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wobble {

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at `pos`, or 0 when
// the bytes there are no such sequence: a stray continuation byte, a lead byte that can
// never start one (C0, C1, F5 to FF), a truncated sequence, an overlong form, a surrogate
// (U+D800 to U+DFFF) or a value beyond U+10FFFF. The code point goes to `codePoint`.
std::size_t utf8SequenceAt(std::string_view text, std::size_t pos, char32_t& codePoint);

bool isValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace wobble
