#include "core/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "core/fifo_waiting.h"
#include "core/replace_by_rename.h"
#include "core/save_leftovers.h"
#include "core/save_steps.h"
#include "core/write_in_place.h"

namespace wobble {
namespace {

using saving::Descriptor;
using saving::failure;
using saving::folderOf;
using saving::overwriteInPlace;
using saving::replaceByRename;
using saving::writeAll;

// The name a chain of symbolic links ends in, also when the last link dangles
// (the new file is then made where it points). Relative links are read from the
// link's folder.
int resolveLinks(const std::string &path, std::string &resolved) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      resolved = current;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      resolved = current;
      return 0;
    }
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;
    std::string next(target.data(), static_cast<std::size_t>(length));
    if (next.empty()) return ENOENT;
    if (next.front() != '/' && current.find('/') != std::string::npos) next = folderOf(current) + "/" + next;
    current = next;
  }
  return ELOOP;
}

// A FIFO, a device or a terminal: written as it is, never replaced. Where opens may not
// wait, a FIFO without a reader is refused at once (the open fails rather than waits).
FileWriteResult writeDirectly(const std::string &path, const FileContent &bytes) {
  const bool mayWait = fifoOpensMayWait();
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (mayWait ? 0 : O_NONBLOCK)));
  if (fd.get() < 0 && errno == ENXIO && !mayWait) return {false, kNoFifoReader, {}};
  if (fd.get() < 0) return failure(errno);
  if (const int error = writeAll(fd.get(), bytes, path); error != 0) {
    return error == ECANCELED ? FileWriteResult{false, kWaitGivenUp, {}} : failure(error);
  }
  if (const int error = fd.close(); error != 0) return failure(error);
  return {true, {}, {}};
}

// Chooses the way of saving for what `path` is; `keptBackup` as overwriteInPlace gives it.
// `folderChecked`: FolderChecks::Once, for a target in the path's own folder.
FileWriteResult saveByTheRules(const std::string &path, const FileContent &bytes, std::string &keptBackup,
                               bool folderChecked) {
  if (path.empty()) return failure(ENOENT);
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) return failure(errno);
    std::string resolved;  // a new file, or one a dangling link points to
    if (const int error = resolveLinks(path, resolved); error != 0) return failure(error);
    bool nothingToKeep = false;
    return replaceByRename(resolved, nullptr, bytes, nothingToKeep,
                           folderChecked && folderOf(resolved) == folderOf(path));
  }
  if (S_ISDIR(target.st_mode)) return failure(EISDIR);
  if (!S_ISREG(target.st_mode)) return writeDirectly(path, bytes);
  // A file nobody may write was made so on purpose: root, whom the system lets through, is
  // refused with everyone else.
  if ((target.st_mode & 0222) == 0) return failure(EACCES);

  std::string resolved;
  if (const int error = resolveLinks(path, resolved); error != 0) return failure(error);
  struct stat named {};
  if (::lstat(resolved.c_str(), &named) != 0 || named.st_ino != target.st_ino || named.st_dev != target.st_dev) {
    // The path reaches a file its links do not name (an open file through a
    // descriptor link, say): only writing through the path itself reaches it.
    return overwriteInPlace(path, bytes, keptBackup);
  }
  // A file the user may not write is not replaced behind its back.
  if (::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) return failure(errno);
  if (target.st_nlink > 1) return overwriteInPlace(resolved, bytes, keptBackup);
  bool inPlaceInstead = false;
  FileWriteResult result =
      replaceByRename(resolved, &target, bytes, inPlaceInstead, folderChecked && folderOf(resolved) == folderOf(path));
  if (!result.ok && inPlaceInstead) return overwriteInPlace(resolved, bytes, keptBackup);
  return result;
}

// Told after every save into the folder (and into any folder for the state folder's),
// until the user has dealt with the backup.
std::string backupsNotice(const std::string &folder) {
  std::string notice = saving::interruptedSaves(folder);
  if (const std::string state = saving::backupStateFolder(); !state.empty()) {
    const std::string more = saving::interruptedSaves(state);
    notice += notice.empty() || more.empty() ? more : " " + more;
  }
  return notice;
}

}  // namespace

void setWriteFailureHookForTesting(std::function<bool(std::size_t)> hook) {
  saving::writeFailureHook() = std::move(hook);
}

FileWriteResult writeToDescriptor(int fd, const FileContent &bytes) {
  if (const int error = writeAll(fd, bytes); error != 0) return failure(error);
  return {true, {}, {}};
}

FileWriteResult saveFile(const std::string &path, const FileContent &bytes) {
  return saveFile(path, bytes, FolderChecks::EverySave);
}

std::string prepareFolderForSaves(const std::string &folder) {
  saving::removeStaleTemporaries(folder);
  return backupsNotice(folder);
}

void finishFolderOfSaves(const std::string &folder) { saving::flushFolder(folder); }

FileWriteResult saveFile(const std::string &path, const FileContent &bytes, FolderChecks checks) {
  std::string keptBackup;
  FileWriteResult result = saveByTheRules(path, bytes, keptBackup, checks == FolderChecks::Once);
  std::string notice = checks == FolderChecks::EverySave ? backupsNotice(folderOf(path)) : std::string();
  if (!keptBackup.empty()) {
    // This save's own backup first; from now on it is named like those of killed saves.
    notice = "The save was cut short; the old content of the file it was writing is kept in " + keptBackup + "." +
             (notice.empty() ? "" : " " + notice);
    saving::rememberKeptBackup(keptBackup);
  }
  result.notice = std::move(notice);
  return result;
}

}  // namespace wobble
