// Recipe > Surprise me and Mutate in the real main window: the menu and its keys, the recipe
// written into the editor, built as Build Recipe builds it and played, one undo step each,
// and Mutate on the selected lines only, again and again.

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "app/window_session.h"
#include "recipe/mutate.h"
#include "recipe/run_recipe.h"
#include "recipe/surprise.h"

using wobble::MainWindow;
using wobble::SurpriseKind;
using wobble::test::widget;

namespace {

std::vector<unsigned char> dataBytes(const wobble::AudioBuffer& buffer) {
  return {buffer.samples(), buffer.samples() + buffer.dataSize()};
}

// The Composite a headless run of `text` makes, as `wobbletone render` makes it.
std::vector<unsigned char> headlessComposite(const std::string& text) {
  wobble::Workbench wb;
  wobble::startUpBuffers(wb);
  wb.recipeText = text;
  wobble::runRecipe(wb);
  return dataBytes(wb.compositeBuffer);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

int surpriseCommand(SurpriseKind kind) { return MainWindow::kFirstSurprise + static_cast<int>(kind); }

}  // namespace

class DiscoverWindowTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:
  QTextEdit* editor() { return widget<QTextEdit>(w(), "recipeEditor"); }
  // What the Edit menu shows, without its access letter.
  QString undoText() { return w().commandAction(MainWindow::kUndo)->text().remove(QLatin1Char('&')); }
  int plays() {
    int count = 0;
    for (const std::string& call : session_->sound.calls) count += call == "play 1 once" ? 1 : 0;
    return count;
  }
  // Seeds 100, 101, 102, ... so that each surprise and mutation can be worked out here.
  void countSeedsFrom(std::uint64_t first) {
    auto next = std::make_shared<std::uint64_t>(first);
    w().surpriseSeed = [next] { return (*next)++; };
  }
  void typeRecipe(const QString& text) {
    editor()->setFocus();
    editor()->selectAll();
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(editor(), Qt::Key_Return);
      QTest::keyClicks(editor(), lines[i]);
    }
  }

 private slots:
  void theRecipeMenuHoldsTheKindsAndTheKeys() {
    QMenu* recipeMenu = nullptr;
    for (QAction* a : w().menuBar()->actions()) {
      if (a->text() == QStringLiteral("&Recipe")) recipeMenu = a->menu();
    }
    QVERIFY(recipeMenu != nullptr);
    QMenu* kinds = nullptr;
    for (QAction* a : recipeMenu->actions()) {
      if (a->text() == QStringLiteral("S&urprise me")) kinds = a->menu();
    }
    QVERIFY(kinds != nullptr);
    QStringList names;
    for (QAction* a : kinds->actions()) {
      if (!a->isSeparator()) names << a->text().remove(QLatin1Char('&'));
    }
    QCOMPARE(names, (QStringList{"Pickup", "Laser", "Jump", "Power-up", "Hit", "Explosion", "Blip", "Alarm", "Ring",
                                 "Chime", "Click", "Footstep", "Any"}));
    QCOMPARE(w().commandAction(surpriseCommand(SurpriseKind::Laser))->text(), QStringLiteral("&Laser"));
    QCOMPARE(w().commandAction(MainWindow::kSurpriseAgain)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(w().commandAction(MainWindow::kMutate)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    QVERIFY(recipeMenu->actions().contains(w().commandAction(MainWindow::kSurpriseAgain)));
    QVERIFY(recipeMenu->actions().contains(w().commandAction(MainWindow::kMutate)));
  }

  // The recipe in the editor, its sound in the Composite and playing, one step that gives
  // the typed recipe and its sound back.
  void surpriseIsOneStepThatPlays() {
    typeRecipe(QStringLiteral("Frequency 330\nBuildWaveform\nAdd"));
    QTest::mouseClick(widget<QWidget>(w(), "buildRecipeButton"), Qt::LeftButton);
    const std::string typed = wb().recipeText;
    const std::vector<unsigned char> typedSound = dataBytes(wb().compositeBuffer);
    const std::size_t steps = w().undoHistory().stepCount();
    const int playsBefore = plays();
    countSeedsFrom(100);

    w().commandAction(surpriseCommand(SurpriseKind::Laser))->trigger();
    const std::string laser = wobble::surpriseRecipe(SurpriseKind::Laser, 100);
    QCOMPARE(editor()->toPlainText().toStdString(), laser);
    QCOMPARE(wb().recipeText, laser);
    QVERIFY(dataBytes(wb().compositeBuffer) == headlessComposite(laser));
    QCOMPARE(plays(), playsBefore + 1);
    QVERIFY(session_->sound.copies[1] == dataBytes(wb().compositeBuffer));
    QCOMPARE(w().undoHistory().stepCount(), steps + 1);
    QCOMPARE(undoText(), QStringLiteral("Undo Surprise Laser"));
    QCOMPARE(w().commandAction(MainWindow::kSurpriseAgain)->text(), QStringLiteral("Surprise me &again: Laser"));

    w().undo();
    QCOMPARE(editor()->toPlainText().toStdString(), typed);
    QVERIFY(dataBytes(wb().compositeBuffer) == typedSound);
    w().redo();
    QCOMPARE(editor()->toPlainText().toStdString(), laser);
    QVERIFY(dataBytes(wb().compositeBuffer) == headlessComposite(laser));
  }

  // Ctrl+R makes another of the last kind with the next seed; before any, Any.
  void ctrlRRepeatsTheLastKind() {
    countSeedsFrom(5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(wb().recipeText, wobble::surpriseRecipe(SurpriseKind::Any, 5));
    w().commandAction(surpriseCommand(SurpriseKind::Chime))->trigger();
    QCOMPARE(wb().recipeText, wobble::surpriseRecipe(SurpriseKind::Chime, 6));
    const std::size_t steps = w().undoHistory().stepCount();
    for (std::uint64_t seed = 7; seed <= 9; ++seed) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
      QCOMPARE(wb().recipeText, wobble::surpriseRecipe(SurpriseKind::Chime, seed));
    }
    QCOMPARE(w().undoHistory().stepCount(), steps + 3);
    QCOMPARE(undoText(), QStringLiteral("Undo Surprise Chime"));
  }

  // Two lines selected with the keyboard, Ctrl+M pressed in the editor: those two lines
  // move, every other stays, and the selection stays on them for the next Ctrl+M.
  void mutateChangesTheSelectedLinesOnly() {
    countSeedsFrom(40);
    w().commandAction(surpriseCommand(SurpriseKind::Jump))->trigger();
    const std::string original = wb().recipeText;
    const std::vector<std::string> before = linesOf(original);
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_Home, Qt::ControlModifier);
    // Lines 3 and 4 (Frequency and Sweep On, or Duty and Frequency): the selection ends at
    // the start of line 5, which is not part of it.
    QTest::keyClick(editor(), Qt::Key_Down);
    QTest::keyClick(editor(), Qt::Key_Down);
    QTest::keyClick(editor(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(editor(), Qt::Key_Down, Qt::ShiftModifier);
    const std::size_t steps = w().undoHistory().stepCount();
    const std::vector<unsigned char> sound = dataBytes(wb().compositeBuffer);

    std::string expected = original;
    for (std::uint64_t seed = 41; seed <= 45; ++seed) {
      QTest::keyClick(editor(), Qt::Key_M, Qt::ControlModifier);
      expected = wobble::mutateRecipe(expected, seed, {3, 4});
      QCOMPARE(wb().recipeText, expected);
      QCOMPARE(editor()->toPlainText().toStdString(), expected);
      const std::vector<std::string> after = linesOf(expected);
      QCOMPARE(after.size(), before.size());
      for (std::size_t i = 0; i < before.size(); ++i) {
        if (i != 2 && i != 3) QCOMPARE(after[i], before[i]);
      }
      QVERIFY(dataBytes(wb().compositeBuffer) == headlessComposite(expected));
    }
    QVERIFY(expected != original);
    QCOMPARE(w().undoHistory().stepCount(), steps + 5);
    QCOMPARE(undoText(), QStringLiteral("Undo Mutate"));
    for (int i = 0; i < 5; ++i) w().undo();
    QCOMPARE(wb().recipeText, original);
    QVERIFY(dataBytes(wb().compositeBuffer) == sound);
  }

  // At 5512.5/s the recipe is the one made for that rate: no filter above half the rate, so
  // no warning box.
  void surpriseAtTheLowestRateWarnsOfNothing() {
    w().runCommand(4);  // Options > sample rate > 5512.5
    QCOMPARE(wb().format.sampleRate, 5513);
    countSeedsFrom(1);
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
      w().commandAction(surpriseCommand(SurpriseKind::Hit))->trigger();
      QCOMPARE(wb().recipeText, wobble::surpriseRecipe(SurpriseKind::Hit, seed, 5513));
    }
    QVERIFY2(session_->dialogs.shown.isEmpty(), qPrintable(session_->dialogs.shown.join('|')));
  }

  // With nothing selected every line may move; the keywords and lines stay.
  void mutateWithoutASelectionMovesTheWholeRecipe() {
    countSeedsFrom(70);
    w().commandAction(surpriseCommand(SurpriseKind::Alarm))->trigger();
    const std::string original = wb().recipeText;
    w().commandAction(MainWindow::kMutate)->trigger();
    QCOMPARE(wb().recipeText, wobble::mutateRecipe(original, 71));
    QVERIFY(wb().recipeText != original);
    QCOMPARE(linesOf(wb().recipeText).size(), linesOf(original).size());
  }
};

QTEST_MAIN(DiscoverWindowTest)
#include "discover_window_test.moc"
