#include "core/display_text.h"

#include "core/utf8.h"

namespace wobble {
namespace {

void appendEscapedBytes(std::string& out, std::string_view bytes) {
  constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

bool isControl(char32_t codePoint) {
  return codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F);
}

}  // namespace

std::string escapeForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t codePoint = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // Printable ASCII, by far the most of any text, needs no decoding.
    if (const char c = text[pos]; c >= 0x20 && c < 0x7F) {
      out += c;
      ++pos;
      continue;
    }
    const std::size_t length = utf8SequenceAt(text, pos, codePoint);
    if (length == 0) {
      // Only the byte that failed: the next one may start a good sequence.
      appendEscapedBytes(out, text.substr(pos, 1));
      ++pos;
    } else {
      if (isControl(codePoint)) {
        appendEscapedBytes(out, text.substr(pos, length));
      } else {
        out.append(text.substr(pos, length));
      }
      pos += length;
    }
  }
  return out;
}

}  // namespace wobble
