#pragma once
// Loading a built-in demo, as its Demo menu item does.

namespace wobble {

struct Workbench;

// Demo `number` (1..12; others do nothing): the demo's text replaces the recipe, runs, and
// the panel is reset once more.
void loadDemo(Workbench& workbench, int number);

}  // namespace wobble
