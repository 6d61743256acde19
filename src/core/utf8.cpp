/*
 * Checks and converts UTF-8 one sequence at a time. utf8SequenceAt decodes the sequence at a
 * position and rejects every ill-formed one. isValidUtf8 walks a whole text with it, stepping over
 * ASCII bytes itself. appendUtf8 goes the other way, encoding a code point as one to four bytes.
 */
#include "core/utf8.h"

namespace wobble {
namespace {

// A continuation byte has the pattern 10xxxxxx, so masking its top two bits must leave 0x80.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// Needs pos < text.size(), since the lead byte is read unchecked; on a 0 return codePoint is left
// as it was. Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC, and returns length 3.
std::size_t utf8SequenceAt(std::string_view text, std::size_t pos, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  // The first continuation byte's range rules out overlongs (E0, F0), surrogates (ED) and
  // values beyond U+10FFFF (F4) in one check.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5 to FF
  }
  // Checked before any later byte is read, so a sequence cut off by the end of the text returns 0
  // instead of reading past it.
  if (text.size() - pos < length) return 0;
  const auto second = static_cast<unsigned char>(text[pos + 1]);
  if (second < low || second > high) return 0;
  value = (value << 6) | (second & 0x3F);
  // Bytes after the second need only be continuation bytes, since the lead and second byte have
  // already fixed the range.
  for (std::size_t i = 2; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if (!isContinuation(next)) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  codePoint = value;
  return length;
}

bool isValidUtf8(std::string_view text) {
  char32_t codePoint = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII runs are the common case and need no decoding.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = utf8SequenceAt(text, pos, codePoint);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

// Example: U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3, and 0x80 | 0x29 gives A9.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace wobble
