#pragma once
// What the window keeps between runs: the recipe files used last (Recipe > Recent), the
// folder each kind of file dialog used last and Options > Play on change. Kept in a small
// text file of "key=value" lines; without a file (tests, tools) they live for the session
// only.

#include <QString>
#include <QStringList>

namespace wobble {

class AppSettings {
 public:
  static constexpr int kMaxRecentFiles = 8;
  enum class Folder { Recipes, Sounds };

  // `filePath` empty: nothing is read or written. A file that cannot be read starts empty.
  explicit AppSettings(QString filePath = {});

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

  // Whether a change of a buffer plays it at once. On until the user turns it off.
  bool playOnChange() const { return playOnChange_; }
  void setPlayOnChange(bool on);

 private:
  void write() const;

  QString filePath_;
  QStringList recent_;
  QString recipeFolder_;
  QString soundFolder_;
  bool playOnChange_ = true;
};

}  // namespace wobble
