#pragma once
// The usual save: a temporary file in the target's folder, written, flushed and renamed over
// the target, so a crash, a kill or a full disk leaves the old file or the new one whole.

#include <sys/stat.h>

#include <string>

#include "core/save_file.h"

namespace wobble::saving {

// Temporary file, write, flush, rename over `target`. `existing` is the target's status
// when there is one; its owner, group, mode and extended attributes carry over. When they
// cannot (no temporary file can be made in the folder, the owner cannot be given to the new
// file, an attribute cannot be copied), `inPlaceInstead` tells the caller to write through
// the existing file instead, which keeps them all.
// With `folderChecked`, the folder's leftovers were looked for and its flush is left to the
// caller (FolderChecks::Once).
FileWriteResult replaceByRename(const std::string &target, const struct stat *existing, const FileContent &bytes,
                                bool &inPlaceInstead, bool folderChecked = false);

}  // namespace wobble::saving
