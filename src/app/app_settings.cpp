#include "app/app_settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "app/system_path.h"
#include "core/read_file.h"
#include "core/save_file.h"

namespace wobble {
namespace {

// One "key=value" line per entry, the value percent-encoded (the name's own bytes, UTF-8 or
// not), so a path with a line break or any other byte stays one line. The recent files are
// one line each, newest first.
constexpr char kHeader[] = "# Wobbletone: the recent recipe files and the folders the file dialogs used last";
constexpr char kRecentKey[] = "recent";
constexpr char kRecipeFolderKey[] = "recipe-folder";
constexpr char kSoundFolderKey[] = "sound-folder";
constexpr char kSetFolderKey[] = "set-folder";
// Written only when off: a file without it, as every file before the setting, means on.
constexpr char kPlayOnChangeKey[] = "play-on-change";

QByteArray line(const char* key, const QString& path) {
  return QByteArray(key) + '=' + systemPathOf(path).toPercentEncoding("/") + '\n';
}

enum class FileState { Read, Missing, Unusable };

// What the settings file holds now. A file that cannot be read whole is Unusable, with the
// reason in `why`; nothing but a regular file is opened (a FIFO would wait for a writer).
template <class Values>
FileState readSettings(const std::string& path, Values& values, QString& why) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return FileState::Missing;
    why = QString::fromLocal8Bit(std::strerror(errno));
    return FileState::Unusable;
  }
  if (!S_ISREG(info.st_mode)) {
    why = QStringLiteral("not a regular file");
    return FileState::Unusable;
  }
  const FileReadResult file = readFile(path);
  if (!file.ok) {
    why = file.error == kTooLargeMessage ? QStringLiteral("larger than 64 MB")
                                         : QString::fromLocal8Bit(file.error.c_str());
    return FileState::Unusable;
  }
  values = Values{};
  QList<QByteArray> lines = QByteArray::fromStdString(file.bytes).split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the last line's end
  for (const QByteArray& entry : lines) {
    const qsizetype equals = entry.indexOf('=');
    const QByteArray key = equals > 0 ? entry.left(equals) : QByteArray();
    const bool ours = entry == kHeader || key == kRecentKey || key == kRecipeFolderKey || key == kSoundFolderKey ||
                      key == kSetFolderKey || key == kPlayOnChangeKey;
    if (!ours || entry.startsWith('#')) {
      if (entry != kHeader) values.otherLines << entry;
      continue;
    }
    const QString value = pathFromSystem(QByteArray::fromPercentEncoding(entry.mid(equals + 1)));
    if (value.isEmpty()) continue;
    if (key == kRecentKey) {
      if (!values.recent.contains(value) && values.recent.size() < AppSettings::kMaxRecentFiles) values.recent << value;
    } else if (key == kRecipeFolderKey) {
      values.recipeFolder = value;
    } else if (key == kSoundFolderKey) {
      values.soundFolder = value;
    } else if (key == kSetFolderKey) {
      values.setFolder = value;
    } else {
      values.playOnChange = value != QStringLiteral("off");
    }
  }
  return FileState::Read;
}

// Holds the settings folder's lock: windows that write the file one after another each read
// what the one before wrote. A lock held for long (not by a window of ours) is waited out for
// a while only; the write goes on without it then.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder)
      : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    for (int attempt = 0; fd_ >= 0 && attempt < 100; ++attempt) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) return;
      ::usleep(20000);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

AppSettings::AppSettings(QString filePath) : filePath_(std::move(filePath)) {
  if (filePath_.isEmpty()) return;
  QString why;
  if (readSettings(systemPathOf(filePath_).toStdString(), values_, why) == FileState::Unusable) {
    fileUsable_ = false;
    values_ = Values{};
    problem_ = QStringLiteral("The settings file ") + filePath_ + QStringLiteral(" cannot be read whole (") + why +
               QStringLiteral("): Wobbletone starts with its defaults and leaves the file as it is.");
  }
}

QString AppSettings::userSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/wobbletone/wobbletone.conf");
}

void AppSettings::addRecentRecipe(const QString& path) {
  change([&path](Values& values) {
    values.recent.removeAll(path);
    values.recent.prepend(path);
    while (values.recent.size() > kMaxRecentFiles) values.recent.removeLast();
  });
}

void AppSettings::removeRecentRecipe(const QString& path) {
  if (!values_.recent.contains(path)) return;
  change([&path](Values& values) { values.recent.removeAll(path); });
}

void AppSettings::clearRecentRecipes() {
  change([](Values& values) { values.recent.clear(); });
}

namespace {

template <class Values>
auto& folderOf(Values& values, AppSettings::Folder kind) {
  switch (kind) {
    case AppSettings::Folder::Recipes: return values.recipeFolder;
    case AppSettings::Folder::Sounds: return values.soundFolder;
    case AppSettings::Folder::Sets: break;
  }
  return values.setFolder;
}

}  // namespace

QString AppSettings::lastFolder(Folder kind) const { return folderOf(values_, kind); }

void AppSettings::setLastFolder(Folder kind, const QString& folder) {
  if (lastFolder(kind) == folder) return;
  change([kind, &folder](Values& values) { folderOf(values, kind) = folder; });
}

void AppSettings::setPlayOnChange(bool on) {
  if (values_.playOnChange == on) return;
  change([on](Values& values) { values.playOnChange = on; });
}

void AppSettings::change(const std::function<void(Values&)>& edit) {
  edit(values_);
  if (filePath_.isEmpty() || !fileUsable_) return;
  const QString folder = QFileInfo(filePath_).absolutePath();
  QDir().mkpath(folder);
  const FolderLock lock(folder);
  // Only this change goes into what the file holds now: another window's changes since this
  // one last read it stay.
  const std::string path = systemPathOf(filePath_).toStdString();
  Values now;
  QString why;
  switch (readSettings(path, now, why)) {
    case FileState::Unusable: return;  // become unreadable since: left as it is
    case FileState::Missing: now = values_; break;
    case FileState::Read:
      edit(now);
      values_ = now;
      break;
  }
  QByteArray text;
  for (const QByteArray& other : now.otherLines) text += other + '\n';
  text += QByteArray(kHeader) + '\n';
  for (const QString& recent : now.recent) text += line(kRecentKey, recent);
  if (!now.recipeFolder.isEmpty()) text += line(kRecipeFolderKey, now.recipeFolder);
  if (!now.soundFolder.isEmpty()) text += line(kSoundFolderKey, now.soundFolder);
  if (!now.setFolder.isEmpty()) text += line(kSetFolderKey, now.setFolder);
  if (!now.playOnChange) text += line(kPlayOnChangeKey, QStringLiteral("off"));
  // Written at once, through the program's one save routine (a link keeps pointing at the
  // file it names, which is replaced whole): a program that is killed keeps what it had
  // done, and a failure only costs the list (it is no work of the user's).
  (void)saveFile(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                                     static_cast<std::size_t>(text.size())));
}

}  // namespace wobble
