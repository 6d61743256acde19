#pragma once
// The hint the recipe editor shows over a keyword: what its line takes, each number with
// its range and how Alt+Up and Alt+Down turn it, all from the keyword tables.

#include <string>
#include <string_view>

namespace wobble {

// Lines separated by "\n", the first naming the keyword as the table writes it: for
// "lowpass" at 44100/s
//   LowPass
//   Cutoff [Hz]: 20 to 22049, a semitone a step (Shift: a cent)
//   Q: 0.5 to 10, 0.707 when left out, 0.1 a step (Shift: 0.001)
// Empty when `keyword` (any case) is no keyword.
std::string keywordHelp(std::string_view keyword, int sampleRate);

}  // namespace wobble
