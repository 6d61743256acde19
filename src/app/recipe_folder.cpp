#include "app/recipe_folder.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/recipe_commands.h"

namespace wobble {

bool canCreateFilesIn(const QString& folder) {
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString userRecipesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/wobbletone/Recipes/");
}

RecipeFolders recipeFoldersFor(const QString& programFolder) {
  RecipeFolders folders;
  folders.bundled = recipesFolder(programFolder);
  // A missing folder beside the program is made there when the program's own folder takes
  // new entries; otherwise the user's folder is made instead.
  const bool besideUsable =
      QFileInfo(folders.bundled).isDir() ? canCreateFilesIn(folders.bundled) : canCreateFilesIn(programFolder);
  folders.working = besideUsable ? folders.bundled : userRecipesFolder();
  return folders;
}

}  // namespace wobble
