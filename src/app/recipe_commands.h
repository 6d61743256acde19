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
// written is reported and any old file is left as it was. The dialog starts in
// `startFolder` when that folder exists and may be written to (the one used last), else in
// the Recipes folder.
// Gives the path written, or an empty text when nothing was.
QString saveRecipeFile(Workbench& workbench, UserDialogs& dialogs, const QString& programFolder,
                       const QString& startFolder = {});

// Replaces the recipe with a file's lines. A file that cannot be read is reported and the
// recipe is left as it was. The dialog starts in `startFolder` when that folder exists.
// Gives the path loaded, or an empty text when nothing was.
QString loadRecipeFile(Workbench& workbench, UserDialogs& dialogs, const QString& programFolder,
                       const QString& startFolder = {});
// The same for a file named without the dialog: given on the command line or dropped on
// the window. The name is the system's bytes, as it came, so a file whose name is not
// UTF-8 loads as `render` reads it.
// True when the file was loaded.
bool loadRecipeFromPath(Workbench& workbench, UserDialogs& dialogs, const std::string& systemPath);

// The text of the question before creating the Recipes folder: the fixed words, then the
// folder on a line of its own.
QString createFolderQuestion(const QString& folder);

// The Recipes folder of a program folder, ending in "/".
QString recipesFolder(const QString& programFolder);

}  // namespace wobble
