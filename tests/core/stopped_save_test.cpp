// In-place saves stopped at every system call they make: each save runs alone in a process
// (save_probe) under strace, which kills it (SIGKILL) as it enters its Nth call of one
// kind, for every kind and every N the save makes. strace stops the real system calls from
// outside, with no test-only path in the program, and reaches the calls of the C library
// too. The same way fills the disk: strace fails the backup's copy with ENOSPC.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/save_file.h"
#include "core/save_leftovers.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Who runs the save: root (when the tests do), or an ordinary user.
enum class Runner { Root, User };

struct Stopped {
  int exitStatus = -1;
  std::string out;
};

// The trace a run leaves: the system calls, in order, each by name.
std::vector<std::string> callsIn(const std::string &trace) {
  std::vector<std::string> calls;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t at = line.find_first_not_of("0123456789 ");
    if (at == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[at]))) continue;
    const std::size_t open = line.find('(', at);
    if (open == std::string::npos) continue;
    calls.push_back(line.substr(at, open - at));
  }
  return calls;
}

class StoppedSaveTest : public testing::TestWithParam<Runner> {
 protected:
  void SetUp() override {
    if (GetParam() == Runner::User && ::geteuid() != 0) {
      GTEST_SKIP() << "these tests already run as an ordinary user; the root row covers it";
    }
    const test::TempFolder traces;
    const test::ProgramRun probe = test::runProgram("strace", {"-qq", "-o", traces.file("trace"), "true"});
    if (probe.exitStatus != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.err;
    fs::permissions(folder_, fs::perms::all);  // the ordinary user saves in it
    fs::create_directory(folder_ / "state");
    own(folder_ / "state");
  }

  // Files the ordinary user is to write are theirs.
  void own(const fs::path &path) const {
    if (GetParam() == Runner::User) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
  }

  // Runs save_probe TARGET CONTENT under strace with `inject` (empty: none), tracing into a
  // file; as the ordinary user for the User row.
  Stopped runSave(const fs::path &target, const fs::path &content, const std::string &inject) const {
    std::vector<std::string> args;
    if (GetParam() == Runner::User) {
      args = {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody), "--clear-groups", "strace"};
    }
    for (const std::string &word :
         {std::string("-f"), std::string("-qq"), std::string("-o"), (folder_ / ".trace").string()}) {
      args.push_back(word);
    }
    if (!inject.empty()) args.insert(args.end(), {"-e", "inject=" + inject});
    args.insert(args.end(), {test::kSaveProbe, target.string(), content.string()});
    test::ProgramSetting setting;
    setting.environment = {"XDG_STATE_HOME=" + (folder_ / "state").string()};
    // The sanitizer build's leak check cannot run under ptrace and would fail every run.
    const char *sanitizer = std::getenv("ASAN_OPTIONS");
    setting.environment.push_back(std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") +
                                  (sanitizer != nullptr && *sanitizer != '\0' ? ":" : "") + "detect_leaks=0");
    const test::ProgramRun run = test::runProgram(GetParam() == Runner::User ? "setpriv" : "strace", args, setting);
    return {run.exitStatus, run.out};
  }

  // The backups in the folder and in the state folder.
  std::vector<fs::path> backups() const {
    std::vector<fs::path> found;
    for (const fs::path &folder : {folder_, folder_ / "state" / "wobbletone" / "backups"}) {
      if (!fs::is_directory(folder)) continue;
      for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(kBackupMarker) != std::string::npos) found.push_back(entry.path());
      }
    }
    return found;
  }

  std::vector<fs::path> partialBackups() const {
    std::vector<fs::path> found;
    for (const auto &entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename().string().find(saving::kPartialBackupMarker) != std::string::npos) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  test::TempFolder temp_;
  const fs::path folder_ = temp_.path();
};

std::string content(std::size_t size, char fill) {
  std::string bytes(size, fill);
  bytes.replace(0, 4, "RIFF");
  return bytes;
}

// What the folder may hold after a save of `target` was killed: the file old, new, or torn
// (its first bytes zero, so no reader takes it for whole); beside it at most one backup,
// holding `old` whole, and there must be one when the file is neither old nor new.
void expectOldNewOrTornWithOneWholeBackup(const fs::path &target, const std::string &before, const std::string &old,
                                          const std::string &fresh, const std::vector<fs::path> &backups,
                                          const std::string &where) {
  const std::string now = test::readFileBytes(target.string());
  ASSERT_LE(backups.size(), 1u) << where;
  for (const fs::path &backup : backups) EXPECT_TRUE(test::readFileBytes(backup.string()) == old) << where;
  if (now == before || now == fresh) return;
  ASSERT_GE(now.size(), 4u) << where;
  EXPECT_EQ(now.substr(0, 4), std::string(4, '\0')) << where << ": a torn file that passes for whole";
  EXPECT_EQ(backups.size(), 1u) << where << ": a torn file without its old content";
}

// A file with a second hard link is saved in place. Killed at each system call of its save,
// growing and shrinking it, the save leaves the file old, new or visibly torn, with one whole
// backup; the next save removes any partial backup, and names a backup in a warning.
struct Sizes {
  const char *name;
  std::size_t before;
  std::size_t after;
};

TEST_P(StoppedSaveTest, KilledAtEverySystemCallLeavesOldNewOrTornWithOneWholeBackup) {
  for (const Sizes sizes : {Sizes{"growing", 300 << 10, (5 << 20) / 2}, Sizes{"shrinking", (5 << 20) / 2, 300 << 10}}) {
    const fs::path target = folder_ / "linked.wav";
    const fs::path twin = folder_ / "twin.wav";
    const fs::path fresh = folder_ / "fresh";
    const std::string old = content(sizes.before, 'o');
    const std::string updated = content(sizes.after, 'n');
    test::writeFileBytes(fresh.string(), updated);

    // Every call the whole save makes, after the probe's own start.
    const auto reset = [&] {
      for (const fs::path &backup : backups()) fs::remove(backup);
      fs::remove(twin);
      test::writeFileBytes(target.string(), old);
      own(target);
      fs::create_hard_link(target, twin);
    };
    reset();
    const Stopped whole = runSave(target, fresh, "");
    ASSERT_EQ(whole.exitStatus, 0) << sizes.name << ": " << whole.out;
    ASSERT_TRUE(test::readFileBytes(target.string()) == updated) << sizes.name;
    const std::vector<std::string> calls = callsIn(test::readFileBytes((folder_ / ".trace").string()));
    const auto marker = std::find(calls.begin(), calls.end(), "getppid");
    ASSERT_NE(marker, calls.end()) << "no trace of the save";
    std::map<std::string, int> before;
    for (auto call = calls.begin(); call != marker; ++call) ++before[*call];
    std::map<std::string, int> seen = before;
    int stops = 0;
    int partials = 0;
    for (auto call = marker + 1; call != calls.end(); ++call) {
      const int nth = ++seen[*call];
      reset();
      const std::string where =
          std::string(sizes.name) + ", killed at " + *call + " #" + std::to_string(nth - before[*call]);
      const Stopped killed = runSave(target, fresh, *call + ":signal=SIGKILL:when=" + std::to_string(nth));
      ++stops;
      expectOldNewOrTornWithOneWholeBackup(target, old, old, updated, backups(), where);
      EXPECT_EQ(test::readFileBytes(twin.string()), test::readFileBytes(target.string())) << where;
      // A partial backup (killed while copying) does not outlive the next save into the folder.
      if (!partialBackups().empty()) {
        ASSERT_EQ(runSave(folder_ / "next.wav", fresh, "").exitStatus, 0) << where;
        EXPECT_EQ(partialBackups(), std::vector<fs::path>{}) << where;
        ++partials;
      }
    }
    EXPECT_GT(stops, 20) << sizes.name << ": the save made too few calls to be the one meant";
    EXPECT_GT(partials, 0) << sizes.name << ": no kill landed in the backup's copy";
  }
}

// Three saves of a file killed in a row: the first leaves the file torn and its old content
// in a backup; the next ones, killed at each of their calls, keep that backup as it is and
// make no other (a torn file is never copied as "the old content"). The warning names the
// file, the backup and when it was made.
TEST_P(StoppedSaveTest, KilledAgainKeepsTheOneBackupOfTheOldContent) {
  const fs::path target = folder_ / "linked.wav";
  const fs::path twin = folder_ / "twin.wav";
  const fs::path fresh = folder_ / "fresh";
  const std::string old = content(300 << 10, 'o');
  const std::string updated = content(1 << 20, 'n');
  test::writeFileBytes(fresh.string(), updated);
  test::writeFileBytes(target.string(), old);
  own(target);
  fs::create_hard_link(target, twin);

  // The first save, killed at its first write of the new content (after the signature's
  // zeros): torn, with its backup.
  const Stopped first = runSave(target, fresh, "write:signal=SIGKILL:when=1");
  EXPECT_EQ(first.exitStatus, -1);
  const std::vector<fs::path> kept = backups();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_TRUE(test::readFileBytes(kept[0].string()) == old);
  const std::string torn = test::readFileBytes(target.string());
  ASSERT_EQ(torn.substr(0, 4), std::string(4, '\0'));
  const auto madeAt = fs::last_write_time(kept[0]);

  // Every call of the next save, killed in turn, each from the torn file.
  const Stopped whole = runSave(target, fresh, "");
  ASSERT_EQ(whole.exitStatus, 0) << whole.out;
  EXPECT_NE(whole.out.find("An earlier save of " + target.string() + " was cut short; its old content, copied at "),
            std::string::npos)
      << whole.out;
  EXPECT_NE(whole.out.find(", is kept in " + kept[0].string() + "."), std::string::npos) << whole.out;
  EXPECT_EQ(backups(), kept) << "a whole save removed the backup an earlier one left";
  const std::vector<std::string> calls = callsIn(test::readFileBytes((folder_ / ".trace").string()));
  const auto marker = std::find(calls.begin(), calls.end(), "getppid");
  ASSERT_NE(marker, calls.end());
  std::map<std::string, int> seen;
  for (auto call = calls.begin(); call != marker; ++call) ++seen[*call];
  for (auto call = marker + 1; call != calls.end(); ++call) {
    const int nth = ++seen[*call];
    test::writeFileBytes(target.string(), torn);
    const std::string where = "killed again at " + *call + " #" + std::to_string(nth);
    runSave(target, fresh, *call + ":signal=SIGKILL:when=" + std::to_string(nth));
    EXPECT_EQ(backups(), kept) << where;
    expectOldNewOrTornWithOneWholeBackup(target, torn, old, updated, backups(), where);
    EXPECT_TRUE(fs::last_write_time(kept[0]) == madeAt) << where;
  }
}

// A full disk while the backup is copied, beside the file and in the state folder: the save
// is refused with its reason, before the file is touched.
TEST_P(StoppedSaveTest, NoRoomForABackupRefusesTheSaveAndLeavesTheFile) {
  const fs::path target = folder_ / "linked.wav";
  const fs::path fresh = folder_ / "fresh";
  const std::string old = content(300 << 10, 'o');
  test::writeFileBytes(fresh.string(), content(1 << 20, 'n'));
  test::writeFileBytes(target.string(), old);
  own(target);
  fs::create_hard_link(target, folder_ / "twin.wav");
  const struct stat before = [&] {
    struct stat s {};
    ::stat(target.c_str(), &s);
    return s;
  }();

  const Stopped full = runSave(target, fresh, "copy_file_range:error=ENOSPC");
  EXPECT_EQ(full.exitStatus, 1);
  const std::string state = (folder_ / "state" / "wobbletone" / "backups").string();
  EXPECT_EQ(full.out.substr(0, full.out.find('\n')),
            "refused: no backup of its old content could be made (beside it: No space left on device; in " + state +
                ": No space left on device), so it was left as it was");
  EXPECT_TRUE(test::readFileBytes(target.string()) == old);
  struct stat after {};
  ::stat(target.c_str(), &after);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(backups(), std::vector<fs::path>{});
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".trace", "fresh", "linked.wav", "state", "twin.wav"}));
}

INSTANTIATE_TEST_SUITE_P(AsRootAndAsAUser, StoppedSaveTest, testing::Values(Runner::Root, Runner::User),
                         [](const testing::TestParamInfo<Runner> &info) {
                           return info.param == Runner::Root ? "Root" : "OrdinaryUser";
                         });

}  // namespace
}  // namespace wobble
