#pragma once
// The built-in demo recipes of the Demo menu.

#include <string>
#include <string_view>
#include <vector>

namespace wobble {

inline constexpr int kDemoCount = 12;

// The lines of demo 1..12, from its header line "< Demo: 01 >" on.
const std::vector<std::string_view>& demoLines(int number);

// The demo as the recipe editor shows it: every line followed by a line break, so the
// text ends with an empty last line.
std::string demoText(int number);

}  // namespace wobble
