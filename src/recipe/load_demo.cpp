/*
 * Swaps in the numbered demo's text as UTF-8, reports the replacement, runs it, and only then
 * resets the panel; numbers outside the demo count do nothing.
 */
#include "recipe/load_demo.h"

#include "recipe/demos.h"
#include "recipe/run_recipe.h"
#include "workbench/generator_control.h"
#include "workbench/workbench.h"

namespace wobble {

void loadDemo(Workbench& wb, int number) {
  if (number < 1 || number > kDemoCount) return;
  wb.recipeText = demoText(number);
  wb.recipeEncoding = TextEncoding::Utf8;
  wb.report().recipeTextReplaced();
  runRecipe(wb);
  resetToDefaults(wb);
}

}  // namespace wobble
