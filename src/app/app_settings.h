#pragma once
// What the window keeps between runs: the recipe files used last (Recipe > Recent), the
// folder each kind of file dialog used last and Options > Play on change. Kept in a small
// text file of "key=value" lines; without a file (tests, tools) they live for the session
// only. The file is the user's: a change is merged into what it holds at that moment
// (another window may have written it since), its other lines are kept, a link to it stays a
// link, and a file that cannot be read whole is never written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wobble {

class AppSettings {
 public:
  static constexpr int kMaxRecentFiles = 8;
  enum class Folder { Recipes, Sounds, Sets };

  // `filePath` empty: nothing is read or written. A file that is not there starts empty; one
  // that cannot be read whole (too large, unreadable, not a regular file) starts empty too,
  // and is then left as it is: see problem().
  explicit AppSettings(QString filePath = {});

  // Why the settings file is not used, for the user to be told once: empty while it is.
  const QString& problem() const { return problem_; }

  // The user's own file: $XDG_CONFIG_HOME/wobbletone/wobbletone.conf.
  static QString userSettingsPath();

  // Newest first, each path once, at most kMaxRecentFiles.
  const QStringList& recentRecipes() const { return values_.recent; }
  void addRecentRecipe(const QString& path);
  void removeRecentRecipe(const QString& path);
  void clearRecentRecipes();

  // Empty until a dialog of that kind was used.
  QString lastFolder(Folder kind) const;
  void setLastFolder(Folder kind, const QString& folder);

  // Whether a change of a buffer plays it at once. On until the user turns it off.
  bool playOnChange() const { return values_.playOnChange; }
  void setPlayOnChange(bool on);

 private:
  struct Values {
    QStringList recent;
    QString recipeFolder;
    QString soundFolder;
    QString setFolder;
    bool playOnChange = true;
    QList<QByteArray> otherLines;  // lines of the file that are not ours, kept as they are
  };
  // Applies `edit` here at once, then to what the file holds now, and writes that.
  void change(const std::function<void(Values&)>& edit);

  QString filePath_;
  Values values_;
  bool fileUsable_ = true;
  QString problem_;
};

}  // namespace wobble
