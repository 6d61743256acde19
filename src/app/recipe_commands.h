#pragma once
// Recipe > "load recipe" and "save recipe": the recipe text to and from ".apr" files,
// starting in the Recipes folder beside the program, or in the user's own when that one
// cannot be written (recipe_folder.h).

#include <QString>
#include <string>

#include "app/user_dialogs.h"
#include "workbench/workbench.h"

namespace wobble {

// Saves the recipe under a name the user chooses, with its marker lines. The editor shows
// the marker lines only once the file is completely written; a file that cannot be
// written is reported and any old file is left as it was.
void saveRecipeFile(Workbench& workbench, UserDialogs& dialogs, const QString& programFolder);

// Replaces the recipe with a file's lines. A file that cannot be read is reported and the
// recipe is left as it was.
void loadRecipeFile(Workbench& workbench, UserDialogs& dialogs, const QString& programFolder);
// The same for a file named without the dialog: given on the command line or dropped on
// the window. The name is the system's bytes, as it came, so a file whose name is not
// UTF-8 loads as `render` reads it.
void loadRecipeFromPath(Workbench& workbench, UserDialogs& dialogs, const std::string& systemPath);

// The Recipes folder of a program folder, ending in "/".
QString recipesFolder(const QString& programFolder);

}  // namespace wobble
