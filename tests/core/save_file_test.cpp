// The save rules, one target kind at a time, with the special files made in the
// test's own folder: links, hard links, FIFOs with a reader, sockets, read-only
// folders, files of another owner, and saves killed part-way.

#include "core/save_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#include "core/fifo_waiting.h"
#include "core/read_file.h"
#include "core/save_leftovers.h"
#include "support/temp_folder.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string readBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::span<const std::uint8_t> asBytes(const std::string &text) {
  return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

struct stat statusOf(const fs::path &path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

mode_t defaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The names in a folder, with the temporary files of a save among them if any
// were left.
std::vector<std::string> namesIn(const fs::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SaveFileTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(folder_,
                    fs::perms::all);  // reachable by the unprivileged user of some tests
  }
  void TearDown() override {
    setWriteFailureHookForTesting(nullptr);
    std::error_code ignored;
    fs::permissions(folder_ / "ro", fs::perms::owner_all, ignored);  // so the folder can be removed
  }
  test::TempFolder temp_;
  const fs::path folder_ = temp_.path();
};

// Every kind of target a save can meet, with what must hold afterwards.
// `prepare` makes the target in the folder and returns the path given to
// saveFile; `check` looks at the folder afterwards.
struct TargetCase {
  const char *name;
  std::function<fs::path(const fs::path &folder)> prepare;
  std::function<void(const fs::path &folder)> check;
  std::vector<std::string> namesAfter;  // the folder's names afterwards: no temporary file among them
};

void PrintTo(const TargetCase &c, std::ostream *os) { *os << c.name; }

const std::string kNew = "RIFF new content";
const std::string kOld = "an older and longer content";

const TargetCase kTargetCases[] = {
    {"NewFileGetsTheUsualMode",
     [](const fs::path &f) { return f / "new.wav"; },
     [](const fs::path &f) {
       EXPECT_EQ(readBytes(f / "new.wav"), kNew);
       EXPECT_EQ(statusOf(f / "new.wav").st_mode & 07777, defaultMode());
     },
     {"new.wav"}},
    {"ExistingFileKeepsItsMode",
     [](const fs::path &f) {
       writeBytes(f / "old.wav", kOld);
       ::chmod((f / "old.wav").c_str(), 0640);
       return f / "old.wav";
     },
     [](const fs::path &f) {
       EXPECT_EQ(readBytes(f / "old.wav"), kNew);
       EXPECT_EQ(statusOf(f / "old.wav").st_mode & 07777, 0640u);
     },
     {"old.wav"}},
    {"LinkStaysALinkAndItsFileIsReplaced",
     [](const fs::path &f) {
       writeBytes(f / "target.wav", kOld);
       ::chmod((f / "target.wav").c_str(), 0600);
       fs::create_symlink("target.wav", f / "link.wav");
       return f / "link.wav";
     },
     [](const fs::path &f) {
       ASSERT_TRUE(fs::is_symlink(f / "link.wav"));
       EXPECT_EQ(fs::read_symlink(f / "link.wav"), "target.wav");
       EXPECT_EQ(readBytes(f / "target.wav"), kNew);
       EXPECT_EQ(statusOf(f / "target.wav").st_mode & 07777, 0600u);
     },
     {"link.wav", "target.wav"}},
    {"ChainOfRelativeLinksIntoAnotherFolder",
     [](const fs::path &f) {
       fs::create_directory(f / "sub");
       writeBytes(f / "sub" / "real.wav", kOld);
       fs::create_symlink("real.wav", f / "sub" / "inner.wav");
       fs::create_symlink("sub/inner.wav", f / "outer.wav");
       return f / "outer.wav";
     },
     [](const fs::path &f) {
       EXPECT_TRUE(fs::is_symlink(f / "outer.wav"));
       EXPECT_TRUE(fs::is_symlink(f / "sub" / "inner.wav"));
       EXPECT_EQ(readBytes(f / "sub" / "real.wav"), kNew);
       EXPECT_EQ(namesIn(f / "sub"), (std::vector<std::string>{"inner.wav", "real.wav"}));
     },
     {"outer.wav", "sub"}},
    {"DanglingLinkCreatesTheFileItPointsTo",
     [](const fs::path &f) {
       fs::create_symlink("missing.wav", f / "link.wav");
       return f / "link.wav";
     },
     [](const fs::path &f) {
       EXPECT_TRUE(fs::is_symlink(f / "link.wav"));
       EXPECT_EQ(readBytes(f / "missing.wav"), kNew);
     },
     {"link.wav", "missing.wav"}},
    {"HardLinkedFileIsWrittenInPlace",
     [](const fs::path &f) {
       writeBytes(f / "plain.wav", kOld);
       ::chmod((f / "plain.wav").c_str(), 0600);
       fs::create_hard_link(f / "plain.wav", f / "other.wav");
       return f / "plain.wav";
     },
     [](const fs::path &f) {
       EXPECT_EQ(readBytes(f / "plain.wav"), kNew);
       EXPECT_EQ(readBytes(f / "other.wav"),
                 kNew);  // the same inode, so both names see it
       EXPECT_EQ(statusOf(f / "plain.wav").st_ino, statusOf(f / "other.wav").st_ino);
       EXPECT_EQ(statusOf(f / "plain.wav").st_mode & 07777, 0600u);
     },
     {"other.wav", "plain.wav"}},
};

class SaveTargetTest : public SaveFileTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(SaveTargetTest, SavesByTheRulesAndLeavesNoTemporaryFile) {
  const fs::path target = GetParam().prepare(folder_);
  const FileWriteResult result = saveFile(target.string(), asBytes(kNew));
  ASSERT_TRUE(result.ok) << result.error;
  GetParam().check(folder_);
  EXPECT_EQ(namesIn(folder_), GetParam().namesAfter);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveTargetTest, testing::ValuesIn(kTargetCases),
                         [](const testing::TestParamInfo<TargetCase> &info) { return info.param.name; });

// A FIFO, reached directly or through a link (as /dev/stdout reaches a pipe),
// is written as it is: it stays a FIFO, the link stays a link, and the reader
// gets every byte.
TEST_F(SaveFileTest, FifoIsWrittenDirectlyAlsoThroughALink) {
  const fs::path fifo = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe", folder_ / "stdout");
  const std::string big(3 << 20,
                        'w');  // more than a pipe holds, so the writer must wait
  for (const fs::path &target : {fifo, folder_ / "stdout"}) {
    std::string received;
    std::thread reader([&] { received = readBytes(fifo); });
    const FileWriteResult result = saveFile(target.string(), asBytes(big));
    reader.join();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(received.size(), big.size());
    EXPECT_TRUE(received == big);
    EXPECT_TRUE(S_ISFIFO(statusOf(fifo).st_mode));
  }
  EXPECT_TRUE(fs::is_symlink(folder_ / "stdout"));
  EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"pipe", "stdout"}));
}

// Targets that cannot take a file: a clear reason, and the folder as it was.
TEST_F(SaveFileTest, FolderSocketAndMissingFolderAreRefusedWithAReason) {
  fs::create_directory(folder_ / "taken");
  writeBytes(folder_ / "plain", "x");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder_ / "sock").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

  const struct {
    fs::path target;
    const char *reason;
  } cases[] = {
      {folder_ / "taken", "Is a directory"},
      {folder_ / "sock", "No such device or address"},
      {folder_ / "plain" / "out.wav", "Not a directory"},
      {folder_ / "nowhere" / "out.wav", "No such file or directory"},
      {"", "No such file or directory"},
  };
  const std::vector<std::string> before = namesIn(folder_);
  for (const auto &c : cases) {
    const FileWriteResult result = saveFile(c.target.string(), asBytes(kNew));
    EXPECT_FALSE(result.ok) << c.target;
    EXPECT_EQ(result.error, c.reason) << c.target;
  }
  EXPECT_TRUE(fs::is_directory(folder_ / "taken"));
  EXPECT_TRUE(fs::is_socket(folder_ / "sock"));
  EXPECT_EQ(namesIn(folder_), before);
  ::close(sock);
}

// A full disk part-way through: the old file stays whole, on both the rename
// path and the in-place path, and no temporary file is left.
TEST_F(SaveFileTest, FailedWriteKeepsTheOldFileAndLeavesNothingElse) {
  writeBytes(folder_ / "keep.wav", kOld);
  writeBytes(folder_ / "linked.wav", kOld);
  fs::create_hard_link(folder_ / "linked.wav", folder_ / "linked2.wav");
  const std::string big(3 << 20, 'n');
  for (const char *name : {"keep.wav", "linked.wav"}) {
    setWriteFailureHookForTesting([](std::size_t written) { return written == 0; });  // the second piece fails
    const FileWriteResult result = saveFile((folder_ / name).string(), asBytes(big));
    EXPECT_FALSE(result.ok) << name;
    EXPECT_EQ(result.error, "No space left on device") << name;
  }
  // The rename path never touched the old file; the in-place path put back what
  // it had.
  EXPECT_EQ(readBytes(folder_ / "keep.wav"), kOld);
  EXPECT_EQ(readBytes(folder_ / "linked2.wav"), kOld);
  EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"keep.wav", "linked.wav", "linked2.wav"}));
}

// A full disk part-way through an in-place save of a file too large to keep in memory: the
// old content cannot be put back, so the file is left torn (its first bytes zero) and the
// backup beside it stays, holding the old content whole, named by the save's notice.
TEST_F(SaveFileTest, FailedLargeInPlaceSaveKeepsItsBackup) {
  const fs::path target = folder_ / "long.wav";
  const std::string head = "RIFF the old content";
  const std::uintmax_t size = (std::uintmax_t{64} << 20) + 4096;  // past what a save keeps in memory
  writeBytes(target, head);
  fs::resize_file(target, size);  // sparse: quick to make
  fs::create_hard_link(target, folder_ / "twin.wav");
  setWriteFailureHookForTesting([](std::size_t) { return false; });
  const FileWriteResult result = saveFile(target.string(), asBytes(kNew));
  setWriteFailureHookForTesting(nullptr);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "No space left on device");
  const fs::path backup = folder_ / ("long.wav" + std::string(kBackupMarker) + std::to_string(::getpid()));
  ASSERT_TRUE(fs::exists(backup)) << "the old content is nowhere";
  EXPECT_EQ(fs::file_size(backup), size);
  std::string start(head.size(), '\0');
  std::ifstream(backup, std::ios::binary).read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, head);
  std::string torn(4, 'x');
  std::ifstream(target, std::ios::binary).read(torn.data(), 4);
  EXPECT_EQ(torn, std::string(4, '\0'));
  EXPECT_NE(result.notice.find(backup.string()), std::string::npos) << result.notice;
  // Told once: later saves of this run into the folder do not repeat it.
  const FileWriteResult next = saveFile((folder_ / "next.wav").string(), asBytes(kNew));
  EXPECT_TRUE(next.ok);
  EXPECT_EQ(next.notice, "");
}

// Runs `body` as an unprivileged user in a child process when the test runs as
// root (who ignores folder permissions), else directly. Returns what `body`
// returned.
int runUnprivileged(const std::function<int()> &body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Sets an environment variable for the life of a scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char *name, const std::string &value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char *name_;
  std::optional<std::string> old_;
};

// A writable file in a folder where no temporary file can be made is
// overwritten in place; a file that may not be written is refused and left as
// it was.
TEST_F(SaveFileTest, ReadOnlyFolderWritableFileIsOverwrittenInPlace) {
  const fs::path ro = folder_ / "ro";
  fs::create_directory(ro);
  writeBytes(ro / "song.wav", kOld);
  writeBytes(ro / "locked.wav", kOld);
  ::chmod((ro / "song.wav").c_str(), 0644);
  ::chmod((ro / "locked.wav").c_str(), 0444);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((ro / "song.wav").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown((ro / "locked.wav").c_str(), kNobody, kNobody), 0);
  }
  const ino_t inode = statusOf(ro / "song.wav").st_ino;
  ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
  // Its backup goes to a state folder the user may write.
  const fs::path state = folder_ / "state";
  fs::create_directory(state);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(state.c_str(), kNobody, kNobody), 0);
  }
  const ScopedEnvironment stateHome("XDG_STATE_HOME", state.string());

  // 0: saved in place; 1: the locked file was refused with the system's reason.
  const int saved = runUnprivileged([&] { return saveFile((ro / "song.wav").string(), asBytes(kNew)).ok ? 0 : 1; });
  const int refused = runUnprivileged([&] {
    const FileWriteResult r = saveFile((ro / "locked.wav").string(), asBytes(kNew));
    return !r.ok && r.error == "Permission denied" ? 0 : 1;
  });
  ::chmod(ro.c_str(), 0755);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(readBytes(ro / "song.wav"), kNew);
  EXPECT_EQ(statusOf(ro / "song.wav").st_ino, inode);
  EXPECT_EQ(readBytes(ro / "locked.wav"), kOld);
  EXPECT_EQ(namesIn(ro), (std::vector<std::string>{"locked.wav", "song.wav"}));
}

// Where nothing can be made beside the file, its old content is backed up in the state
// folder while the file is written in place, and the copy goes once the new content is whole.
TEST_F(SaveFileTest, ReadOnlyFolderBacksUpIntoTheStateFolder) {
  const fs::path ro = folder_ / "ro";
  const fs::path state = folder_ / "state";
  fs::create_directory(ro);
  fs::create_directory(state);
  writeBytes(ro / "song.wav", kOld);
  ::chmod((ro / "song.wav").c_str(), 0644);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((ro / "song.wav").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(state.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
  const ScopedEnvironment stateHome("XDG_STATE_HOME", state.string());
  const fs::path backups = state / "wobbletone" / "backups";

  // 0: saved, with the old content in the state folder while the file was being written.
  const int result = runUnprivileged([&] {
    bool backedUp = false;
    const fs::path backup = backups / ("song.wav" + std::string(kBackupMarker) + std::to_string(::getpid()));
    setWriteFailureHookForTesting([&](std::size_t) {
      backedUp = backedUp || (fs::exists(backup) && readBytes(backup) == kOld);
      return true;
    });
    const bool saved = saveFile((ro / "song.wav").string(), asBytes(kNew)).ok;
    setWriteFailureHookForTesting(nullptr);
    return saved && backedUp ? 0 : 1;
  });
  ::chmod(ro.c_str(), 0755);
  EXPECT_EQ(result, 0) << "no backup in the state folder while the file was written";
  EXPECT_EQ(readBytes(ro / "song.wav"), kNew);
  EXPECT_EQ(namesIn(ro), (std::vector<std::string>{"song.wav"}));
  ASSERT_TRUE(fs::is_directory(backups));
  EXPECT_EQ(namesIn(backups), std::vector<std::string>{});
}

TEST_F(SaveFileTest, FileOfAnotherOwnerKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can save over another user's file and keep its owner";
  writeBytes(folder_ / "theirs.wav", kOld);
  ASSERT_EQ(::chown((folder_ / "theirs.wav").c_str(), kNobody, kNobody), 0);
  ::chmod((folder_ / "theirs.wav").c_str(), 0664);
  ASSERT_TRUE(saveFile((folder_ / "theirs.wav").string(), asBytes(kNew)).ok);
  const struct stat after = statusOf(folder_ / "theirs.wav");
  EXPECT_EQ(after.st_uid, kNobody);
  EXPECT_EQ(after.st_gid, kNobody);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(readBytes(folder_ / "theirs.wav"), kNew);
}

// The pid of a process that has come and gone.
pid_t goneProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Temporary files of saves that died before their rename go with the next save into the
// folder: the name must be one of ours and its writer gone. One whose writer still holds it
// stays, and so do a user's own files that merely share the beginning of the name.
TEST_F(SaveFileTest, NextSaveRemovesOnlyTemporaryFilesWhoseWriterIsGone) {
  const std::string prefix = kTemporaryFilePrefix;
  const std::string dead = std::to_string(goneProcess());
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::string> kept = {
      ".wobbletone-backup",             // a user's files: six characters after ".wobbletone-"
      ".wobbletone-config",             //
      prefix + alive + "-busy00",       // a living writer, holding its lock
      prefix + alive + "-Zz9Yy8",       // a living writer between its lock and its rename
      prefix + dead + "-toolongname",   // not the pattern
      prefix + "x" + dead + "-Ab12Cd",  //
  };
  writeBytes(folder_ / (prefix + dead + "-Ab12Cd"), "stale");
  for (const std::string &name : kept) writeBytes(folder_ / name, "keep me");
  const int busy = ::open((folder_ / (prefix + alive + "-busy00")).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  ASSERT_TRUE(saveFile((folder_ / "out.wav").string(), asBytes(kNew)).ok);
  std::vector<std::string> expected = kept;
  expected.push_back("out.wav");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(folder_), expected);
  for (const std::string &name : kept) EXPECT_EQ(readBytes(folder_ / name), "keep me") << name;
  ::close(busy);
}

// A partial backup of a killed save goes with the next save into the folder, but only one
// provably ours: the whole name with its random part, its writer gone, a regular file that
// nobody holds locked. A user's file that merely ends like one, a link and a folder stay.
TEST_F(SaveFileTest, NextSaveRemovesOnlyPartialBackupsProvedOurs) {
  const std::string marker(saving::kPartialBackupMarker);
  const std::string dead = std::to_string(goneProcess());
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::string> keptFiles = {
      "thesis" + marker + "999999",             // a user's name, without the random part
      "thesis" + marker + dead,                 //
      "song.wav" + marker + dead + "-toolong",  // not the pattern
      "song.wav" + marker + alive + "-busy00",  // a living writer, holding its lock
      "song.wav" + marker + dead + "-Lock00",   // its writer gone, yet someone holds it
  };
  const std::string link = "song.wav" + marker + dead + "-Link00";
  const std::string folder = "song.wav" + marker + dead + "-Fold00";
  writeBytes(folder_ / ("song.wav" + marker + dead + "-Ab12Cd"), "stale");
  for (const std::string &name : keptFiles) writeBytes(folder_ / name, "keep me");
  writeBytes(folder_ / "notes.txt", "keep me");
  fs::create_symlink("notes.txt", folder_ / link);
  fs::create_directory(folder_ / folder);
  const int busy = ::open((folder_ / keptFiles[3]).c_str(), O_RDONLY);
  const int held = ::open((folder_ / keptFiles[4]).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(saveFile((folder_ / "out.wav").string(), asBytes(kNew)).ok);
  std::vector<std::string> expected = keptFiles;
  expected.insert(expected.end(), {link, folder, "notes.txt", "out.wav"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(folder_), expected);
  for (const std::string &name : keptFiles) EXPECT_EQ(readBytes(folder_ / name), "keep me") << name;
  EXPECT_EQ(readBytes(folder_ / "notes.txt"), "keep me");
  ::close(busy);
  ::close(held);
}

// A replace keeps what the user set on the file besides its bytes: a user attribute, and a
// POSIX ACL that lets another user write it.
TEST_F(SaveFileTest, ExtendedAttributesAndAclSurviveAReplace) {
  const fs::path file = folder_ / "tagged.wav";
  writeBytes(file, kOld);
  ::chmod(file.c_str(), 0640);
  const std::string tag = "keep";
  if (::setxattr(file.c_str(), "user.wobble.test", tag.data(), tag.size(), 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  }
  // The ACL in the kernel's form: version 2, then (tag, permissions, id) entries: owner rw,
  // user 65534 rw, group r, mask rw, other none.
  const auto entry = [](std::uint16_t tagBits, std::uint16_t perm, std::uint32_t id) {
    std::string e(8, '\0');
    std::memcpy(e.data(), &tagBits, 2);
    std::memcpy(e.data() + 2, &perm, 2);
    std::memcpy(e.data() + 4, &id, 4);
    return e;
  };
  std::string acl(4, '\0');
  acl[0] = 2;
  acl += entry(0x01, 6, 0xFFFFFFFF) + entry(0x02, 6, kNobody) + entry(0x04, 4, 0xFFFFFFFF) +
         entry(0x10, 6, 0xFFFFFFFF) + entry(0x20, 0, 0xFFFFFFFF);
  const bool withAcl = ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  const struct stat before = statusOf(file);

  ASSERT_TRUE(saveFile(file.string(), asBytes(kNew)).ok);
  EXPECT_EQ(readBytes(file), kNew);
  char value[16] = {};
  EXPECT_EQ(::getxattr(file.c_str(), "user.wobble.test", value, sizeof value), static_cast<ssize_t>(tag.size()));
  EXPECT_EQ(std::string(value, tag.size()), tag);
  EXPECT_EQ(statusOf(file).st_mode, before.st_mode);
  if (withAcl) {
    std::string now(64, '\0');
    const ssize_t length = ::getxattr(file.c_str(), "system.posix_acl_access", now.data(), now.size());
    ASSERT_GT(length, 0);
    now.resize(static_cast<std::size_t>(length));
    EXPECT_TRUE(now == acl);
    // The user the ACL names can still write the file.
    EXPECT_EQ(runUnprivileged([&] { return saveFile(file.string(), asBytes(kOld)).ok ? 0 : 1; }), 0);
    EXPECT_EQ(readBytes(file), kOld);
  }
}

// A user who may write a file owned by someone else cannot give a new file that owner:
// the file is written through instead, and keeps its owner and inode.
TEST_F(SaveFileTest, AnOwnerThatCannotBeKeptIsNotChanged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner and an unprivileged writer";
  const fs::path file = folder_ / "shared.wav";
  writeBytes(file, kOld);
  ASSERT_EQ(::chown(file.c_str(), 0, kNobody), 0);
  ::chmod(file.c_str(), 0664);
  const ino_t inode = statusOf(file).st_ino;
  EXPECT_EQ(runUnprivileged([&] { return saveFile(file.string(), asBytes(kNew)).ok ? 0 : 1; }), 0);
  EXPECT_EQ(readBytes(file), kNew);
  EXPECT_EQ(statusOf(file).st_uid, 0u);
  EXPECT_EQ(statusOf(file).st_gid, kNobody);
  EXPECT_EQ(statusOf(file).st_ino, inode);
}

// A file without any write bit is refused for root as for everyone, and left as it was.
TEST_F(SaveFileTest, AFileNobodyMayWriteIsRefusedEvenForRoot) {
  const fs::path file = folder_ / "frozen.wav";
  writeBytes(file, kOld);
  ::chmod(file.c_str(), 0444);
  const FileWriteResult result = saveFile(file.string(), asBytes(kNew));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Permission denied");
  EXPECT_EQ(readBytes(file), kOld);
}

// kill -9 at random moments of a save of a few megabytes: the target is always
// whole (old or new), and nothing the killed saves left outlives the next save.
TEST_F(SaveFileTest, KilledSavesLeaveTheTargetWholeAndNothingBehind) {
  const fs::path target = folder_ / "render.wav";
  const std::size_t size = 4 << 20;
  writeBytes(target, std::string(size, 'a'));
  std::mt19937 random(12345);
  for (int round = 0; round < 30; ++round) {
    const char fill = static_cast<char>('b' + round % 20);
    const pid_t child = ::fork();
    if (child == 0) {
      const std::string bytes(size, fill);
      while (true) saveFile(target.string(), asBytes(bytes));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = readBytes(target);
    ASSERT_EQ(now.size(), size) << "round " << round;
    EXPECT_EQ(now.find_first_not_of(now.front()), std::string::npos) << "round " << round;
  }
  ASSERT_TRUE(saveFile((folder_ / "next.wav").string(), asBytes(kNew)).ok);
  EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"next.wav", "render.wav"}));
}

// kill -9 during saves written in place (the file has a second hard link), with every
// write slowed so the kill lands in the middle: the file is old, or new, or visibly torn
// (its first bytes zero, so no reader takes it for whole) with its old content whole in the
// backup beside it, which the next save names. A backup found beside a whole file holds the
// old content too. A clean save leaves no backup. Even rounds kill at any moment from the
// start (the backup's copy included); odd rounds once the file's own writes have begun, as
// the child tells through a pipe, so a slow disk cannot keep every kill in the copy.
TEST_F(SaveFileTest, KilledInPlaceSavesLeaveTheOldContentInABackup) {
  const fs::path target = folder_ / "linked.wav";
  const std::size_t size = 4 << 20;
  const std::string old(size, 'a');
  writeBytes(target, old);
  fs::create_hard_link(target, folder_ / "other-name.wav");
  std::mt19937 random(2024);
  int torn = 0;
  for (int round = 0; round < 12; ++round) {
    const char fill = static_cast<char>('b' + round);
    int writing[2];
    ASSERT_EQ(::pipe(writing), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(writing[0]);
      const int tell = writing[1];
      setWriteFailureHookForTesting([tell](std::size_t) {
        static bool told = false;
        if (!told && ::write(tell, "w", 1) == 1) told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        return true;
      });
      saveFile(target.string(), asBytes(std::string(size, fill)));
      ::_exit(0);
    }
    ::close(writing[1]);
    if (round % 2 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 70));
    } else {
      // The file's writes take about 60 ms from here.
      char told = 0;
      ASSERT_EQ(::read(writing[0], &told, 1), 1) << "round " << round << ": the save never began writing";
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 45));
    }
    ::close(writing[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = readBytes(target);
    const fs::path backup = folder_ / ("linked.wav" + std::string(kBackupMarker) + std::to_string(child));
    const std::string before = round == 0 ? old : readBytes(folder_ / "before");
    if (now == before || now == std::string(size, fill)) {
      // Killed just before the file was touched or just after it was whole: the backup may
      // still be there, and holds the old content.
      if (fs::exists(backup)) {
        EXPECT_TRUE(readBytes(backup) == before) << "round " << round;
        fs::remove(backup);
      }
    } else {
      ++torn;
      ASSERT_GE(now.size(), 4u) << "round " << round;
      EXPECT_EQ(now.substr(0, 4), std::string(4, '\0'))
          << "round " << round << ": a torn file starts with its signature";
      ASSERT_TRUE(fs::exists(backup)) << "round " << round;
      EXPECT_TRUE(readBytes(backup) == before) << "round " << round;
      const FileWriteResult next = saveFile((folder_ / "next.wav").string(), asBytes(kNew));
      EXPECT_TRUE(next.ok);
      EXPECT_NE(next.notice.find(backup.string()), std::string::npos) << next.notice;
      // The user puts the old content back; the backup is theirs to remove.
      writeBytes(target, before);
      fs::remove(backup);
    }
    writeBytes(folder_ / "before", readBytes(target));
    // No partial backup outlives the next save, and nothing else is left.
    ASSERT_TRUE(saveFile((folder_ / "next.wav").string(), asBytes(kNew)).ok);
    EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"before", "linked.wav", "next.wav", "other-name.wav"}))
        << "round " << round;
  }
  EXPECT_GT(torn, 0) << "no kill landed while the file was being written";
  const FileWriteResult clean = saveFile(target.string(), asBytes(kNew));
  EXPECT_TRUE(clean.ok);
  EXPECT_EQ(clean.notice, "");
  EXPECT_EQ(readBytes(folder_ / "other-name.wav"), kNew);
}

// Where opens may not wait (the window), a FIFO with nobody at its other end is an answer at
// once, for reading a recipe and for saving; with a partner there it works as before.
TEST_F(SaveFileTest, FifosWithoutAPartnerAnswerAtOnceWhereOpensMayNotWait) {
  const fs::path fifo = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  setFifoOpensMayWait(false);
  const auto started = std::chrono::steady_clock::now();
  const FileReadResult read = readFile(fifo.string());
  const FileWriteResult saved = saveFile(fifo.string(), asBytes(kNew));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));  // not waiting
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, kNoFifoWriter);
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, kNoFifoReader);

  // A writer on the other end: the recipe is read whole.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(fifo, std::ios::binary) << "Frequency 440\nAdd\n";
  });
  // The writer opens first (it waits for this reader), so poll until the read sees it.
  FileReadResult withWriter;
  for (int attempt = 0; attempt < 200; ++attempt) {
    withWriter = readFile(fifo.string());
    if (withWriter.ok) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  writer.join();
  setFifoOpensMayWait(true);
  EXPECT_TRUE(withWriter.ok) << withWriter.error;
  EXPECT_EQ(withWriter.bytes, "Frequency 440\nAdd\n");
}

TEST(WriteToDescriptorTest, PipeGetsEveryByteAndAClosedReaderIsAnError) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string big(1 << 20, 'p');
  std::string received;
  std::thread reader([&] {
    char piece[4096];
    ssize_t n;
    while ((n = ::read(ends[0], piece, sizeof piece)) > 0) received.append(piece, static_cast<std::size_t>(n));
  });
  EXPECT_TRUE(writeToDescriptor(ends[1], asBytes(big)).ok);
  ::close(ends[1]);
  reader.join();
  EXPECT_TRUE(received == big);
  ::close(ends[0]);

  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const FileWriteResult broken = writeToDescriptor(ends[1], asBytes(big));
  std::signal(SIGPIPE, previous);
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.error, "Broken pipe");
  ::close(ends[1]);
}

}  // namespace
}  // namespace wobble

namespace wobble {
namespace {

// Saves on several threads at once, as a set makes them, each into a folder of its own
// without looking through it (FolderChecks::Once): every file is whole and has the mode of
// a new file, which one save reading the umask while another had set it to 0 would break.
TEST_F(SaveFileTest, SavesOnSeveralThreadsGiveWholeFilesOfTheUsualMode) {
  constexpr int kThreads = 8;
  constexpr int kFilesEach = 150;
  ASSERT_EQ(prepareFolderForSaves(folder_.string()), "");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kFilesEach; ++i) {
        const std::string bytes = std::to_string(t) + "/" + std::to_string(i);
        const fs::path path = folder_ / (std::to_string(t) + "-" + std::to_string(i));
        EXPECT_TRUE(saveFile(path.string(), asBytes(bytes), FolderChecks::Once).ok) << path;
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  finishFolderOfSaves(folder_.string());
  EXPECT_EQ(namesIn(folder_).size(), static_cast<std::size_t>(kThreads * kFilesEach));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kFilesEach; ++i) {
      const fs::path path = folder_ / (std::to_string(t) + "-" + std::to_string(i));
      EXPECT_EQ(readBytes(path), std::to_string(t) + "/" + std::to_string(i)) << path;
      EXPECT_EQ(statusOf(path).st_mode & 07777, defaultMode()) << path;
    }
  }
}

}  // namespace
}  // namespace wobble
