#pragma once
// The manifest of a set's folder, "manifest.tsv": one line per sound file, tab-separated,
// after a header line naming the columns, sorted by file name, so a build can read what was
// made (and a diff of it reads well):
//   name      the sound file's name in the folder, "step-03.ogg"
//   recipe    the recipe it was made from, as given on the command line, or the recipe
//             file written beside it
//   seed      the variation's or the surprise's seed, or --seed; "-" for none
//   duration  seconds, three decimals
//   loudness  the largest momentary loudness in LUFS, one decimal ("-inf" for silence),
//             of the sound as made, before a lossy format encodes it
//   peak      the largest sample in dBFS, one decimal ("-inf" for silence), likewise
//   format    the file format's word: wav, flac, ogg, opus or mp3
//   rate, channels, bits   the sound's samples per second, channel count and sample width
//   options   16 hexadecimal digits: a hash of the program's version and every option that
//             shapes the file (setOptionsText); an output is up to date only when they match
// A tab, a line break or a backslash in a name is written as \t, \n, \r or \\.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobble {

struct ManifestRow {
  std::string name;
  std::string recipe;
  std::string seed = "-";
  std::string duration;
  std::string loudness;
  std::string peak;
  std::string format;
  std::string rate;
  std::string channels;
  std::string bits;
  std::string options;

  bool operator==(const ManifestRow&) const = default;
};

// The header line, without its line break.
std::string manifestHeader();

// The manifest's text: the header and the rows, sorted by name, each line ended by "\n".
std::string manifestText(std::vector<ManifestRow> rows);

// The rows of a manifest's text; lines that are not rows of this header's columns are
// skipped (an empty text has none).
std::vector<ManifestRow> readManifest(std::string_view text);

// "-12.3", or "-inf" for minus infinity; one decimal.
std::string decibelText(double value);

// FNV-1a (64 bits) of the text as 16 lower-case hexadecimal digits.
std::string hashText(std::string_view text);

}  // namespace wobble
