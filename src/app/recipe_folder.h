#pragma once
// Which Recipes folder the recipe dialogs use. The one beside the program, while the user
// may write there (a build tree, a portable copy); once the program is installed for
// everyone it is read-only for ordinary users, who then get their own Recipes folder under
// the XDG data location (~/.local/share/wobbletone/Recipes). The folder beside the program
// keeps the demos and examples and stays one click away from the load dialog. A program
// under /usr is always "installed for everyone", for root too.

#include <QString>

namespace wobble {

struct RecipeFolders {
  QString working;  // where saving proposes its name and loading starts; ends in "/"
  QString bundled;  // the Recipes folder beside the program; ends in "/"
  bool ownFolder() const { return working != bundled; }
};

RecipeFolders recipeFoldersFor(const QString& programFolder);

// The user's own Recipes folder, ending in "/". XDG_DATA_HOME moves it.
QString userRecipesFolder();

// Whether `folder` (links resolved) lies under /usr, where the package manager installs:
// such a folder belongs to the package and is never written.
bool isSystemFolder(const QString& folder);

// Whether this process may create files in `folder`: write and search permission for the
// real user, as the system decides it (root may write anywhere but on a read-only mount).
bool canCreateFilesIn(const QString& folder);

}  // namespace wobble
