/*
 * Lookups over the table `kFileFormats`: by format, by command word, by file-name extension, and a
 * joined list of the words for messages. Each lookup is a linear scan in table order, and the
 * first match wins.
 */
#include "audio/file_format.h"

#include <algorithm>
#include <cctype>

namespace wobble {

const FileFormatNames& namesOf(FileFormat format) {
  return *std::find_if(kFileFormats.begin(), kFileFormats.end(),
                       [format](const FileFormatNames& names) { return names.format == format; });
}

std::optional<FileFormat> fileFormatNamed(std::string_view word) {
  for (const FileFormatNames& names : kFileFormats) {
    if (names.word == word) return names.format;
  }
  return std::nullopt;
}

std::optional<FileFormat> fileFormatOfName(std::string_view path) {
  // When the path has no slash, `npos + 1` wraps to 0, so the whole path is taken as the name.
  const std::string_view name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  // A name that is only an extension (".ogg") is a hidden file with no extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view extension = name.substr(dot);
  for (const FileFormatNames& names : kFileFormats) {
    // The comparison runs from the dot on, lowering only the name's characters, so the table's
    // extensions must be lowercase and start with a dot to match; then "Song.FLAC" and "song.flac"
    // give the same answer.
    const bool same = std::equal(
        extension.begin(), extension.end(), names.extension.begin(), names.extension.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b); });
    if (same) return names.format;
  }
  return std::nullopt;
}

std::string fileFormatWords(std::string_view separator, std::string_view lastSeparator) {
  std::string joined;
  for (std::size_t i = 0; i < kFileFormats.size(); ++i) {
    // For words a, b and c with ", " and " or ", the result is "a, b or c"; a single word gets no
    // separator at all.
    if (i > 0) joined += i + 1 == kFileFormats.size() ? lastSeparator : separator;
    joined += kFileFormats[i].word;
  }
  return joined;
}

}  // namespace wobble
