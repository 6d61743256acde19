#pragma once
// Running a recipe: from a reset panel and an empty Composite buffer, each line sets a
// control or runs a generator or an operation as its button would; the result is left in
// the Composite buffer and the panel is reset again.

#include "workbench/workbench.h"

namespace wobble {

// Runs the Workbench's recipe text. An empty text does nothing at all. Lines that cannot
// be carried out are reported through the observer's recipeWarning and skipped. False when
// the workbench's recipeProgress stopped the run before its end (the panel is reset all
// the same; the Composite holds what the lines run so far made).
bool runRecipe(Workbench& workbench);

}  // namespace wobble
