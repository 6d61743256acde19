#pragma once
// The save that writes through the existing file, for a target a replace cannot keep (more
// than one hard link, a folder where nothing can be made, an owner or attributes a new file
// could not be given): the old content is backed up first, and the file's first bytes are
// written last.

#include <string>

#include "core/save_file.h"

namespace wobble::saving {

// The folder for backups that cannot sit beside their file (a read-only folder):
// $XDG_STATE_HOME/wobbletone/backups, or ~/.local/state/wobbletone/backups.
std::string backupStateFolder();

// Truncate and write through the existing inode: hard links, the owner, the mode and the
// attributes stay. The old content is first copied to a backup beside the file (see
// backUp), removed once the new content is whole and flushed; a kill in between leaves the
// backup, which the next save reports. Room is claimed first where the file system can, so
// a full disk is met before the old content is touched. Should a write still fail, the old
// content is put back from memory (up to 64 MiB of it is kept there for that) and the backup
// goes; a larger file, or one the old content could not be put back into whole, is left torn
// with its backup, and `keptBackup` names the backup (empty otherwise).
FileWriteResult overwriteInPlace(const std::string &path, const FileContent &bytes, std::string &keptBackup);

}  // namespace wobble::saving
