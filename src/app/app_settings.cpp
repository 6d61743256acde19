#include "app/app_settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "core/read_file.h"
#include "core/save_file.h"

namespace wobble {
namespace {

// One "key=value" line per entry, the value percent-encoded (UTF-8), so a path with a line
// break or any other byte stays one line. The recent files are one line each, newest first.
constexpr char kRecentKey[] = "recent";
constexpr char kRecipeFolderKey[] = "recipe-folder";
constexpr char kSoundFolderKey[] = "sound-folder";
// Written only when off: a file without it, as every file before the setting, means on.
constexpr char kPlayOnChangeKey[] = "play-on-change";

QByteArray line(const char* key, const QString& value) {
  return QByteArray(key) + '=' + QUrl::toPercentEncoding(value, "/") + '\n';
}

}  // namespace

AppSettings::AppSettings(QString filePath) : filePath_(std::move(filePath)) {
  if (filePath_.isEmpty()) return;
  const FileReadResult file = readFile(QFile::encodeName(filePath_).toStdString());
  if (!file.ok) return;  // not written yet, or unreadable: start empty
  for (const QByteArray& entry : QByteArray::fromStdString(file.bytes).split('\n')) {
    const qsizetype equals = entry.indexOf('=');
    if (entry.startsWith('#') || equals <= 0) continue;
    const QByteArray key = entry.left(equals);
    const QString value = QUrl::fromPercentEncoding(entry.mid(equals + 1));
    if (value.isEmpty()) continue;
    if (key == kRecentKey) {
      if (!recent_.contains(value) && recent_.size() < kMaxRecentFiles) recent_ << value;
    } else if (key == kRecipeFolderKey) {
      recipeFolder_ = value;
    } else if (key == kSoundFolderKey) {
      soundFolder_ = value;
    } else if (key == kPlayOnChangeKey) {
      playOnChange_ = value != QStringLiteral("off");
    }
  }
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

void AppSettings::setPlayOnChange(bool on) {
  if (playOnChange_ == on) return;
  playOnChange_ = on;
  write();
}

void AppSettings::write() const {
  if (filePath_.isEmpty()) return;
  QByteArray text = "# Wobbletone: the recent recipe files and the folders the file dialogs used last\n";
  for (const QString& path : recent_) text += line(kRecentKey, path);
  if (!recipeFolder_.isEmpty()) text += line(kRecipeFolderKey, recipeFolder_);
  if (!soundFolder_.isEmpty()) text += line(kSoundFolderKey, soundFolder_);
  if (!playOnChange_) text += line(kPlayOnChangeKey, QStringLiteral("off"));
  // Written at once, through the program's one save routine: a program that is killed keeps
  // what it had done, and a failure only costs the list (it is no work of the user's).
  QDir().mkpath(QFileInfo(filePath_).absolutePath());
  (void)saveFile(QFile::encodeName(filePath_).toStdString(),
                 std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                               static_cast<std::size_t>(text.size())));
}

}  // namespace wobble
