#pragma once
// What saves cut short leave in a folder, and how the next save deals with it: temporary
// files of a replace killed before its rename are removed; a backup being copied when its
// save was killed (its file still untouched) is removed; a whole backup, whose file may be
// torn, is named for the user and never removed by the program.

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
// one sentence naming them; empty when there are none. Partial backups are removed when,
// as the temporaries, they are proved ours: the whole pattern of the name, the writer gone,
// a regular file and no lock on it.
std::string interruptedSaves(const std::string &folder);

// A backup that a failed save of this process leaves for the user: its writer is alive, yet
// later saves name it as they name those of killed saves, while it is there.
void rememberKeptBackup(const std::string &path);

}  // namespace wobble::saving
