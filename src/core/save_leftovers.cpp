#include "core/save_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <exception>
#include <mutex>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/save_file.h"
#include "core/save_steps.h"
#include "core/write_in_place.h"

namespace wobble::saving {
namespace {

// Whether `name` ends in "<pid>-<six letters or digits>", and if so that pid.
bool writerAndRandomPart(std::string_view name, pid_t &writer) {
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() != dash + 7) return false;
  long long pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  for (const char c : name.substr(dash + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  writer = static_cast<pid_t>(pid);
  return pid > 0;
}

// Whether `name` is one of this program's temporary files, ".wobbletone-save-<pid>-<six
// letters or digits>", and if so the pid of the process that made it.
bool temporaryWriter(std::string_view name, pid_t &writer) {
  const std::string_view prefix = kTemporaryFilePrefix;
  if (!name.starts_with(prefix)) return false;
  return writerAndRandomPart(name.substr(prefix.size()), writer);
}

// Whether `name` is a partial backup, "<file>.wobbletone-partial-<pid>-<six letters or
// digits>", and if so the pid of the process that made it.
bool partialBackupWriter(std::string_view name, pid_t &writer) {
  const std::size_t at = name.rfind(kPartialBackupMarker);
  if (at == std::string_view::npos || at == 0) return false;
  return writerAndRandomPart(name.substr(at + kPartialBackupMarker.size()), writer);
}

// Removes `name` from `dir` when it is provably a leftover of a writer that is gone: that
// process no longer runs, the name is a regular file (not a link), nobody holds its lock
// (a writer locks it until it is done), and it is still the file that was checked.
void removeIfAbandoned(DIR *dir, const char *name, pid_t writer) {
  if (::kill(writer, 0) == 0 || errno != ESRCH) return;  // the writer may still be at work
  Descriptor fd(::openat(::dirfd(dir), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  // Still the same file under that name (not one a new save has just made).
  struct stat named {};
  if (::fstatat(::dirfd(dir), name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
      named.st_dev == opened.st_dev) {
    ::unlinkat(::dirfd(dir), name, 0);
  }
}

// A backup as this run knows it: its file (a path may name its folder in several ways) and
// when its name was made, since a removed backup's inode may come back as another's.
using BackupIdentity = std::tuple<dev_t, ino_t, time_t, long>;
BackupIdentity identityOf(const struct stat &status) {
  return {status.st_dev, status.st_ino, status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
}

// The backups this run has named already, and those failed saves of this process kept.
// Guarded: saves may run on several threads.
std::mutex toldLock;
std::set<BackupIdentity> &toldBackups() {
  static std::set<BackupIdentity> told;
  return told;
}
std::set<BackupIdentity> &keptBackups() {
  static std::set<BackupIdentity> kept;
  return kept;
}

// Whether `name` is "<file>.wobbletone-backup-<pid>", and if so its file's name and the pid
// of the save that made it.
bool backupName(std::string_view name, std::string_view &file, pid_t &writer) {
  const std::string_view marker = kBackupMarker;
  const std::size_t at = name.rfind(marker);
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view digits = name.substr(at + marker.size());
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  file = name.substr(0, at);
  writer = static_cast<pid_t>(std::stol(std::string(digits)));
  return writer > 0;
}

// The attribute a backup carries where the file system keeps user attributes: the device
// and inode of its file, then the file's path, so a backup is matched to its file through
// any of its names and the warning can name the file in full.
constexpr const char *kBackupOfAttribute = "user.wobbletone.of";

struct BackupLabel {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string file;
};

// The file's path is kept whole, so a run started in another folder names it rightly.
std::string labelText(const std::string &target, const struct stat &identity) {
  std::string path = target;
  if (!path.empty() && path.front() != '/') {
    std::array<char, 4096> here{};
    if (::getcwd(here.data(), here.size()) != nullptr) path = std::string(here.data()) + "/" + path;
  }
  return std::to_string(identity.st_dev) + " " + std::to_string(identity.st_ino) + " " + path;
}

// A regular file's label (no link is followed); `status` gets what it is.
BackupLabel labelOf(int folder, const char *name, struct stat &status) {
  BackupLabel label;
  Descriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    status.st_mode = 0;
    return label;
  }
  std::string value(8192, '\0');
  const ssize_t length = ::fgetxattr(fd.get(), kBackupOfAttribute, value.data(), value.size());
  if (length <= 0) return label;
  value.resize(static_cast<std::size_t>(length));
  const std::size_t first = value.find(' ');
  const std::size_t second = first == std::string::npos ? first : value.find(' ', first + 1);
  if (second == std::string::npos) return label;
  try {
    label.device = static_cast<dev_t>(std::stoull(value.substr(0, first)));
    label.inode = static_cast<ino_t>(std::stoull(value.substr(first + 1, second - first - 1)));
  } catch (const std::exception &) {
    return label;
  }
  label.file = value.substr(second + 1);
  label.present = true;
  return label;
}

// "2026-12-17 21:53:10", local time.
std::string whenMade(const struct stat &status) {
  struct tm local {};
  char text[32] = {};
  if (::localtime_r(&status.st_mtime, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
    return "an unknown time";
  }
  return text;
}

}  // namespace

std::string sixRandomLetters() {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mutex lock;
  static std::mt19937 generator{std::random_device{}()};
  const std::lock_guard<std::mutex> hold(lock);
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string letters;
  for (int i = 0; i < 6; ++i) letters += kLetters[pick(generator)];
  return letters;
}

void rememberKeptBackup(const std::string &path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return;
  const std::lock_guard<std::mutex> hold(toldLock);
  keptBackups().insert(identityOf(info));
  toldBackups().insert(identityOf(info));
}

std::string earlierBackup(const std::string &target, const struct stat &identity, const std::string &stateFolder) {
  const std::string fileName = target.substr(target.find_last_of('/') + 1);
  // In the state folder a backup's name holds at most the first 200 bytes of its file's.
  const std::string shortName = fileName.substr(0, 200);
  for (const std::string &folder : {folderOf(target), stateFolder}) {
    if (folder.empty()) continue;
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr) continue;
    std::string found;
    while (const dirent *entry = ::readdir(dir)) {
      std::string_view file;
      pid_t writer = 0;
      if (!backupName(entry->d_name, file, writer)) continue;
      struct stat status {};
      const BackupLabel label = labelOf(::dirfd(dir), entry->d_name, status);
      if (!S_ISREG(status.st_mode)) continue;
      // The label decides where there is one (another file of the same name in another
      // folder, or another name of the same file); else the name, beside the file.
      const bool ours = label.present ? label.device == identity.st_dev && label.inode == identity.st_ino
                                      : file == (folder == stateFolder ? shortName : fileName);
      if (ours) {
        found = folder + "/" + entry->d_name;
        break;
      }
    }
    ::closedir(dir);
    if (!found.empty()) return found;
  }
  return {};
}

void markBackupOf(int fd, const std::string &target, const struct stat &identity) {
  const std::string value = labelText(target, identity);
  [[maybe_unused]] const int ignored = ::fsetxattr(fd, kBackupOfAttribute, value.data(), value.size(), 0);
}

void removeStaleTemporaries(const std::string &folder) {
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent *entry = ::readdir(dir)) {
    pid_t writer = 0;
    if (temporaryWriter(entry->d_name, writer)) removeIfAbandoned(dir, entry->d_name, writer);
  }
  ::closedir(dir);
}

std::string interruptedSaves(const std::string &folder) {
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  const bool stateFolder = folder == backupStateFolder();
  const auto gone = [](pid_t writer) { return ::kill(writer, 0) != 0 && errno == ESRCH; };
  // (backup's path, sentence), sorted by the backup's path.
  std::vector<std::pair<std::string, std::string>> found;
  while (const dirent *entry = ::readdir(dir)) {
    std::string_view file;
    pid_t writer = 0;
    if (backupName(entry->d_name, file, writer)) {
      struct stat status {};
      const BackupLabel label = labelOf(::dirfd(dir), entry->d_name, status);
      if (!S_ISREG(status.st_mode)) continue;
      const BackupIdentity identity = identityOf(status);
      const std::lock_guard<std::mutex> hold(toldLock);
      if (toldBackups().contains(identity)) continue;
      if (!gone(writer) && !(writer == ::getpid() && keptBackups().contains(identity))) continue;
      toldBackups().insert(identity);
      const std::string backup = folder + "/" + entry->d_name;
      const std::string ofFile = label.present ? label.file
                                 : stateFolder ? std::string(file)
                                               : folder + "/" + std::string(file);
      found.emplace_back(backup, "An earlier save of " + ofFile + " was cut short; its old content, copied at " +
                                     whenMade(status) + ", is kept in " + backup + ".");
    } else if (pid_t copier = 0; partialBackupWriter(entry->d_name, copier)) {
      removeIfAbandoned(dir, entry->d_name, copier);  // its file was never touched
    }
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  std::string text;
  for (const auto &[backup, sentence] : found) text += (text.empty() ? "" : " ") + sentence;
  return text;
}

}  // namespace wobble::saving
