#pragma once
// What saves cut short leave in a folder, and how the next save deals with it: temporary
// files of a replace killed before its rename are removed; a backup being copied when its
// save was killed (its file still untouched) is removed; a whole backup, whose file may be
// torn, is named for the user and never removed or overwritten by the program.

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace wobble::saving {

// A backup while it is being written: it takes its backup name only once whole, so a kill
// during the copy (when the file itself is still untouched) leaves nothing that claims to
// hold the old content. The full name is "<backup's file>.wobbletone-partial-<pid>-<six
// letters or digits>", made exclusively and locked by its writer until it is gone.
inline constexpr std::string_view kPartialBackupMarker = ".wobbletone-partial-";

// Six random letters or digits: the part of a leftover's name that no earlier file had.
std::string sixRandomLetters();

// Removes temporary files of saves that were killed before their rename. A file is taken
// for one only by all of: its name (with the pid of the process that made it), that
// process being gone, and no lock on it (a writer holds an exclusive lock until the
// rename). A user's own ".wobbletone-backup" is none of these.
void removeStaleTemporaries(const std::string &folder);

// Backups in `folder` whose content was not put back: left by in-place saves that were
// killed (their writer is gone) or that failed in this process (see rememberKeptBackup), as
// one sentence each naming the file, the backup and when it was made; empty when there are
// none. Each backup is named once in a run of the program: a window does not repeat it at
// every save. Partial backups are removed when, as the temporaries, they are proved ours:
// the whole pattern of the name, the writer gone, a regular file and no lock on it.
std::string interruptedSaves(const std::string &folder);

// A backup that a failed save of this process leaves for the user: that save's own message
// named it, so later saves do not name it again.
void rememberKeptBackup(const std::string &path);

// The backup an earlier in-place save of the file `identity` describes left behind, beside
// `target` or in `stateFolder`; empty when there is none. Called with the file locked, so no
// other save of it is under way: whatever backup it has holds the content the file had
// before a save was cut short, the file itself may be torn since.
std::string earlierBackup(const std::string &target, const struct stat &identity, const std::string &stateFolder);

// Tells a backup being written (open as `fd`) which file it is the old content of, where the
// file system keeps user attributes: read back by earlierBackup and by the warning.
void markBackupOf(int fd, const std::string &target, const struct stat &identity);

}  // namespace wobble::saving
