#pragma once
// What quitting would lose. The Composite sound is unsaved when it differs from the one last
// saved, unless the recipe that made it is in the editor and saved itself (a saved recipe
// makes the same sound again). The recipe is unsaved when its text differs from the one last
// loaded, saved or put there by a demo; an empty recipe loses nothing. Contents are compared,
// so undoing back to what was saved counts as saved.

#include <cstdint>
#include <string>

#include "workbench/workbench.h"

namespace wobble {

struct UnsavedParts {
  bool composite = false;
  bool recipe = false;
  bool any() const { return composite || recipe; }
};

class UnsavedWork {
 public:
  // The Composite as it now is was written to a file.
  void compositeSaved(const Workbench& wb);
  // The recipe text as it now is was loaded, saved or given by a demo.
  void recipeKept(const Workbench& wb);
  // The Composite as it now is was made by running the recipe text as it now is.
  void recipeRun(const Workbench& wb);

  UnsavedParts unsaved(const Workbench& wb) const;

 private:
  static std::uint64_t compositeHash(const Workbench& wb);

  std::uint64_t savedComposite_ = 0;
  bool compositeEverSaved_ = false;
  std::string keptRecipe_;
  std::uint64_t recipeMadeComposite_ = 0;
  std::string recipeThatMadeIt_;
  bool recipeMadeIt_ = false;
};

}  // namespace wobble
