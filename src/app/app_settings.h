#pragma once
// What the window keeps between runs: the recipe files used last (Recipe > Recent) and the
// folder each kind of file dialog used last. Kept in an INI file; without a file (tests,
// tools) they live for the session only.

#include <QString>
#include <QStringList>

namespace wobble {

class AppSettings {
 public:
  static constexpr int kMaxRecentFiles = 8;
  enum class Folder { Recipes, Sounds };

  // `iniPath` empty: nothing is read or written.
  explicit AppSettings(QString iniPath = {});

  // The user's own file: $XDG_CONFIG_HOME/wobbletone/wobbletone.conf.
  static QString userSettingsPath();

  // Newest first, each path once, at most kMaxRecentFiles.
  const QStringList& recentRecipes() const { return recent_; }
  void addRecentRecipe(const QString& path);
  void removeRecentRecipe(const QString& path);
  void clearRecentRecipes();

  // Empty until a dialog of that kind was used.
  QString lastFolder(Folder kind) const;
  void setLastFolder(Folder kind, const QString& folder);

 private:
  void write() const;

  QString iniPath_;
  QStringList recent_;
  QString recipeFolder_;
  QString soundFolder_;
};

}  // namespace wobble
