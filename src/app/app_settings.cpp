#include "app/app_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace wobble {
namespace {

const QString kRecentKey = QStringLiteral("recent/recipes");
const QString kRecipeFolderKey = QStringLiteral("folders/recipes");
const QString kSoundFolderKey = QStringLiteral("folders/sounds");

}  // namespace

AppSettings::AppSettings(QString iniPath) : iniPath_(std::move(iniPath)) {
  if (iniPath_.isEmpty()) return;
  const QSettings file(iniPath_, QSettings::IniFormat);
  for (const QString& path : file.value(kRecentKey).toStringList()) {
    if (!path.isEmpty() && !recent_.contains(path) && recent_.size() < kMaxRecentFiles) recent_ << path;
  }
  recipeFolder_ = file.value(kRecipeFolderKey).toString();
  soundFolder_ = file.value(kSoundFolderKey).toString();
}

QString AppSettings::userSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/wobbletone/wobbletone.conf");
}

void AppSettings::addRecentRecipe(const QString& path) {
  recent_.removeAll(path);
  recent_.prepend(path);
  while (recent_.size() > kMaxRecentFiles) recent_.removeLast();
  write();
}

void AppSettings::removeRecentRecipe(const QString& path) {
  if (recent_.removeAll(path) > 0) write();
}

void AppSettings::clearRecentRecipes() {
  recent_.clear();
  write();
}

QString AppSettings::lastFolder(Folder kind) const { return kind == Folder::Recipes ? recipeFolder_ : soundFolder_; }

void AppSettings::setLastFolder(Folder kind, const QString& folder) {
  QString& kept = kind == Folder::Recipes ? recipeFolder_ : soundFolder_;
  if (kept == folder) return;
  kept = folder;
  write();
}

void AppSettings::write() const {
  if (iniPath_.isEmpty()) return;
  // Written at once: a program that is killed keeps what it had done.
  QSettings file(iniPath_, QSettings::IniFormat);
  file.setValue(kRecentKey, recent_);
  file.setValue(kRecipeFolderKey, recipeFolder_);
  file.setValue(kSoundFolderKey, soundFolder_);
  file.sync();
}

}  // namespace wobble
