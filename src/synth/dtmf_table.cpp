#include "synth/dtmf_table.h"

namespace wobble {

std::optional<DtmfPair> dtmfPair(char key) {
  // ITU-T Q.23: the row tone (low group) and the column tone (high group) of the keypad
  //        1209  1336  1477  1633
  //   697    1     2     3     A
  //   770    4     5     6     B
  //   852    7     8     9     C
  //   941    *     0     #     D
  constexpr int kRows[] = {697, 770, 852, 941};
  constexpr int kColumns[] = {1209, 1336, 1477, 1633};
  constexpr const char* kKeypad = "123A456B789C*0#D";
  if (key >= 'a' && key <= 'd') key = static_cast<char>(key - 'a' + 'A');
  for (int i = 0; i < 16; ++i) {
    if (kKeypad[i] == key) return DtmfPair{kRows[i / 4], kColumns[i % 4]};
  }
  return std::nullopt;
}

bool isDtmfGap(char c) { return c == ' ' || c == '-' || c == '.'; }

}  // namespace wobble
