#pragma once
// How the bytes of a text file stand for its characters. The program holds text as UTF-8
// and remembers the file's own encoding, so a file is written back in the form it came in.

namespace wobble {

enum class TextEncoding {
  Utf8,
  Latin1,  // one byte per character, U+0000 to U+00FF
};

}  // namespace wobble
