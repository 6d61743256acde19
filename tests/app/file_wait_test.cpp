// A file that keeps the window waiting: a recipe FIFO whose writer sends nothing yet, a
// FIFO the Composite is saved into whose reader does not read. The window goes on
// answering, a "Waiting for …" box with Cancel shows, and Cancel or Ctrl+Q gives up with
// nothing changed.

#include "app/file_wait.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProgressDialog>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/window_session.h"
#include "core/fifo_waiting.h"
#include "support/temp_folder.h"

using wobble::MainWindow;
using wobble::test::WindowSession;

namespace {

QProgressDialog* waitBox(MainWindow& window, const char* name = "fileWaitBox") {
  return window.findChild<QProgressDialog*>(QLatin1String(name));
}

// Runs `then` once the box named `name` shows (or gives up after 5 s); what it saw goes
// to `seen`.
void whenTheBoxShows(MainWindow& window, QString& seen, std::function<void(QProgressDialog&)> then,
                     const char* name = "fileWaitBox") {
  auto* poll = new QTimer(&window);
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, &window, [&window, &seen, then, poll, tries, name] {
    QProgressDialog* box = waitBox(window, name);
    if (box == nullptr || !box->isVisible()) {
      if (++*tries < 250) return;
      seen = QStringLiteral("no box");
    } else {
      seen = box->labelText();
      then(*box);
    }
    poll->stop();
    poll->deleteLater();
  });
  poll->start(20);
}

// A new FIFO at `path`, opened for reading and writing at once (which never waits), so the
// window finds a program at its other end that sends and takes nothing: -1 if it failed.
int silentFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) return -1;
  return ::open(path.c_str(), O_RDWR);
}

struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class FileWaitTest : public QObject {
  Q_OBJECT

 private slots:
  // As the program's window does: no open of a FIFO waits for its other end.
  void initTestCase() { wobble::setFifoOpensMayWait(false); }

  // The writer is there but sends its recipe only after a second: the box shows meanwhile,
  // the window keeps painting, and the recipe loads whole when it comes.
  void aSlowWriterShowsTheBoxUntilTheRecipeComes() {
    wobble::test::TempFolder folder;
    const std::string path = folder.file("slow.apr");
    const int writer = silentFifo(path);
    QVERIFY(writer >= 0);
    WindowSession s;
    QVERIFY(s.showActive());
    QString seen;
    PaintCount painted;
    int paintsWhileWaiting = 0;
    whenTheBoxShows(s.window, seen, [&](QProgressDialog&) {
      s.window.installEventFilter(&painted);
      s.window.update();
      QTimer::singleShot(300, &s.window, [&] {
        paintsWhileWaiting = waitBox(s.window) != nullptr ? painted.paints : -1;
        const std::string recipe = "Frequency 330\nBuildWaveform\nAdd\n";
        QVERIFY(::write(writer, recipe.data(), recipe.size()) == static_cast<ssize_t>(recipe.size()));
        ::close(writer);
      });
    });
    s.window.openRecipeFile(path);
    QCOMPARE(seen, QStringLiteral("Waiting for \u201Cslow.apr\u201D\u2026"));
    QVERIFY2(paintsWhileWaiting > 0, "the window was not painted while it waited");
    QCOMPARE(s.window.workbench().recipeText, std::string("Frequency 330\nBuildWaveform\nAdd"));
    QVERIFY(waitBox(s.window) == nullptr);
    QCOMPARE(s.dialogs.shown, QStringList{});
  }

  // Cancel gives the load up: the editor keeps its recipe and the message says why.
  void cancelGivesTheLoadUp() {
    wobble::test::TempFolder folder;
    const std::string path = folder.file("silent.apr");
    const int writer = silentFifo(path);
    QVERIFY(writer >= 0);
    WindowSession s;
    QVERIFY(s.showActive());
    s.window.workbench().recipeText = "Add";
    QString seen;
    whenTheBoxShows(s.window, seen, [](QProgressDialog& box) { box.cancel(); });
    s.window.openRecipeFile(path);
    ::close(writer);
    QCOMPARE(seen, QStringLiteral("Waiting for \u201Csilent.apr\u201D\u2026"));
    QCOMPARE(s.window.workbench().recipeText, std::string("Add"));
    QVERIFY(waitBox(s.window) == nullptr);
    QCOMPARE(s.dialogs.shown.size(), 1);
    QVERIFY2(s.dialogs.shown.front().contains(QStringLiteral("the wait for it was cancelled")),
             qPrintable(s.dialogs.shown.front()));
  }

  // Ctrl+Q while the box shows gives the wait up, then quits as Exit does.
  void ctrlQGivesUpAndQuits() {
    wobble::test::TempFolder folder;
    const std::string path = folder.file("silent.apr");
    const int writer = silentFifo(path);
    QVERIFY(writer >= 0);
    WindowSession s;
    QVERIFY(s.showActive());
    QString seen;
    whenTheBoxShows(s.window, seen,
                    [](QProgressDialog& box) { QTest::keyClick(&box, Qt::Key_Q, Qt::ControlModifier); });
    s.window.openRecipeFile(path);
    ::close(writer);
    QCOMPARE(seen, QStringLiteral("Waiting for \u201Csilent.apr\u201D\u2026"));
    QTRY_COMPARE(s.exitCalls, 1);
  }

  // The Composite saved into a FIFO whose reader never reads: the pipe fills, the box shows,
  // Cancel gives the save up and says so; the FIFO stays a FIFO.
  void aSaveIntoAStuckReaderIsGivenUp() {
    wobble::test::TempFolder folder;
    const std::string path = folder.file("stuck.wav");
    const int reader = silentFifo(path);
    QVERIFY(reader >= 0);
    WindowSession s;
    QVERIFY(s.showActive());
    // A second of 44100/s 16-bit sound: more than a pipe holds.
    QTest::mouseClick(s.window.findChild<QWidget*>(QStringLiteral("buildWaveformButton")), Qt::LeftButton);
    QTest::mouseClick(s.window.findChild<QWidget*>(QStringLiteral("addButton")), Qt::LeftButton);
    QVERIFY(s.window.workbench().compositeBuffer.dataSize() > 65536);
    s.dialogs.paths.push_back(QString::fromStdString(path));
    s.dialogs.yesNoAnswers.push_back(true);
    QString seen;
    whenTheBoxShows(s.window, seen, [](QProgressDialog& box) { box.cancel(); });
    s.window.commandAction(MainWindow::kSaveComposite)->trigger();
    ::close(reader);
    QCOMPARE(seen, QStringLiteral("Waiting for \u201Cstuck.wav\u201D\u2026"));
    QVERIFY2(s.dialogs.shown.join(QLatin1Char('\n')).contains(QStringLiteral("the wait for it was cancelled")),
             qPrintable(s.dialogs.shown.join(QLatin1Char('\n'))));
    struct stat info {};
    QVERIFY(::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
  }

  // A recipe run that takes seconds shows its box; Cancel or Esc there stops it, and the
  // window is as it was before Build Recipe: the same Composite and recipe, no new step.
  void aLongRunGivenUpChangesNothing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
  }
  void aLongRunGivenUpChangesNothing() {
    QFETCH(bool, escape);
    WindowSession s;
    QVERIFY(s.showActive());
    QTest::mouseClick(s.window.findChild<QWidget*>(QStringLiteral("buildWaveformButton")), Qt::LeftButton);
    QTest::mouseClick(s.window.findChild<QWidget*>(QStringLiteral("addButton")), Qt::LeftButton);
    QString recipe = QStringLiteral("Duration 2\nBuildWaveform\nAdd\n");
    for (int i = 0; i < 3000; ++i) recipe += QStringLiteral("Echo 0.01 90\n");
    s.window.findChild<QTextEdit*>(QStringLiteral("recipeEditor"))->setPlainText(recipe);
    const std::string textBefore = s.window.workbench().recipeText;
    const wobble::AudioBuffer& composite = s.window.workbench().compositeBuffer;
    const std::vector<unsigned char> before(composite.samples(), composite.samples() + composite.dataSize());
    const auto steps = s.window.undoHistory().stepCount();
    const QString undoText = s.window.commandAction(MainWindow::kUndo)->text();
    QString seen;
    int lineShown = -1;
    whenTheBoxShows(
        s.window, seen,
        [&](QProgressDialog& box) {
          lineShown = box.value();
          if (escape) {
            QTest::keyClick(&box, Qt::Key_Escape);
          } else {
            box.cancel();
          }
        },
        "recipeRunBox");
    QTest::mouseClick(s.window.findChild<QWidget*>(QStringLiteral("buildRecipeButton")), Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("Building the recipe\u2026"));
    QVERIFY2(lineShown > 0 && lineShown < 3003, qPrintable(QString::number(lineShown)));
    QVERIFY(waitBox(s.window, "recipeRunBox") == nullptr);
    QCOMPARE(s.window.workbench().recipeText, textBefore);
    QVERIFY(std::equal(before.begin(), before.end(), composite.samples(), composite.samples() + composite.dataSize()));
    QCOMPARE(s.window.undoHistory().stepCount(), steps);
    QCOMPARE(s.window.commandAction(MainWindow::kUndo)->text(), undoText);
  }
};

}  // namespace

QTEST_MAIN(FileWaitTest)
#include "file_wait_test.moc"
