#pragma once
// The one way the program writes a file: sound files and recipe files, from the
// window and from the command line. It keeps what the user pointed at:
//  - a symbolic link stays a link; the file it resolves to gets the new
//  content;
//  - an existing target that is not a regular file (a FIFO, a device, a
//  terminal) is
//    opened and written directly, never replaced;
//  - an existing regular file keeps its permission bits, its owner and group,
//    and its extended attributes (POSIX ACLs among them);
//  - a regular file with more than one hard link, in a folder where no
//    temporary file can be made, or whose owner or attributes a new file could
//    not be given, is overwritten in place, keeping its inode;
//  - a regular file without any write permission bit is refused, for root too;
//  - a file written in place has its old content copied whole and flushed
//    before it is touched, or is not saved at all; its first bytes are written
//    last, so a kill part-way leaves its old content on disk and no file that
//    passes for whole;
//  - anything else gets a temporary file in the same folder, written, flushed
//  and renamed
//    over the target, so a crash, a kill or a full disk leaves the old file or
//    the new one whole.
// A failure changes nothing on disk where that is possible, leaves no temporary
// file, and is reported with the system's reason.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace wobble {

// What a save writes: one or two pieces, one after the other, so a WAV file's header and
// its samples go out without first being copied together.
class FileContent {
 public:
  FileContent(std::span<const std::uint8_t> whole) : pieces_{whole, {}} {}  // NOLINT: a span is content
  FileContent(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) : pieces_{first, second} {}
  const std::span<const std::uint8_t>* begin() const { return pieces_; }
  const std::span<const std::uint8_t>* end() const { return pieces_ + 2; }
  std::size_t size() const { return pieces_[0].size() + pieces_[1].size(); }

 private:
  std::span<const std::uint8_t> pieces_[2];
};

struct FileWriteResult {
  bool ok = false;
  std::string error;  // the system's reason when !ok
  // Whatever the outcome: a sentence naming backups that saves cut short left behind (see
  // kBackupMarker), for the user to look at; empty when there are none.
  std::string notice;
};

// A file written in place (a hard link, a read-only folder) first has its old content
// copied to "<file>.wobbletone-backup-<pid>" beside it, or in
// ~/.local/state/wobbletone/backups when nothing can be made beside it; when neither can be
// made the save is refused. The copy is removed once the new content is whole, or once a
// failed save has put the old content back. One left behind by a killed save, or by a failed
// one that could not, is the file's only backup: later saves of the file keep it as it is
// and make none of their own; the next save into that folder names it once in a run, with
// its file and when it was made; the program never removes it.
inline constexpr const char* kBackupMarker = ".wobbletone-backup-";

FileWriteResult saveFile(const std::string& path, const FileContent& content);

// Many files saved into one folder (a set) need not each look through the folder: with
// FolderChecks::Once the caller has called prepareFolderForSaves before the first and calls
// finishFolderOfSaves after the last. Each file is still written whole, flushed and renamed;
// only the search for leftovers of killed saves and the flush of the folder's entries are
// done once. A target that a link leads into another folder is saved as usual.
enum class FolderChecks { EverySave, Once };
FileWriteResult saveFile(const std::string& path, const FileContent& content, FolderChecks checks);

// Removes the leftovers of saves killed before their rename in `folder`, as each save does,
// and gives the notice of backups there that saveFile would give; empty when none.
std::string prepareFolderForSaves(const std::string& folder);
// Flushes the folder's entries to disk, so the renames of the saves into it are lasting.
void finishFolderOfSaves(const std::string& folder);

// Writes all of `bytes` to an open descriptor (standard output for `-o -`),
// waiting out interruptions and short writes.
FileWriteResult writeToDescriptor(int fd, const FileContent& content);

// Temporary files of an interrupted save are named with this prefix, the pid of the
// process that made them, a dash and six letters or digits; the next save into the same
// folder removes those whose writer is gone, and nothing else.
inline constexpr const char* kTemporaryFilePrefix = ".wobbletone-save-";

// Test seam: when set, called before each write() with the number of bytes
// written so far; returning false makes that write fail as a full disk would
// (ENOSPC).
void setWriteFailureHookForTesting(std::function<bool(std::size_t bytesWrittenSoFar)> hook);

}  // namespace wobble
