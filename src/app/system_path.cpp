/*
 * Converts between a path's raw bytes and a QString: valid UTF-8 sequences decode to their code
 * points, and each byte that starts no valid sequence becomes the lone surrogate 0xDC00 plus that
 * byte, which systemPathOf turns back into the same byte.
 */
#include "app/system_path.h"

#include <string>
#include <string_view>

#include "core/utf8.h"

namespace wobble {

QString pathFromSystem(const QByteArray& bytes) {
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  QString path;
  path.reserve(bytes.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t codePoint = 0;
    const std::size_t length = utf8SequenceAt(text, at, codePoint);
    if (length == 0) {
      // For example, a stray byte 0xE9 becomes U+DCE9, and decoding goes on at the next byte.
      path += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(text[at])));
      ++at;
      continue;
    }
    path += QString::fromUcs4(&codePoint, 1);
    at += length;
  }
  return path;
}

QByteArray systemPathOf(const QString& path) {
  std::string bytes;
  for (qsizetype at = 0; at < path.size(); ++at) {
    const char16_t unit = path[at].unicode();
    if (QChar::isHighSurrogate(unit) && at + 1 < path.size() && path[at + 1].isLowSurrogate()) {
      appendUtf8(bytes, QChar::surrogateToUcs4(unit, path[at + 1].unicode()));
      ++at;
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      bytes += static_cast<char>(unit - 0xDC00);  // a byte of a name that is not UTF-8
    } else if (QChar::isSurrogate(unit)) {
      // Any other lone surrogate stands for no byte, so it is written as U+FFFD.
      appendUtf8(bytes, 0xFFFD);
    } else {
      appendUtf8(bytes, unit);
    }
  }
  return QByteArray::fromStdString(bytes);
}

}  // namespace wobble
