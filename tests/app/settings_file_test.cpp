// The settings file is the user's: each case makes one in a folder of its own, works
// AppSettings on it as the window does, and looks at what is on disk afterwards. A link
// keeps pointing at the file it names, which gets the settings with its own lines kept; a
// file that cannot be read whole is left as it is and the program runs on its defaults,
// saying why; two windows merge their changes; a name that is not UTF-8 keeps its bytes.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QTextEdit>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/system_path.h"
#include "app/window_session.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

using namespace wobble;
using namespace wobble::test;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// One case: `run` gets the case's folder and returns what went wrong (empty when nothing).
struct SettingsCase {
  const char* name;
  bool asOrdinaryUser;  // run in a child process as an ordinary user when the tests run as root
  std::function<std::string(const fs::path& folder)> run;
};

std::string bytesOf(const fs::path& path) { return readFileBytes(path.string()); }

struct stat statusOf(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// What must hold of a file that is to be left as it was: the same bytes, inode and time.
std::string unchanged(const fs::path& path, const std::string& bytes, const struct stat& before) {
  const struct stat after = statusOf(path);
  if (after.st_ino != before.st_ino) return "the file was replaced";
  if (after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
    return "the file was written";
  }
  if (!bytes.empty() && bytesOf(path) != bytes) return "the file's bytes changed";
  return {};
}

// A file that cannot be read whole: no entries, a reason for the user, and after a change
// the file as it was.
std::string leftAlone(const fs::path& conf, const std::string& bytes, const char* reason) {
  const struct stat before = statusOf(conf);
  AppSettings settings(QString::fromStdString(conf.string()));
  if (!settings.recentRecipes().isEmpty()) return "entries read from a file that could not be read whole";
  if (!settings.problem().contains(QLatin1String(reason))) return "reason: " + settings.problem().toStdString();
  settings.addRecentRecipe(QStringLiteral("/r/new.apr"));
  settings.setPlayOnChange(false);
  if (settings.recentRecipes() != QStringList{QStringLiteral("/r/new.apr")}) return "the session lost its change";
  return unchanged(conf, bytes, before);
}

const std::vector<SettingsCase>& cases() {
  static const std::vector<SettingsCase> table = {
      {"a link to the user's notes", false,
       [](const fs::path& folder) -> std::string {
         const fs::path notes = folder / "notes.txt";
         const fs::path conf = folder / "wobbletone.conf";
         const std::string text = "buy milk\nmeet at=noon\n\n# not ours\n";
         writeFileBytes(notes.string(), text);
         fs::create_symlink("notes.txt", conf);
         const ino_t inode = statusOf(notes).st_ino;
         AppSettings settings(QString::fromStdString(conf.string()));
         settings.addRecentRecipe(QStringLiteral("/r/a.apr"));
         if (!fs::is_symlink(conf) || fs::read_symlink(conf) != "notes.txt") return "the link is gone";
         if (!bytesOf(notes).starts_with(text)) return "the notes were lost: " + bytesOf(notes);
         if (statusOf(notes).st_ino == inode) return "written in place rather than replaced whole";
         if (AppSettings(QString::fromStdString(conf.string())).recentRecipes() != QStringList{"/r/a.apr"}) {
           return "the entry was not kept";
         }
         return {};
       }},
      {"larger than 64 MB", false,
       [](const fs::path& folder) -> std::string {
         const fs::path conf = folder / "wobbletone.conf";
         const std::string start = "recent=%2Fr%2Fkept.apr\n";
         writeFileBytes(conf.string(), start);
         fs::resize_file(conf, (std::uintmax_t{64} << 20) + 1);  // sparse: quick to make
         const std::string problem = leftAlone(conf, {}, "larger than 64 MB");
         if (!problem.empty()) return problem;
         if (fs::file_size(conf) != (std::uintmax_t{64} << 20) + 1) return "the file's size changed";
         if (bytesOf(conf).substr(0, start.size()) != start) return "the valid entries were lost";
         return {};
       }},
      {"mode 0200, read by an ordinary user", true,
       [](const fs::path& folder) -> std::string {
         const fs::path conf = folder / "wobbletone.conf";
         const std::string bytes = "recent=%2Fr%2Fkept.apr\n";
         writeFileBytes(conf.string(), bytes);
         ::chmod(conf.c_str(), 0200);
         return leftAlone(conf, {}, "Permission denied");  // its bytes are not the user's to read
       }},
      {"mode 0200, read by root", false,
       [](const fs::path& folder) -> std::string {
         if (::geteuid() != 0) return {};  // the row above covers an ordinary user
         const fs::path conf = folder / "wobbletone.conf";
         writeFileBytes(conf.string(), "recent=%2Fr%2Fkept.apr\n");
         ::chmod(conf.c_str(), 0200);
         AppSettings settings(QString::fromStdString(conf.string()));
         settings.addRecentRecipe(QStringLiteral("/r/new.apr"));
         if (AppSettings(QString::fromStdString(conf.string())).recentRecipes() !=
             QStringList{"/r/new.apr", "/r/kept.apr"}) {
           return "the entries were lost";
         }
         if ((statusOf(conf).st_mode & 07777) != 0200) return "the file's mode changed";
         return {};
       }},
      {"a FIFO", false,
       [](const fs::path& folder) -> std::string {
         const fs::path conf = folder / "wobbletone.conf";
         ::mkfifo(conf.c_str(), 0600);
         const std::string problem = leftAlone(conf, {}, "not a regular file");
         if (!problem.empty()) return problem;
         return fs::is_fifo(conf) ? std::string() : "the FIFO was replaced";
       }},
      {"a folder", false,
       [](const fs::path& folder) -> std::string {
         const fs::path conf = folder / "wobbletone.conf";
         fs::create_directory(conf);
         const std::string problem = leftAlone(conf, {}, "not a regular file");
         if (!problem.empty()) return problem;
         return fs::is_directory(conf) && fs::is_empty(conf) ? std::string() : "the folder was changed";
       }},
      {"two windows", false,
       [](const fs::path& folder) -> std::string {
         const QString conf = QString::fromStdString((folder / "wobbletone.conf").string());
         AppSettings first(conf);
         AppSettings second(conf);
         first.addRecentRecipe(QStringLiteral("/r/first.apr"));
         second.addRecentRecipe(QStringLiteral("/r/second.apr"));
         second.setPlayOnChange(false);
         first.setLastFolder(AppSettings::Folder::Sounds, QStringLiteral("/sounds"));
         const AppSettings read(conf);
         if (read.recentRecipes() != QStringList{"/r/second.apr", "/r/first.apr"}) {
           return "a window's recent file was lost: " + read.recentRecipes().join(u',').toStdString();
         }
         if (read.playOnChange()) return "the second window's Play on change was lost";
         if (read.lastFolder(AppSettings::Folder::Sounds) != QStringLiteral("/sounds")) return "the folder was lost";
         if (first.recentRecipes() != read.recentRecipes()) return "the first window does not see the second's list";
         // One window's removal does not bring back what the other removed.
         second.removeRecentRecipe(QStringLiteral("/r/first.apr"));
         first.removeRecentRecipe(QStringLiteral("/r/second.apr"));
         if (!AppSettings(conf).recentRecipes().isEmpty()) return "a removed entry came back";
         return {};
       }},
      {"keys of another version and comments", false,
       [](const fs::path& folder) -> std::string {
         const fs::path conf = folder / "wobbletone.conf";
         const std::string others = "# my own note\nfuture-key=%41 stays\nno equals sign\n";
         writeFileBytes(conf.string(), others + "recent=%2Fr%2Fold.apr\n");
         AppSettings settings(QString::fromStdString(conf.string()));
         settings.addRecentRecipe(QStringLiteral("/r/new.apr"));
         const std::string expected = others +
                                      "# Wobbletone: the recent recipe files and the folders the file dialogs used "
                                      "last\nrecent=/r/new.apr\nrecent=/r/old.apr\n";
         return bytesOf(conf) == expected ? std::string() : "written as: " + bytesOf(conf);
       }},
  };
  return table;
}

// Runs `body` as an ordinary user in a child process when the tests run as root, else here.
std::string runAs(bool ordinaryUser, const fs::path& folder, const std::function<std::string(const fs::path&)>& body) {
  if (!ordinaryUser || ::geteuid() != 0) return body(folder);
  if (::chown(folder.c_str(), kNobody, kNobody) != 0) return "cannot give the folder to nobody";
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    std::string found = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? body(folder) : "cannot become nobody";
    if (found.empty()) found = "-";
    [[maybe_unused]] const ssize_t sent = ::write(ends[1], found.data(), found.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string found;
  char piece[256];
  ssize_t n = 0;
  while ((n = ::read(ends[0], piece, sizeof piece)) > 0) found.append(piece, static_cast<std::size_t>(n));
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  return found == "-" ? std::string() : found.empty() ? "the child died" : found;
}

}  // namespace

class SettingsFileTest : public QObject {
  Q_OBJECT

 private slots:
  void keepsWhatTheUserHad_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < cases().size(); ++i) QTest::newRow(cases()[i].name) << static_cast<int>(i);
  }
  void keepsWhatTheUserHad() {
    QFETCH(int, row);
    const SettingsCase& c = cases()[static_cast<std::size_t>(row)];
    const TempFolder folder;
    fs::permissions(folder.path(), fs::perms::all);
    const std::string found = runAs(c.asOrdinaryUser, folder.path(), c.run);
    QVERIFY2(found.empty(), found.c_str());
  }

  // A recipe named "caf\xe9.apr" (Latin-1, not UTF-8) goes into Recent with its own bytes,
  // survives the settings file, and opens from the menu of the next start.
  void aNameThatIsNotUtf8KeepsItsBytes() {
    const TempFolder folder;
    const std::string name = folder.file("caf\xe9.apr");
    writeFileBytes(name, "Frequency 550");
    const QString conf = QString::fromStdString(folder.file("wobbletone.conf"));
    {
      // Named from its own folder, as on the command line.
      const QString here = QDir::currentPath();
      QVERIFY(QDir::setCurrent(QString::fromStdString(folder.path().string())));
      AppSettings settings(conf);
      WindowSession first(&settings);
      first.window.openRecipeFile(std::string("caf\xe9.apr"));
      QDir::setCurrent(here);
    }
    QVERIFY2(readFileBytes(conf.toStdString()).find("caf%E9.apr\n") != std::string::npos,
             readFileBytes(conf.toStdString()).c_str());
    AppSettings settings(conf);
    QCOMPARE(settings.recentRecipes().size(), 1);
    QCOMPARE(systemPathOf(settings.recentRecipes()[0]), QByteArray::fromStdString(name));
    WindowSession second(&settings);
    QVERIFY(second.showActive());
    const QMenu* recent = second.window.recentMenu();
    QVERIFY(recent != nullptr);
    recent->actions().at(0)->trigger();
    QCOMPARE(second.dialogs.shown.size(), 0);  // no "Could not read"
    QCOMPARE(second.window.findChild<QTextEdit*>(QStringLiteral("recipeEditor"))->toPlainText(),
             QStringLiteral("Frequency 550"));
    QCOMPARE(systemPathOf(settings.recentRecipes()[0]), QByteArray::fromStdString(name));
  }

  void namesRoundTripByteForByte() {
    for (const QByteArray& bytes :
         {QByteArray("/plain/name.apr"), QByteArray("/caf\xc3\xa9/\xe2\x82\xac.apr"), QByteArray("/caf\xe9.apr"),
          QByteArray("\xff\xfe\x80 \xed\xa0\x80 \xf0\x9f\x8e\xb5")}) {
      QCOMPARE(systemPathOf(pathFromSystem(bytes)), bytes);
    }
    // A UTF-8 name is the toolkit's own string.
    QCOMPARE(pathFromSystem("/caf\xc3\xa9.apr"), QStringLiteral("/caf\u00e9.apr"));
  }
};

QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
