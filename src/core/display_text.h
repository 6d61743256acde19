#pragma once
// User text (recipe keywords and arguments, file names) quoted in a message box or on
// standard error. A recipe file must not be able to drive the terminal that shows its
// warnings, nor hide text from the user, so what is not printable is spelled out.

#include <string>
#include <string_view>

namespace wobble {

// Valid, printable UTF-8 is kept as it is. The C0 controls (0x00 to 0x1F), DEL (0x7F),
// the C1 controls (U+0080 to U+009F, written C2 80 to C2 9F) and every byte of invalid
// UTF-8 become "\xHH", one per byte, in lowercase hex.
std::string escapeForDisplay(std::string_view text);

}  // namespace wobble
