#pragma once
// The save that writes through the existing file, for a target a replace cannot keep (more
// than one hard link, a folder where nothing can be made, an owner or attributes a new file
// could not be given): the old content is backed up whole before anything else, and the
// file's first bytes are written last.

#include <string>

#include "core/save_file.h"

namespace wobble::saving {

// The folder for backups that cannot sit beside their file (a read-only folder):
// $XDG_STATE_HOME/wobbletone/backups, or ~/.local/state/wobbletone/backups.
std::string backupStateFolder();

// Writes through the existing inode: hard links, the owner, the mode and the attributes
// stay. The file is locked, and its old content copied whole to a backup beside it (or in the
// state folder) and flushed before the file is touched at all; when no backup can be made the
// save is refused and the file left as it was. A backup an earlier save left stays as it is
// and stands for this save's. The backup this save made is removed once the new content is
// whole and flushed; a kill in between leaves it, which the next save reports. Should a write
// fail, the old content is put back from memory (up to 64 MiB of it is kept there for that)
// and this save's backup goes; a larger file, or one the old content could not be put back
// into whole, is left torn with its backup, and `keptBackup` names the backup (empty
// otherwise).
FileWriteResult overwriteInPlace(const std::string &path, const FileContent &bytes, std::string &keptBackup);

}  // namespace wobble::saving
