#pragma once
// Recipe files (".apr"): the recipe's lines separated by CR LF, headed by a marker line
// and a name line that the interpreter skips because they begin with "<".

#include <string>
#include <string_view>

#include "core/text_encoding.h"

namespace wobble {

inline constexpr std::string_view kRecipeHeaderLine = "< Wobbletone recipe >";
inline constexpr std::string_view kRecipeFilter = "Recipe (*.apr)|*.apr|All files (*.*)|*.*";

// The editor text ("\n" between lines) as file bytes: the same lines with CR LF between
// them, nothing added after the last.
std::string recipeFileBytes(std::string_view editorText);

// A file's bytes as editor text: lines ended by CR LF, LF or CR, joined with "\n". A
// final line break adds no empty line; an empty file gives an empty text.
std::string recipeEditorText(std::string_view fileBytes);

// Whether the bytes are no recipe text at all: a NUL byte anywhere, or the start of a
// sound file (RIFF/WAV, Ogg, FLAC, an MP3's ID3 tag). Read as text they would only make
// the editor fill with noise.
bool isBinaryContent(std::string_view fileBytes);

// The editor holds UTF-8; a file keeps the encoding it was read in. Together the two
// functions give back every byte of a file that was loaded and saved.
struct DecodedRecipe {
  std::string text;  // UTF-8
  TextEncoding encoding = TextEncoding::Utf8;
};
struct EncodedRecipe {
  std::string bytes;
  TextEncoding encoding = TextEncoding::Utf8;
};

// File bytes as editor text: valid UTF-8 is taken as it is; anything else is read as
// Latin-1, every byte one character, so no byte is lost or replaced.
DecodedRecipe decodeRecipeBytes(std::string_view fileBytes);

// Editor text as file bytes. Latin-1 stays Latin-1 while every character fits in it; a
// character it cannot hold (one the user typed) makes the file UTF-8. The result names
// the encoding used.
EncodedRecipe encodeRecipeText(std::string_view editorText, TextEncoding preferred);

// The name offered when saving: the stored name of a second line "< Name: x >", else
// "recipe.apr". Only a file name is taken from the line: its part after the last "/" or
// "\", without control characters; what leaves no name ("..", "dir/") offers "recipe.apr".
std::string defaultRecipeName(std::string_view editorText);

// The editor text with its marker lines for a file called `name`: the header line
// inserted as the first line unless it is there, the name line "< Name: name >" inserted
// as the second unless it is there, and an older name line pushed to the third line
// removed.
std::string withMarkerLines(std::string_view editorText, std::string_view name);

// The title a sound file made from this recipe carries: "Demo 03" for a demo's text (first
// line "< Demo: 03 >"), else the stored name of a second line "< Name: x >" without its
// extension, else nothing.
std::string recipeTitle(std::string_view editorText);

// A recipe file's title: its name without folder and extension ("bells" for a/bells.apr).
std::string recipeFileTitle(std::string_view path);

// The part of a path after its last "/" or "\".
std::string fileNameOf(std::string_view path);

}  // namespace wobble
