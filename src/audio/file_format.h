#pragma once
// The kinds of file a buffer can be saved as, with the names users give them: the
// `--format` word, the file name extension and the save dialog's filter label. WAV is the
// program's own writer; the others are encoded by libsndfile (audio/encoded_file.h).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace wobble {

enum class FileFormat { wav, flac, oggVorbis, opus, mp3 };

struct FileFormatNames {
  FileFormat format;
  std::string_view word;       // as `--format` takes it
  std::string_view extension;  // with its dot, lower case
  std::string_view label;      // the save dialog's filter label, before " (*.ext)"
};

// In the order the save dialog offers them; WAV first, the default.
inline constexpr std::array<FileFormatNames, 5> kFileFormats = {{
    {FileFormat::wav, "wav", ".wav", "Audio"},
    {FileFormat::flac, "flac", ".flac", "FLAC"},
    {FileFormat::oggVorbis, "ogg", ".ogg", "Ogg Vorbis"},
    {FileFormat::opus, "opus", ".opus", "Opus"},
    {FileFormat::mp3, "mp3", ".mp3", "MP3"},
}};

const FileFormatNames& namesOf(FileFormat format);

// The format whose `--format` word is `word` (exactly, lower case); nothing for others.
std::optional<FileFormat> fileFormatNamed(std::string_view word);

// The format the file name's extension names, in any letter case ("Beep.OGG" is Ogg
// Vorbis); nothing when the last part of the path has no extension or another one.
std::optional<FileFormat> fileFormatOfName(std::string_view path);

// The `--format` words joined: "wav|flac|ogg|opus|mp3" with separator "|", or "wav, flac,
// ... or mp3" with separator ", " and last separator " or ".
std::string fileFormatWords(std::string_view separator, std::string_view lastSeparator);

}  // namespace wobble
