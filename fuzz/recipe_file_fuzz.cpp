// Fuzzes the pure recipe text and file functions against properties the file rules
// guarantee. An input is a text, optionally followed by a NUL byte and a path: the text
// serves as file bytes, as editor text and as recipe lines; the path's file name is the
// name a save would write.
//
// Broken properties end the run with __builtin_trap(), which libFuzzer reports as a crash.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_text.h"
#include "core/utf8.h"
#include "recipe/recipe_file.h"
#include "recipe/recipe_text.h"

namespace {

using namespace wobble;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "recipe_file_fuzz: property broken: %s\n", what);
  std::fflush(stderr);
  __builtin_trap();
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t found = text.find(from, pos);
    if (found == std::string_view::npos) break;
    out.append(text.substr(pos, found - pos));
    out.append(to);
    pos = found + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string without(std::string_view text, std::string_view bytes) {
  std::string out;
  for (char c : text) {
    if (bytes.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string stripSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool hasUpperAscii(std::string_view text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// Loading: lines end at CR LF, LF or CR; the editor joins them with "\n".
void checkLoading(std::string_view fileBytes) {
  const std::string editor = recipeEditorText(fileBytes);
  require(editor.find('\r') == std::string::npos, "a CR reached the editor");
  require(without(editor, "\n") == without(fileBytes, "\r\n"), "loading lost or added bytes");

  std::size_t breaks = 0;
  for (std::size_t i = 0; i < fileBytes.size(); ++i) {
    if (fileBytes[i] == '\n' || fileBytes[i] == '\r') {
      ++breaks;
      if (fileBytes[i] == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') ++i;
    }
  }
  const bool openLastLine = !fileBytes.empty() && fileBytes.back() != '\n' && fileBytes.back() != '\r';
  const std::size_t expectedLines = breaks + (openLastLine ? 1 : 0);
  // A single empty line and an empty editor are the same text.
  const std::size_t lines = recipeLines(editor).size();
  require(lines == expectedLines || (expectedLines == 1 && editor.empty()), "loading made the wrong number of lines");
}

// Saving: the editor's lines with CR LF between them. Loading the bytes back gives the
// same text, except that a final empty line does not come back.
void checkSaving(std::string_view editor) {
  const std::string expected = replaceAll(
      replaceAll(editor.ends_with('\r') ? editor.substr(0, editor.size() - 1) : editor, "\r\n", "\n"), "\n", "\r\n");
  const std::string bytes = recipeFileBytes(editor);
  require(bytes == expected, "saved bytes are not the lines joined by CR LF");
  if (editor.find('\r') == std::string_view::npos) {
    const std::string_view back = editor.ends_with('\n') ? editor.substr(0, editor.size() - 1) : editor;
    require(recipeEditorText(bytes) == back, "save then load changed the text");
  }
}

void checkLines(std::string_view text) {
  const std::vector<std::string> lines = recipeLines(text);
  const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  require(lines.size() == (text.empty() ? 0 : breaks + 1), "wrong number of lines");
  for (const std::string& line : lines) {
    require(line.find('\n') == std::string::npos, "a line holds a line break");

    const RecipeLine split = splitRecipeLine(line);
    const std::size_t space = line.find(' ');
    const std::string_view written = std::string_view(line).substr(0, space);
    require(split.keyword == toLowerAscii(written), "keyword is not the text before the first space");
    require(!hasUpperAscii(split.argument), "argument not lowercased");
    require(split.argument == stripSpaces(split.argument), "argument not stripped of spaces");
    require(split.argument.size() <= line.size(), "argument longer than its line");
    if (space == std::string::npos) {
      require(split.argument == split.keyword, "a line without a space is not its own argument");
    } else if (written.empty()) {
      // The empty keyword followed by a space is every space of the line.
      require(split.argument == toLowerAscii(without(line, " ")), "spaces left after an empty keyword");
    } else {
      const std::string pattern = std::string(written) + " ";
      const std::string_view rest = std::string_view(line).substr(space + 1);
      if (rest.find(pattern) == std::string_view::npos) {
        require(split.argument == stripSpaces(toLowerAscii(rest)), "argument is not the rest of the line");
      }
    }
  }
}

void checkMarkerLines(std::string_view text, std::string_view name) {
  const std::vector<std::string> before = recipeLines(text);
  if (before.size() < 2 || !startsWith(before[1], "< Name: ")) {
    require(defaultRecipeName(text) == "recipe.apr", "a name offered without a name line");
  }
  // A name holding a line break would make more than one line.
  if (name.find('\n') != std::string_view::npos) {
    withMarkerLines(text, name);
    return;
  }

  const std::string marked = withMarkerLines(text, name);
  const std::string nameLine = "< Name: " + std::string(name) + " >";
  const std::vector<std::string> after = recipeLines(marked);
  require(after.size() >= 2 && after[0] == kRecipeHeaderLine, "header is not the first line");
  require(after[1] == nameLine, "name line is not the second line");
  // The editor never holds a CR (loading makes every CR a line break); a line ending in
  // one would lose it when the marked text is split again.
  if (text.find('\r') != std::string_view::npos) return;
  // Below the markers stand the recipe's own lines; at most its header, its name line and
  // one older name line below them are gone.
  require(after.size() - 2 <= before.size() && before.size() - (after.size() - 2) <= 3,
          "marking dropped the wrong number of lines");
  for (std::size_t i = 2; i < after.size(); ++i) {
    require(after[i] == before[before.size() - (after.size() - i)], "marking changed a recipe line");
  }
  // Whatever the name line says, what is offered is a file name in the dialog's folder: no
  // folder part, no way up, no control character. A stored name that already is one is
  // offered again as it is.
  const auto isFileName = [](std::string_view n) {
    return !n.empty() && n != "." && n != ".." && n.find_first_of("/\\") == std::string_view::npos &&
           std::none_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  };
  const std::string offered = defaultRecipeName(marked);
  require(isFileName(offered), "the offered name leaves the folder");
  if (name.find(" >") == std::string_view::npos && isFileName(name)) {
    require(offered == name, "the stored name is not offered again");
  }
  if (after.size() < 3 || !startsWith(after[2], "< Name:")) {
    require(withMarkerLines(marked, name) == marked, "saving again under the same name changed the text");
  }

  // The file begins with the two marker lines; loading it gives the marked text back.
  const std::string bytes = recipeFileBytes(marked);
  require(startsWith(bytes, std::string(kRecipeHeaderLine) + "\r\n" + nameLine),
          "file does not start with its markers");
  if (name.find('\r') == std::string_view::npos) {
    const std::string_view back =
        std::string_view(marked).ends_with('\n') ? std::string_view(marked).substr(0, marked.size() - 1) : marked;
    require(recipeEditorText(bytes) == back, "a saved recipe loads differently");
  }
}

// A file loaded and saved again gives back every byte; the editor always holds UTF-8.
void checkEncoding(std::string_view fileBytes) {
  const DecodedRecipe decoded = decodeRecipeBytes(fileBytes);
  require(isValidUtf8(decoded.text), "decoded text is not UTF-8");
  require((decoded.encoding == TextEncoding::Utf8) == isValidUtf8(fileBytes),
          "UTF-8 read as Latin-1 or the other way round");
  const EncodedRecipe encoded = encodeRecipeText(decoded.text, decoded.encoding);
  require(encoded.bytes == fileBytes, "load and save changed the bytes");
  require(encoded.encoding == decoded.encoding, "load and save changed the encoding");
}

bool isControl(char32_t codePoint) {
  return codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F);
}

// Quoted in a message, any text becomes UTF-8 without a control character; text that
// had none stays as it was.
void checkDisplayText(std::string_view text) {
  const std::string shown = escapeForDisplay(text);
  require(isValidUtf8(shown), "shown text is not UTF-8");
  char32_t codePoint = 0;
  for (std::size_t pos = 0, length = 0; pos < shown.size(); pos += length) {
    length = utf8SequenceAt(shown, pos, codePoint);
    require(!isControl(codePoint), "a control character is shown");
  }
  bool hadControl = !isValidUtf8(text);
  for (std::size_t pos = 0, length = 0; !hadControl && pos < text.size(); pos += length) {
    length = utf8SequenceAt(text, pos, codePoint);
    hadControl = isControl(codePoint);
  }
  if (!hadControl) require(shown == text, "printable text changed");
}

void checkFileName(std::string_view path, const std::string& name) {
  require(name.find_first_of("/\\") == std::string::npos, "file name holds a separator");
  require(path.ends_with(name), "file name is not the end of the path");
  if (name.size() < path.size()) {
    const char before = path[path.size() - name.size() - 1];
    require(before == '/' || before == '\\', "file name does not start after a separator");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  const std::string_view path = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  checkLoading(input);
  checkEncoding(input);
  checkDisplayText(input);
  checkSaving(text);
  checkLines(text);
  const std::string name = fileNameOf(path);
  checkFileName(path, name);
  checkMarkerLines(text, name);
  return 0;
}
