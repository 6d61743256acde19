// File > Save a set... in the real main window: five variations of a surprise saved through
// the dialog, each sound the one `render` makes of its recipe; Cancel part-way leaving whole
// files only; what the dialog refuses; the folder it remembers; and the name the files take.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <sstream>
#include <thread>

#include "app/console_streams.h"
#include "app/set_dialog.h"
#include "app/window_session.h"
#include "support/modal_answer.h"

using wobble::MainWindow;
using wobble::test::ModalAnswer;
using wobble::test::widget;

namespace {

// Returns an empty array when the file cannot be opened, so a missing sound fails the size check
// in eachSoundIsItsRecipesRender instead of being read.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What `wobbletone render RECIPE -o OUT` writes, run in-process, in the window's format of
// these tests: stereo at 22050/s, 16 bits.
QByteArray renderedBytes(const QString& recipe, const QString& out) {
  // Builds the nine arguments of a command line and runs them through runCommandLine with string
  // streams in place of the console, so nothing reaches the real terminal.
  const std::string recipePath = recipe.toStdString();
  const std::string outPath = out.toStdString();
  const char* const argv[] = {"wobbletone", "render", recipePath.c_str(), "-o",   outPath.c_str(),
                              "--channels", "2",      "--rate",           "22050"};
  std::istringstream in;
  std::ostringstream output;
  std::ostringstream errors;
  const std::optional<int> status = wobble::runCommandLine(static_cast<int>(std::size(argv)), argv, in, output, errors);
  // A failed or refused render only logs its errors here; the bytes read back from `out` then go
  // to the caller's comparison, which reports the mismatch.
  if (!status || *status != 0) qWarning("render %s: %s", recipePath.c_str(), errors.str().c_str());
  return fileBytes(out);
}

// Hidden and system entries are listed too, so a dot file or other leftover from an interrupted
// write shows up and breaks the comparison with setNames.
QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The names a set of `made` variations of `stem` leaves: its recipes and sounds, and the
// manifest.
QStringList setNames(const QString& stem, int made) {
  // For stem "laser" and made 2 this gives laser-01.apr, laser-01.wav, laser-02.apr, laser-02.wav
  // and manifest.tsv, sorted to be compared with namesIn.
  QStringList names;
  for (int i = 1; i <= made; ++i) {
    // The number is padded to two digits with zeros, so 3 becomes "-03".
    const QString name = stem + QStringLiteral("-%1").arg(i, 2, 10, QLatin1Char('0'));
    names << name + QStringLiteral(".apr") << name + QStringLiteral(".wav");
  }
  names << QStringLiteral("manifest.tsv");
  names.sort();
  return names;
}

// Selects the field's whole text so the typed text replaces it; for empty text Delete clears the
// selection, since typing nothing would leave the old text in place.
void typeOver(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Delete);
  } else {
    QTest::keyClicks(edit, text);
  }
}

}  // namespace

class SetWindowTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:
  // Drops the '&' access-key marks so the action's text compares as the user reads it.
  QString undoText() { return w().commandAction(MainWindow::kUndo)->text().remove(QLatin1Char('&')); }
  // Each dialog the session showed, recorded as "kind title|text", as the comparisons below spell
  // it.
  QStringList& shown() { return session_->dialogs.shown; }

  // A laser of seed 7 in the editor, made in stereo at 22050/s (not the program's default,
  // so a set made in another format shows).
  void laserInStereo() {
    w().runCommand(1);  // stereo
    w().runCommand(6);  // 22050
    // A fixed seed makes the surprise, and so the recipe text, the same on every run.
    w().surpriseSeed = [] { return std::uint64_t{7}; };
    w().runCommand(MainWindow::kFirstSurprise + static_cast<int>(wobble::SurpriseKind::Laser));
    QVERIFY(recipe().startsWith(QStringLiteral("< Surprise: laser, seed 7 >")));
  }

  // Runs File > Save a set... and answers its dialog with `answer`, which must close it.
  void saveSetWith(const std::function<void(QWidget*)>& answer) {
    // The callback checks that the dialog that opened is the set dialog before handing it to the
    // caller's answer.
    const ModalAnswer modal([&](QWidget* dialog) {
      QCOMPARE(dialog->objectName(), QStringLiteral("setDialog"));
      answer(dialog);
    });
    w().runCommand(MainWindow::kSaveSet);
    // Fails the test if running the command never brought up a dialog for the callback to answer.
    QVERIFY(modal.answered());
  }

  // Every sound of the folder is whole: byte for byte what `render` makes of its recipe.
  void eachSoundIsItsRecipesRender(const QString& folder, int made) {
    for (int i = 1; i <= made; ++i) {
      const QString name = folder + QStringLiteral("/laser-%1").arg(i, 2, 10, QLatin1Char('0'));
      const QByteArray saved = fileBytes(name + QStringLiteral(".wav"));
      // A sound must be longer than the 44 bytes of a plain WAV header, that is, it must carry
      // samples.
      QVERIFY2(saved.size() > 44, qPrintable(name));
      // The reference render goes into check_, apart from the set folder, so it never joins the
      // names listed there.
      QCOMPARE(saved, renderedBytes(name + QStringLiteral(".apr"), check_.path() + QStringLiteral("/render.wav")));
    }
  }

  // Folders the dialog saves sets into; like check_, it is removed with the test object.
  QTemporaryDir place_;
  QTemporaryDir check_;

 private slots:
  void fiveVariationsOfASurpriseSavedWithTheDialog() {
    laserInStereo();
    // The workbench state before the save, compared afterwards to show the set left the editor,
    // undo, unsaved flags and sound untouched.
    const QString before = recipe();
    const QString undoBefore = undoText();
    const wobble::UnsavedParts unsavedBefore = w().unsavedWork();
    const std::size_t soundCalls = session_->sound.calls.size();
    // The folder does not exist yet; the files appearing in it show the save made it.
    const QString folder = place_.path() + QStringLiteral("/lasers");

    saveSetWith([&](QWidget* dialog) {
      // The dialog's first-time defaults: five variations, WAV sounds and no levelling.
      QCOMPARE(widget<QLineEdit>(*dialog, "setCountField")->text(), QStringLiteral("5"));
      QCOMPARE(widget<QComboBox>(*dialog, "setFormatList")->currentText(), QStringLiteral("Audio (*.wav)"));
      QVERIFY(!widget<QCheckBox>(*dialog, "setLevelCheck")->isChecked());
      typeOver(widget<QLineEdit>(*dialog, "setFolderField"), folder);
      // Checking the box fills the loudness field with its default of -18.
      QTest::mouseClick(widget<QCheckBox>(*dialog, "setLevelCheck"), Qt::LeftButton);
      QCOMPARE(widget<QLineEdit>(*dialog, "setLoudnessField")->text(), QStringLiteral("-18"));
      // Return in the folder field accepts the dialog, which must close at once.
      QTest::keyClick(widget<QLineEdit>(*dialog, "setFolderField"), Qt::Key_Return);
      QVERIFY(!dialog->isVisible());
    });

    QCOMPARE(namesIn(folder), setNames(QStringLiteral("laser"), 5));
    eachSoundIsItsRecipesRender(folder, 5);
    // The third recipe gained a loudness line; the CRLF before it is the line ending these recipe
    // files use.
    QVERIFY(fileBytes(folder + QStringLiteral("/laser-03.apr")).contains("\r\nLoudness -18"));
    QCOMPARE(shown(), QStringList{QStringLiteral("message Set saved|5 variations of laser saved in\r\n") + folder});
    // The workbench is as it was: no step, no unsaved change, no capture line, nothing played.
    QCOMPARE(recipe(), before);
    QCOMPARE(undoText(), undoBefore);
    QCOMPARE(w().unsavedWork().recipe, unsavedBefore.recipe);
    QCOMPARE(w().unsavedWork().composite, unsavedBefore.composite);
    QCOMPARE(session_->sound.calls.size(), soundCalls);
    QCOMPARE(w().settings().lastFolder(wobble::AppSettings::Folder::Sets), folder);
  }

  void cancelAfterTheSecondFileLeavesWholeFilesOnly() {
    laserInStereo();
    // The work is held once two sounds are done until Cancel is pressed, so the press comes
    // at that point however fast the machine is; the other of the two threads may finish
    // the sound it has under way.
    w().setMaker = [](const std::vector<wobble::SetItem>& items, const wobble::SetOptions& options,
                      const std::atomic<bool>& cancel, const wobble::SetCallbacks& callbacks) {
      // With two threads, at most one other sound can be under way while the work is held at two
      // done.
      wobble::SetOptions twoThreads = options;
      twoThreads.threads = 2;
      wobble::SetCallbacks held = callbacks;
      // Forwards each report, then at two done waits in 1 ms steps until Cancel is set, giving up
      // after 10000 steps so a missed press cannot hang the test.
      held.progress = [&cancel, callbacks](std::size_t done, std::size_t total) {
        callbacks.progress(done, total);
        for (int i = 0; done == 2 && !cancel.load() && i < 10000; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      };
      return wobble::makeSet(items, twoThreads, cancel, held);
    };
    bool pressed = false;
    QTimer poll;
    // Every 5 ms looks for the progress dialog; it acts only once that dialog is visible and shows
    // at least two done.
    connect(&poll, &QTimer::timeout, &poll, [&] {
      auto* progress = w().findChild<QProgressDialog*>(QStringLiteral("setProgress"));
      if (progress == nullptr || !progress->isVisible() || progress->value() < 2) return;
      // Stopping the timer first makes sure Cancel is pressed only once.
      poll.stop();
      QCOMPARE(progress->windowModality(), Qt::WindowModal);
      // The first push button inside the progress dialog, its Cancel button.
      QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
      pressed = true;
    });
    poll.start(5);
    const QString folder = place_.path() + QStringLiteral("/stopped");
    saveSetWith([&](QWidget* dialog) {
      typeOver(widget<QLineEdit>(*dialog, "setFolderField"), folder);
      QTest::keyClick(widget<QLineEdit>(*dialog, "setFolderField"), Qt::Key_Return);
    });
    QVERIFY(pressed);

    // Two sounds, or three with the one under way then: each whole, nothing half-written.
    const int made = static_cast<int>(namesIn(folder).filter(QStringLiteral(".wav")).size());
    QVERIFY2(made == 2 || made == 3, qPrintable(namesIn(folder).join(' ')));
    // An exact match with setNames means no partial or temporary file is left and the manifest is
    // still written after Cancel.
    QCOMPARE(namesIn(folder), setNames(QStringLiteral("laser"), made));
    eachSoundIsItsRecipesRender(folder, made);
    QCOMPARE(shown(), QStringList{QStringLiteral("message Set stopped|Stopped: %1 of 5 variations of laser saved, "
                                                 "each whole, in\r\n")
                                      .arg(made) +
                                  folder});
  }

  // Each row fills the dialog with bad input and names the field that must get focus and the
  // message that must show.
  void refusals_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("folder");    // "@" for the test's folder
    QTest::addColumn<QString>("loudness");  // empty: not levelled
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    const QString count = QStringLiteral("Variations takes a whole number from 1 to 100.");
    QTest::newRow("none") << "0"
                          << "@/a"
                          << ""
                          << "setCountField" << count;
    QTest::newRow("too many") << "101"
                              << "@/a"
                              << ""
                              << "setCountField" << count;
    QTest::newRow("not a number") << "5x"
                                  << "@/a"
                                  << ""
                                  << "setCountField" << count;
    QTest::newRow("loudness out of range") << "5"
                                           << "@/a"
                                           << "-3"
                                           << "setLoudnessField"
                                           << "Loudness [LUFS] takes a number from -40 to -6.";
    QTest::newRow("no folder") << "5"
                               << ""
                               << ""
                               << "setFolderField"
                               << "Choose a folder for the set.";
    // refusals makes a plain file named "file" in the test folder, so a folder cannot be made
    // beneath it and the system's reason is quoted.
    QTest::newRow("folder under a file") << "5"
                                         << "@/file/sub"
                                         << ""
                                         << "setFolderField"
                                         << "Cannot make the folder @/file/sub: Not a directory.";
  }
  void refusals() {
    QFETCH(QString, count);
    QFETCH(QString, folder);
    QFETCH(QString, loudness);
    QFETCH(QString, field);
    QFETCH(QString, message);
    // Opening for writing creates the empty file, or empties it when an earlier row already made
    // it.
    QFile file(place_.path() + QStringLiteral("/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    laserInStereo();
    const QString at = place_.path();
    saveSetWith([&](QWidget* dialog) {
      typeOver(widget<QLineEdit>(*dialog, "setCountField"), count);
      typeOver(widget<QLineEdit>(*dialog, "setFolderField"), QString(folder).replace(QLatin1Char('@'), at));
      if (!loudness.isEmpty()) {
        widget<QCheckBox>(*dialog, "setLevelCheck")->setChecked(true);
        typeOver(widget<QLineEdit>(*dialog, "setLoudnessField"), loudness);
      }
      // Return tries to accept; the dialog must stay open with the message shown and focus on the
      // field at fault.
      QTest::keyClick(widget<QLineEdit>(*dialog, "setCountField"), Qt::Key_Return);
      QVERIFY(dialog->isVisible());
      QCOMPARE(widget<QLabel>(*dialog, "setMessage")->text(), QString(message).replace(QLatin1Char('@'), at));
      QCOMPARE(dialog->focusWidget()->objectName(), field);
      // Escape then closes the dialog without saving.
      QTest::keyClick(dialog, Qt::Key_Escape);
      QVERIFY(!dialog->isVisible());
    });
    // Nothing was made: the folder holds only the file, and no "a" appears.
    QCOMPARE(namesIn(at), QStringList{QStringLiteral("file")});
    QVERIFY(!QFileInfo::exists(at + QStringLiteral("/a")));
    QCOMPARE(shown(), QStringList());
  }

  void browseStartsAtTheFolderUsedLast() {
    laserInStereo();
    const QString first = place_.path() + QStringLiteral("/first");
    QVERIFY(QDir().mkpath(first));
    // Queues the answer the next folder picker gives, so Browse picks `first`.
    session_->dialogs.paths.push_back(first);
    saveSetWith([&](QWidget* dialog) {
      typeOver(widget<QLineEdit>(*dialog, "setCountField"), QStringLiteral("1"));
      // Each caption's access letter reaches its field, which is heard by the caption.
      QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
      QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("setFolderField"));
      QCOMPARE(dialog->focusWidget()->accessibleName(), QStringLiteral("Folder"));
      QTest::keyClick(dialog, Qt::Key_F, Qt::AltModifier);
      QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("setFormatList"));
      // Browse puts the picked folder into the folder field.
      QTest::mouseClick(widget<QWidget>(*dialog, "setBrowseButton"), Qt::LeftButton);
      QCOMPARE(widget<QLineEdit>(*dialog, "setFolderField")->text(), first);
      QTest::keyClick(widget<QLineEdit>(*dialog, "setFolderField"), Qt::Key_Return);
    });
    QCOMPARE(namesIn(first), setNames(QStringLiteral("laser"), 1));
    // Clears the record so the next comparison sees only what the second run shows.
    shown().clear();
    // The next time the dialog shows that folder and the choices last made, and Browse
    // starts there.
    saveSetWith([&](QWidget* dialog) {
      QCOMPARE(widget<QLineEdit>(*dialog, "setFolderField")->text(), first);
      QCOMPARE(widget<QLineEdit>(*dialog, "setCountField")->text(), QStringLiteral("1"));
      // With the folder field emptied, Browse still opens at the remembered folder, as the
      // recorded picker below shows.
      typeOver(widget<QLineEdit>(*dialog, "setFolderField"), QString());
      QTest::mouseClick(widget<QWidget>(*dialog, "setBrowseButton"), Qt::LeftButton);
      // Escape ends the second run without saving anything.
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QCOMPARE(shown(), QStringList{QStringLiteral("folder Select folder for the set|") + first});
  }

  // Rows in order of precedence: the recipe's file name first, then a name line without its
  // folders or extension, then a known surprise kind, and otherwise "sound".
  void theFilesAreNamedAfterTheRecipe_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("recipeFile");
    QTest::addColumn<QString>("stem");
    QTest::newRow("the file") << "< Wobbletone recipe >\n< Name: bells.apr >\nAdd"
                              << "/r/coin.apr"
                              << "coin";
    QTest::newRow("its name line") << "< Wobbletone recipe >\n< Name: bells.apr >\nAdd"
                                   << ""
                                   << "bells";
    QTest::newRow("a name line with folders") << "< Wobbletone recipe >\n< Name: ../x/evil.apr >\nAdd"
                                              << ""
                                              << "evil";
    QTest::newRow("a surprise") << "< Surprise: power-up, seed 3 >\nAdd"
                                << ""
                                << "power-up";
    QTest::newRow("not a kind") << "< Surprise: spoon, seed 3 >\nAdd"
                                << ""
                                << "sound";
    QTest::newRow("none") << "Add"
                          << ""
                          << "sound";
  }
  // Calls setStem directly with the recipe text and file path, without the dialog.
  void theFilesAreNamedAfterTheRecipe() {
    QFETCH(QString, text);
    QFETCH(QString, recipeFile);
    QFETCH(QString, stem);
    QCOMPARE(QString::fromStdString(wobble::setStem(text.toStdString(), recipeFile.toStdString())), stem);
  }
};

// QTEST_MAIN provides main and runs each private slot; the .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(SetWindowTest)
#include "set_window_test.moc"
