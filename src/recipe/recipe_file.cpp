/*
 * Converts a recipe between the bytes of a file and the editor's text, and reads names from its
 * marker lines. The editor ends lines with LF, and a file is written with CRLF. Bytes that are not
 * valid UTF-8 are read as Latin-1, and a save keeps Latin-1 only while every character fits one
 * byte. The default file name and the window title come from a "< Name: ... >" second line or a "<
 * Demo: ... >" first line, and withMarkerLines writes that pair back before a save.
 */
#include "recipe/recipe_file.h"

#include <vector>

#include "core/utf8.h"
#include "recipe/recipe_text.h"

namespace wobble {
namespace {

// The separator goes only between lines, so nothing follows the last one, and no lines give an
// empty string.
std::string joinLines(const std::vector<std::string>& lines, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += separator;
    text += lines[i];
  }
  return text;
}

}  // namespace

std::string recipeFileBytes(std::string_view editorText) { return joinLines(recipeLines(editorText), "\r\n"); }

// A CR, an LF or a CRLF each ends a line. "a\r\n\r\nb" gives "a", "" and "b", joined as "a\n\nb".
std::string recipeEditorText(std::string_view fileBytes) {
  std::vector<std::string> lines;
  std::string current;
  bool open = false;  // a line has begun that no line break has ended yet
  for (std::size_t i = 0; i < fileBytes.size(); ++i) {
    const char c = fileBytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      open = false;
      // The LF of a CRLF is skipped so that the pair ends one line rather than two.
      if (c == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') ++i;
    } else {
      current += c;
      open = true;
    }
  }
  // A last line with no break after it is kept, while a trailing break adds no empty line.
  if (open) lines.push_back(current);
  return joinLines(lines, "\n");
}

DecodedRecipe decodeRecipeBytes(std::string_view fileBytes) {
  if (isValidUtf8(fileBytes)) return {std::string(fileBytes), TextEncoding::Utf8};
  DecodedRecipe decoded{{}, TextEncoding::Latin1};
  // Bytes 0x80 to 0xFF become two UTF-8 bytes each, so twice the size is enough.
  decoded.text.reserve(fileBytes.size() * 2);
  for (const char c : fileBytes) appendUtf8(decoded.text, static_cast<unsigned char>(c));
  return decoded;
}

EncodedRecipe encodeRecipeText(std::string_view editorText, TextEncoding preferred) {
  if (preferred == TextEncoding::Latin1) {
    EncodedRecipe encoded{{}, TextEncoding::Latin1};
    encoded.bytes.reserve(editorText.size());
    char32_t codePoint = 0;
    std::size_t pos = 0;
    while (pos < editorText.size()) {
      const std::size_t length = utf8SequenceAt(editorText, pos, codePoint);
      // The first character above 0xFF, or a sequence read with length 0, stops the loop. The
      // partial bytes are then dropped and the text is kept as UTF-8.
      if (length == 0 || codePoint > 0xFF) break;
      encoded.bytes += static_cast<char>(codePoint);
      pos += length;
    }
    if (pos == editorText.size()) return encoded;
  }
  return {std::string(editorText), TextEncoding::Utf8};
}

std::string defaultRecipeName(std::string_view editorText) {
  const std::vector<std::string> lines = recipeLines(editorText);
  constexpr std::string_view kNamePrefix = "< Name: ";
  if (lines.size() < 2 || lines[1].compare(0, kNamePrefix.size(), kNamePrefix) != 0) return "recipe.apr";
  std::string name = lines[1].substr(kNamePrefix.size());
  // Every " >" is removed, not only the closing one: "a > b >" becomes "a b".
  for (std::size_t pos = name.find(" >"); pos != std::string::npos; pos = name.find(" >", pos)) {
    name.erase(pos, 2);
  }
  // The line comes from whoever wrote the file: it may name a file, never a folder or a way
  // out of the one the dialog starts in ("../../.ssh/authorized_keys" offers
  // "authorized_keys"). Control characters go too.
  name = fileNameOf(name);
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  // A name left empty or a bare dot falls back to the default.
  if (name.empty() || name == "." || name == "..") return "recipe.apr";
  return name;
}

namespace {

std::string withoutExtension(std::string name) {
  const std::size_t dot = name.find_last_of('.');
  // The dot > 0 test keeps a name such as ".apr" whole, and "a.b.apr" loses only ".apr".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

std::string recipeTitle(std::string_view editorText) {
  const std::vector<std::string> lines = recipeLines(editorText);
  constexpr std::string_view kDemoPrefix = "< Demo: ";
  // "< Demo: 3 >" gives "Demo 3".
  if (!lines.empty() && lines[0].starts_with(kDemoPrefix) && lines[0].ends_with(" >")) {
    return "Demo " + lines[0].substr(kDemoPrefix.size(), lines[0].size() - kDemoPrefix.size() - 2);
  }
  if (lines.size() < 2 || !lines[1].starts_with("< Name: ")) return {};
  return withoutExtension(defaultRecipeName(editorText));
}

std::string recipeFileTitle(std::string_view path) { return withoutExtension(fileNameOf(path)); }

std::string withMarkerLines(std::string_view editorText, std::string_view name) {
  std::vector<std::string> lines = recipeLines(editorText);
  if (lines.empty() || lines[0] != kRecipeHeaderLine) lines.insert(lines.begin(), std::string(kRecipeHeaderLine));
  const std::string nameLine = "< Name: " + std::string(name) + " >";
  if (lines.size() < 2 || lines[1] != nameLine) lines.insert(lines.begin() + 1, nameLine);
  // Only the third line is looked at: the name line of an earlier save, pushed down.
  if (lines.size() >= 3 && lines[2].compare(0, 7, "< Name:") == 0) lines.erase(lines.begin() + 2);
  return joinLines(lines, "\n");
}

std::string fileNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  // Both slash kinds count, and a path ending in one gives an empty name.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool isBinaryContent(std::string_view fileBytes) {
  for (std::string_view magic : {"RIFF", "OggS", "fLaC", "ID3"}) {
    if (fileBytes.starts_with(magic)) return true;
  }
  // Besides a few audio containers' leading signatures, any NUL byte marks the content as binary.
  return fileBytes.find('\0') != std::string_view::npos;
}

}  // namespace wobble
