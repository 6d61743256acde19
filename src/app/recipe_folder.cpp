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

bool isSystemFolder(const QString& folder) {
  const QString real = QFileInfo(folder).canonicalFilePath();
  const QString path = real.isEmpty() ? folder : real;
  return path == QStringLiteral("/usr") || path.startsWith(QStringLiteral("/usr/"));
}

RecipeFolders recipeFoldersFor(const QString& programFolder) {
  RecipeFolders folders;
  folders.bundled = recipesFolder(programFolder);
  // A missing folder beside the program is made there when the program's own folder takes
  // new entries; otherwise the user's folder is made instead. A program installed under
  // /usr is the package's: its folder is only read, by root as well, whom the permission
  // check would let through.
  const bool besideUsable =
      !isSystemFolder(programFolder) &&
      (QFileInfo(folders.bundled).isDir() ? canCreateFilesIn(folders.bundled) : canCreateFilesIn(programFolder));
  folders.working = besideUsable ? folders.bundled : userRecipesFolder();
  return folders;
}

}  // namespace wobble
