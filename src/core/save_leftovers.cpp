#include "core/save_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/save_file.h"
#include "core/save_steps.h"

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

// The backups failed saves of this process kept, by file identity (a path may name its folder
// in several ways). Guarded: saves may run on several threads.
std::mutex keptLock;
std::set<std::pair<dev_t, ino_t>> &keptBackups() {
  static std::set<std::pair<dev_t, ino_t>> kept;
  return kept;
}

bool isKeptBackup(int folder, const char *name) {
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const std::lock_guard<std::mutex> hold(keptLock);
  return keptBackups().contains({info.st_dev, info.st_ino});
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
  const std::lock_guard<std::mutex> hold(keptLock);
  keptBackups().insert({info.st_dev, info.st_ino});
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
  std::vector<std::string> found;
  const std::string_view marker = kBackupMarker;
  // The pid after `marker` at the end of `name`, or 0.
  const auto writerAfter = [](std::string_view name, std::string_view marker) -> pid_t {
    const std::size_t at = name.rfind(marker);
    if (at == std::string_view::npos || at == 0) return 0;
    const std::string_view digits = name.substr(at + marker.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(digits)));
  };
  const auto gone = [](pid_t writer) { return ::kill(writer, 0) != 0 && errno == ESRCH; };
  while (const dirent *entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    const pid_t writer = writerAfter(name, marker);
    if (writer > 0 && (gone(writer) || (writer == ::getpid() && isKeptBackup(::dirfd(dir), entry->d_name)))) {
      found.push_back(folder + "/" + std::string(name));
    } else if (pid_t copier = 0; partialBackupWriter(name, copier)) {
      removeIfAbandoned(dir, entry->d_name, copier);  // its file was never touched
    }
  }
  ::closedir(dir);
  if (found.empty()) return {};
  std::sort(found.begin(), found.end());
  std::string text = "An earlier save was cut short; the old content of the file it was writing is kept in ";
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i > 0) text += i + 1 == found.size() ? " and " : ", ";
    text += found[i];
  }
  return text + ".";
}

}  // namespace wobble::saving
