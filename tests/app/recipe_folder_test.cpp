// Which Recipes folder the recipe dialogs use when the one beside the program cannot be
// written, as for an ordinary user of a program installed for everyone.
//
// Root may write into any folder whatever its permission bits, so a read-only folder
// proves nothing to root. When the tests run as root, each case therefore runs in a child
// process that has given up root for uid and gid 65534 (the "nobody" user); its folders
// are then truly read-only to it. Run as an ordinary user, the cases run in the test
// process itself. Either way the real permission check of the system decides.

#include "app/recipe_folder.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/recipe_commands.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const QString kFilter = QStringLiteral("Recipe (*.apr)|*.apr|All files (*.*)|*.*");
const QString kFolderQuestion = QStringLiteral("ask Recipe folder Not found.|Would you like to create it?\r\n");

// What a case found wrong, one line each; empty when every check held.
using Findings = std::string;

void check(Findings& findings, bool ok, const std::string& what) {
  if (!ok) findings += what + "\n";
}
void checkShown(Findings& findings, const QStringList& shown, const QStringList& expected) {
  check(findings, shown == expected,
        "shown:\n  " + shown.join("\n  ").toStdString() + "\nexpected:\n  " + expected.join("\n  ").toStdString());
}

// Runs `body` with XDG_DATA_HOME at `dataHome`, as a user who cannot write into folders
// with mode 0555: in a child without root's privileges when this process is root.
Findings asOrdinaryUser(const fs::path& dataHome, const std::function<Findings()>& body) {
  if (::geteuid() != 0) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    Findings findings = body();
    if (old != nullptr) {
      ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    return findings;
  }
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipeEnds[0]);
    Findings findings;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      findings = "could not give up root";
    } else {
      ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
      findings = body();
    }
    (void)!::write(pipeEnds[1], findings.data(), findings.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  Findings findings;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) findings.append(buffer, std::size_t(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) findings += "the unprivileged child did not end normally\n";
  return findings;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

// A program folder with its Recipes folder (holding one example), and a home for the
// user's data that the unprivileged user owns.
class RecipeFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The unprivileged user must reach into the folder, which mkdtemp made for its owner.
    fs::permissions(temp_.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::create_directories(recipes_);
    std::ofstream(recipes_ / "demo01.apr", std::ios::binary) << "Add\r\n";
    fs::create_directories(dataHome_);
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(dataHome_.c_str(), kNobody, kNobody), 0);
    }
  }
  void TearDown() override {
    // Writable again, so the temporary folder can be removed.
    for (const fs::path& p : {program_, recipes_}) {
      if (fs::exists(p)) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
    }
  }
  static void makeReadOnly(const fs::path& folder) { ::chmod(folder.c_str(), 0555); }

  QString userFolder() const { return q(dataHome_) + QStringLiteral("/wobbletone/Recipes/"); }
  QString besideFolder() const { return q(program_) + QStringLiteral("/Recipes/"); }

  test::TempFolder temp_;
  fs::path program_ = temp_.path() / "program";
  fs::path recipes_ = program_ / "Recipes";
  fs::path dataHome_ = temp_.path() / "home";
};

TEST_F(RecipeFolderTest, PermissionCheckFollowsTheFolderMode) {
  const fs::path writable = dataHome_ / "mine";
  fs::create_directories(writable);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(writable.c_str(), kNobody, kNobody), 0);
  }
  makeReadOnly(recipes_);
  const Findings findings = asOrdinaryUser(dataHome_, [&] {
    Findings f;
    check(f, !canCreateFilesIn(q(recipes_)), "the 0555 folder counts as writable");
    check(f, canCreateFilesIn(q(writable)), "the user's own folder counts as read-only");
    check(f, !canCreateFilesIn(q(temp_.path() / "missing")), "a missing folder counts as writable");
    return f;
  });
  EXPECT_EQ(findings, "");
}

TEST_F(RecipeFolderTest, ReadOnlyFolderBesideTheProgramSavesIntoTheUsersOwn) {
  makeReadOnly(recipes_);
  makeReadOnly(program_);
  const Findings findings = asOrdinaryUser(dataHome_, [&] {
    Findings f;
    Workbench wb;
    wb.recipeText = "Add";
    test::ScriptedDialogs dialogs;
    // No: nothing is made and nothing is saved.
    saveRecipeFile(wb, dialogs, q(program_));
    checkShown(f, dialogs.shown, {kFolderQuestion + userFolder()});
    check(f, !QFileInfo::exists(userFolder()), "the user's folder was made after No");

    // Yes: the folder is made and the dialog proposes it.
    dialogs.shown.clear();
    dialogs.yesNoAnswers.push_back(true);
    dialogs.paths.push_back(userFolder() + QStringLiteral("bells.apr"));
    saveRecipeFile(wb, dialogs, q(program_));
    checkShown(f, dialogs.shown,
               {kFolderQuestion + userFolder(), QStringLiteral("save Select file to save: recipe|") + userFolder() +
                                                    QStringLiteral("recipe.apr|") + kFilter});
    check(f, read(userFolder().toStdString() + "bells.apr") == "< Wobbletone recipe >\r\n< Name: bells.apr >\r\nAdd",
          "bells.apr does not hold the recipe");

    // The next save asks nothing about the folder.
    dialogs.shown.clear();
    saveRecipeFile(wb, dialogs, q(program_));
    checkShown(f, dialogs.shown,
               {QStringLiteral("save Select file to save: recipe|") + userFolder() + QStringLiteral("bells.apr|") +
                kFilter});
    return f;
  });
  EXPECT_EQ(findings, "");
  EXPECT_FALSE(fs::exists(recipes_ / "bells.apr"));
}

TEST_F(RecipeFolderTest, LoadingOffersTheProgramsRecipesBesideTheUsersOwn) {
  makeReadOnly(recipes_);
  const Findings findings = asOrdinaryUser(dataHome_, [&] {
    Findings f;
    Workbench wb;
    test::ScriptedDialogs dialogs;
    // Nothing saved yet: the dialog starts among the recipes that came with the program.
    dialogs.paths.push_back(besideFolder() + QStringLiteral("demo01.apr"));
    loadRecipeFile(wb, dialogs, q(program_));
    checkShown(f, dialogs.shown,
               {QStringLiteral("open Select recipe file to load|") + besideFolder() + QStringLiteral("|") + kFilter +
                QStringLiteral("|places ") + besideFolder()});
    check(f, wb.recipeText == "Add", "demo01.apr was not loaded");

    // With a folder of their own, it starts there and the program's is one click away.
    check(f, QDir().mkpath(userFolder()), "could not make the user's folder");
    dialogs.shown.clear();
    loadRecipeFile(wb, dialogs, q(program_));
    checkShown(f, dialogs.shown,
               {QStringLiteral("open Select recipe file to load|") + userFolder() + QStringLiteral("|") + kFilter +
                QStringLiteral("|places ") + userFolder() + QStringLiteral(";") + besideFolder()});
    return f;
  });
  EXPECT_EQ(findings, "");
}

TEST_F(RecipeFolderTest, NoRecipesFolderInAReadOnlyProgramFolderMeansTheUsersOwn) {
  fs::remove_all(recipes_);
  makeReadOnly(program_);
  const Findings findings = asOrdinaryUser(dataHome_, [&] {
    Findings f;
    const RecipeFolders folders = recipeFoldersFor(q(program_));
    check(f, folders.working == userFolder(), "working folder " + folders.working.toStdString());
    check(f, folders.bundled == besideFolder(), "bundled folder " + folders.bundled.toStdString());
    return f;
  });
  EXPECT_EQ(findings, "");
}

// A program under /usr belongs to the package: its folder is never the working one, even
// for root, who may write there. /usr/lib stands in for an installed program's folder.
TEST_F(RecipeFolderTest, AProgramUnderUsrNeverSavesBesideItself) {
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
  const RecipeFolders folders = recipeFoldersFor(QStringLiteral("/usr/lib"));
  if (old != nullptr) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(folders.bundled, QStringLiteral("/usr/lib/Recipes/"));
  EXPECT_EQ(folders.working, userFolder());
  EXPECT_TRUE(isSystemFolder(QStringLiteral("/usr/lib/wobbletone")));
  EXPECT_FALSE(isSystemFolder(QStringLiteral("/usrlocal")));
  EXPECT_FALSE(isSystemFolder(q(program_)));
}

// Where the user may write beside the program (a build tree, a portable copy), nothing
// changes: the folder beside the program, missing or not.
TEST_F(RecipeFolderTest, WritableProgramFolderKeepsItsOwnRecipes) {
  for (bool recipesExist : {true, false}) {
    if (!recipesExist) fs::remove_all(recipes_);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(program_.c_str(), kNobody, kNobody), 0);
      if (recipesExist) {
        ASSERT_EQ(::chown(recipes_.c_str(), kNobody, kNobody), 0);
      }
    }
    const Findings findings = asOrdinaryUser(dataHome_, [&] {
      Findings f;
      const RecipeFolders folders = recipeFoldersFor(q(program_));
      check(f, folders.working == besideFolder(), "working folder " + folders.working.toStdString());
      check(f, !folders.ownFolder(), "an own folder is used");
      return f;
    });
    EXPECT_EQ(findings, "") << (recipesExist ? "with" : "without") << " a Recipes folder";
  }
}

}  // namespace
}  // namespace wobble
