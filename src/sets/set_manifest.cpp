/*
 * Writes and reads a set folder's manifest as tab-separated text. manifestText sorts a copy of the
 * rows by name, then writes the header and one escaped field per column. readManifest reverses
 * this, keeping rows only under an identical header and only with exactly the column count. Both
 * use the kColumns table, so a column's place in the text is its index there.
 */
#include "sets/set_manifest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/number_text.h"
#include "recipe/recipe_text.h"

namespace wobble {
namespace {

// Member pointers in the file's column order. kColumnNames must keep the same order, because the
// header comes from the names while rows are written and read by these indexes.
constexpr std::array<std::string ManifestRow::*, 11> kColumns = {
    &ManifestRow::name,     &ManifestRow::recipe, &ManifestRow::seed,   &ManifestRow::duration,
    &ManifestRow::loudness, &ManifestRow::peak,   &ManifestRow::format, &ManifestRow::rate,
    &ManifestRow::channels, &ManifestRow::bits,   &ManifestRow::options};
constexpr std::array<std::string_view, 11> kColumnNames = {
    "name", "recipe", "seed", "duration", "loudness", "peak", "format", "rate", "channels", "bits", "options"};

std::string escaped(std::string_view field) {
  std::string out;
  for (const char c : field) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash that is the last character has nothing to escape and is kept as it is. Any
    // escaped character other than t, n and r stands for itself, so two backslashes give one.
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// Always gives at least one part: an empty line gives one empty part, and "a\t\tb" gives "a", "",
// "b", so empty fields keep their place.
std::vector<std::string_view> splitAt(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(separator, start);
    parts.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string manifestHeader() {
  std::string header;
  for (const std::string_view name : kColumnNames) {
    if (!header.empty()) header += '\t';
    header += name;
  }
  return header;
}

std::string manifestText(std::vector<ManifestRow> rows) {
  // Sorts the copy taken by value, so the caller's rows keep their order.
  std::sort(rows.begin(), rows.end(), [](const ManifestRow& a, const ManifestRow& b) { return a.name < b.name; });
  std::string text = manifestHeader() + '\n';
  for (const ManifestRow& row : rows) {
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      if (i > 0) text += '\t';
      text += escaped(row.*kColumns[i]);
    }
    text += '\n';
  }
  return text;
}

std::vector<ManifestRow> readManifest(std::string_view text) {
  std::vector<ManifestRow> rows;
  const std::vector<std::string> lines = recipeLines(text);
  // A manifest of other columns (another version's) gives no rows: its files are remade.
  if (lines.empty() || lines[0] != manifestHeader()) return rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> fields = splitAt(lines[i], '\t');
    // A line with a different field count, a blank one included, is skipped rather than read with
    // its fields shifted.
    if (fields.size() != kColumns.size()) continue;
    ManifestRow row;
    for (std::size_t c = 0; c < kColumns.size(); ++c) row.*kColumns[c] = unescaped(fields[c]);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string decibelText(double value) {
  if (!std::isfinite(value)) return value < 0 ? "-inf" : "inf";
  const std::string text = formatFixed(value, 1);
  // "-0.0" reads as a fault.
  return text == "-0.0" ? "0.0" : text;
}

std::string hashText(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : text) {
    // Each byte is taken as unsigned, so bytes above 127 hash the same whatever the signedness of
    // char.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

}  // namespace wobble
