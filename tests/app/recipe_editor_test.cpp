// The recipe editor in the real main window: numbers turned with Alt+Up, Alt+Down and Alt
// with the wheel, each turn a rebuild and a run of them one undo step; keywords, numbers and
// comments in colours of their own; a warned line marked, with its warning as a hint; a
// keyword's hint. Expected frequencies are whole hertz worked out by hand (a semitone is a
// factor 1.0594631). That a screen reader is told the new number is checked over the
// accessibility bus (atspi_tree_test.py).

#include <QAbstractTextDocumentLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <cmath>
#include <memory>
#include <vector>

#include "app/format_menu.h"
#include "app/window_controls.h"
#include "support/tone_analysis.h"
#include "window_session.h"

using wobble::RecipeHighlighter;
using wobble::test::click;
using wobble::test::downwardCrossings;
using wobble::test::widget;

namespace {

double luminance(const QColor& c) {
  auto linear = [](int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class RecipeEditorTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:
  QTextEdit* editor() { return widget<QTextEdit>(w(), "recipeEditor"); }

  // Puts `text` into the editor by typing, as a user does, and the text cursor just after
  // the first `at` of it.
  void typeRecipe(const QString& text, const QString& at) {
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor()));
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(editor(), Qt::Key_Return);
      QTest::keyClicks(editor(), lines[i]);
    }
    QCOMPARE(recipe(), text);
    moveCursorAfter(at);
  }
  void moveCursorAfter(const QString& at) {
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(static_cast<int>(recipe().indexOf(at) + at.size()));
    editor()->setTextCursor(cursor);
  }
  void altKey(Qt::Key key, Qt::KeyboardModifiers more = Qt::NoModifier) {
    QTest::keyClick(editor(), key, Qt::AltModifier | more);
  }
  // The Composite's pitch over its first second: its whole cycles.
  int compositeCycles() {
    const std::vector<double> samples = wobble::test::channelSamples(wb().compositeBuffer);
    return downwardCrossings(
        std::vector<double>(samples.begin(), samples.begin() + std::min<std::size_t>(samples.size(), 44100)));
  }
  // The formats the highlighter gave line `line` (from 0): each range's text and class.
  QStringList classesOf(int line) {
    const QTextBlock block = editor()->document()->findBlockByNumber(line);
    QStringList classes;
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      const QString text = block.text().mid(range.start, range.length);
      const QColor colour = range.format.foreground().color();
      const char* name = "?";
      for (auto [c, n] : {std::pair{RecipeHighlighter::TextClass::Keyword, "keyword"},
                          std::pair{RecipeHighlighter::TextClass::Number, "number"},
                          std::pair{RecipeHighlighter::TextClass::Comment, "comment"}}) {
        if (RecipeHighlighter::formatOf(c).foreground().color() == colour) name = n;
      }
      if (!range.format.hasProperty(QTextFormat::ForegroundBrush)) name = "plain";
      classes << text + QLatin1Char('=') + QLatin1String(name) +
                     (range.format.fontItalic() ? QStringLiteral(" italic") : QString()) +
                     (range.format.underlineStyle() == QTextCharFormat::WaveUnderline ? QStringLiteral(" warned")
                                                                                      : QString());
    }
    return classes;
  }
  // The point of the viewport over the middle of the character at `position` of the text.
  QPoint pointAt(int position) {
    QTextCursor cursor(editor()->document());
    cursor.setPosition(position);
    const QRect before = editor()->cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect after = editor()->cursorRect(cursor);
    return QPoint((before.x() + after.x()) / 2, before.center().y());
  }
  QString tooltipAt(const QPoint& point) {
    QHelpEvent help(QEvent::ToolTip, point, editor()->viewport()->mapToGlobal(point));
    QApplication::sendEvent(editor()->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

 private slots:

  // Five presses on the frequency rebuild five times, each a semitone higher; one Undo
  // (Ctrl+Z in the editor, which has no typing of its own to undo then) takes all five back.
  void fiveTurnsUpThenOneUndo() {
    typeRecipe(QStringLiteral("Frequency 440\nBuildWaveform\nAdd"), QStringLiteral("440"));
    click(widget<wobble::ImageButton>(w(), "buildRecipeButton"));
    QCOMPARE(compositeCycles(), 440);
    const int stepsBefore = static_cast<int>(w().undoHistory().stepCount());
    const int expected[] = {466, 494, 523, 554, 587};
    for (const int hz : expected) {
      editor()->setFocus();
      altKey(Qt::Key_Up);
      QCOMPARE(recipe(), QStringLiteral("Frequency %1\nBuildWaveform\nAdd").arg(hz));
      QCOMPARE(compositeCycles(), hz);
      // The text cursor stays at the end of the number for the next press.
      QCOMPARE(editor()->textCursor().position(), 13);
    }
    QCOMPARE(static_cast<int>(w().undoHistory().stepCount()), stepsBefore + 1);
    QCOMPARE(w().commandAction(wobble::MainWindow::kUndo)->text(), QStringLiteral("&Undo Frequency"));
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(recipe(), QStringLiteral("Frequency 440\nBuildWaveform\nAdd"));
    QCOMPARE(compositeCycles(), 440);
    // Before the run stands Build Recipe, still to undo.
    QCOMPARE(w().commandAction(wobble::MainWindow::kUndo)->text(), QStringLiteral("&Undo Build Recipe"));
  }

  void turnsOfTheKeysAndTheWheel_data() {
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("turned");
    QTest::newRow("Alt+Down") << "440" << int(Qt::Key_Down) << false << "Frequency 415\nLowPass 1200 0.707";
    QTest::newRow("Shift+Alt+Up, a cent") << "440" << int(Qt::Key_Up) << true << "Frequency 440.25\nLowPass 1200 0.707";
    QTest::newRow("Alt+Up on the Q") << "0.707" << int(Qt::Key_Up) << false << "Frequency 440\nLowPass 1200 0.807";
    QTest::newRow("wheel on the cutoff") << "1200" << 0 << false << "Frequency 440\nLowPass 1271 0.707";
    QTest::newRow("Shift and wheel on the Q") << "0.707" << 0 << true << "Frequency 440\nLowPass 1200 0.708";
    QTest::newRow("on the keyword") << "Freq" << int(Qt::Key_Up) << false << "Frequency 440\nLowPass 1200 0.707";
  }
  void turnsOfTheKeysAndTheWheel() {
    QFETCH(QString, after);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(QString, turned);
    typeRecipe(QStringLiteral("Frequency 440\nLowPass 1200 0.707"), after);
    const Qt::KeyboardModifiers more = shift ? Qt::ShiftModifier : Qt::NoModifier;
    if (key != 0) {
      altKey(static_cast<Qt::Key>(key), more);
    } else {
      // One notch up over the number's first character, the text cursor elsewhere.
      const int position = static_cast<int>(recipe().indexOf(after));
      moveCursorAfter(QStringLiteral("Frequency"));
      const QPoint point = pointAt(position);
      QWheelEvent wheel(point, editor()->viewport()->mapToGlobal(point), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::AltModifier | more, Qt::NoScrollPhase, false);
      QApplication::sendEvent(editor()->viewport(), &wheel);
    }
    QCOMPARE(recipe(), turned);
    QCOMPARE(wb().recipeText, turned.toStdString());
  }

  // A turn that moves nothing (a comment, the end of the range) is no step and no rebuild.
  void nothingToTurnIsNoStep() {
    typeRecipe(QStringLiteral("< Frequency 440 >\nAmplitude 100\nBuildWaveform\nAdd"), QStringLiteral("440"));
    click(widget<wobble::ImageButton>(w(), "buildRecipeButton"));
    const auto steps = w().undoHistory().stepCount();
    const auto version = wb().compositeBuffer.version();
    editor()->setFocus();
    altKey(Qt::Key_Up);
    moveCursorAfter(QStringLiteral("100"));
    altKey(Qt::Key_Up);
    QCOMPARE(recipe(), QStringLiteral("< Frequency 440 >\nAmplitude 100\nBuildWaveform\nAdd"));
    QCOMPARE(w().undoHistory().stepCount(), steps);
    QCOMPARE(wb().compositeBuffer.version(), version);
  }

  // Turns of another number, or after typing, are steps of their own.
  void aRunEndsAtAnotherNumberOrTyping() {
    typeRecipe(QStringLiteral("Frequency 440\nDuration 0.5\nBuildWaveform\nAdd"), QStringLiteral("440"));
    const auto steps = w().undoHistory().stepCount();
    altKey(Qt::Key_Up);
    altKey(Qt::Key_Up);
    moveCursorAfter(QStringLiteral("0.5"));
    altKey(Qt::Key_Up);
    QTest::keyClicks(editor(), QStringLiteral("0"));  // typed: "0.60"
    altKey(Qt::Key_Up);
    QCOMPARE(recipe(), QStringLiteral("Frequency 494\nDuration 0.7\nBuildWaveform\nAdd"));
    QCOMPARE(w().undoHistory().stepCount(), steps + 3);
    w().undo();
    QCOMPARE(recipe(), QStringLiteral("Frequency 494\nDuration 0.60\nBuildWaveform\nAdd"));
  }

  // The turning keys are no shortcut of the window's: its actions and key objects leave them
  // to the editor.
  void theTurningKeysAreFree() {
    const QList<QKeySequence> turning = {QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::ALT | Qt::Key_Down),
                                         QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up),
                                         QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down)};
    QList<QKeySequence> taken;
    for (QWidget* window : {static_cast<QWidget*>(&w()), w().shapeWindow()}) {
      for (const QAction* action : window->findChildren<QAction*>()) taken << action->shortcuts();
      for (const QShortcut* shortcut : window->findChildren<QShortcut*>()) taken << shortcut->keys();
    }
    for (int id = 0; id <= wobble::MainWindow::kMutate; ++id) {
      if (const QAction* action = w().commandAction(id)) taken << action->shortcuts();
    }
    QVERIFY(taken.contains(QKeySequence(Qt::CTRL | Qt::Key_M)));  // the list is the window's
    for (const QKeySequence& key : turning) QVERIFY2(!taken.contains(key), qPrintable(key.toString()));
  }

  void keywordsNumbersAndCommentsHaveColoursOfTheirOwn() {
    editor()->setPlainText(
        QStringLiteral("< a coin >\nFrequency 440\nStyle square\nFrequncy 5\nLowPass 1200 0.7 x\nsweep on"));
    QCOMPARE(classesOf(0), QStringList{QStringLiteral("< a coin >=comment italic")});
    QCOMPARE(classesOf(1), (QStringList{QStringLiteral("Frequency=keyword"), QStringLiteral("440=number")}));
    QCOMPARE(classesOf(2), QStringList{QStringLiteral("Style=keyword")});
    QCOMPARE(classesOf(3), QStringList());  // no keyword, nothing coloured
    QCOMPARE(classesOf(4), (QStringList{QStringLiteral("LowPass=keyword"), QStringLiteral("1200=number"),
                                        QStringLiteral("0.7=number")}));
    QCOMPARE(classesOf(5), QStringList{QStringLiteral("sweep=keyword")});
  }

  // Each colour reads on the editor as drawn, under the program's own look and a dark
  // desktop palette alike, and differs from the rest of the text and the others.
  void theColoursReadUnderEitherPalette_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("own look") << false;
    QTest::newRow("dark palette") << true;
  }
  void theColoursReadUnderEitherPalette() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    if (dark) {
      QPalette p = before;
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
        p.setColor(group, QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        p.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xee));
        p.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
      }
      QApplication::setPalette(p);
    }
    editor()->setPlainText(QStringLiteral("< coin >\nFrequency 440"));
    const QImage shown = editor()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QApplication::setPalette(before);
    const QColor background = shown.pixelColor(shown.width() - 2, shown.height() - 2);
    QCOMPARE(background.name(), wobble::kFieldColour.name());
    QList<QColor> colours = {wobble::kTextColour};
    for (auto c : {RecipeHighlighter::TextClass::Keyword, RecipeHighlighter::TextClass::Number,
                   RecipeHighlighter::TextClass::Comment}) {
      const QColor colour = RecipeHighlighter::formatOf(c).foreground().color();
      QVERIFY2(contrast(colour, background) >= 4.5, qPrintable(colour.name()));
      colours << colour;
      // Drawn: the glyphs' cores hold the colour itself.
      bool found = false;
      for (int y = 0; y < shown.height() && !found; ++y) {
        for (int x = 0; x < shown.width() && !found; ++x) found = shown.pixelColor(x, y) == colour;
      }
      QVERIFY2(found, qPrintable(colour.name()));
    }
    QCOMPARE(QSet<QRgb>({colours[0].rgb(), colours[1].rgb(), colours[2].rgb(), colours[3].rgb()}).size(), 4);
  }

  // A line that gave a warning is underlined and hints its warning, until it is edited or
  // the next run finds it good; the message box is shown as before.
  void aWarnedLineIsMarkedWithItsWarning() {
    // At 44100/s a cutoff goes up to 22049 Hz, at 48000/s up to 23999 Hz.
    typeRecipe(QStringLiteral("Frequency 440\nLowPass 30000\nBuildWaveform\nAdd\nLowPass 23000\nLowPass 30000"),
               QString());
    click(widget<wobble::ImageButton>(w(), "buildRecipeButton"));
    const QString warning = QStringLiteral("message Warning!|Unrecognized lowpass parameter\r\n\"%1\"");
    QCOMPARE(session_->dialogs.shown, (QStringList{warning.arg(30000), warning.arg(23000), warning.arg(30000)}));
    QCOMPARE(classesOf(0), (QStringList{QStringLiteral("Frequency=keyword"), QStringLiteral("440=number")}));
    QCOMPARE(classesOf(1), (QStringList{QStringLiteral("LowPass=keyword warned"), QStringLiteral(" =plain warned"),
                                        QStringLiteral("30000=number warned")}));
    for (int line : {4, 5}) QVERIFY(classesOf(line).join(' ').contains(QStringLiteral("warned")));
    // Over the number, the warning; over the keyword, what it takes too.
    const int line2 = static_cast<int>(recipe().indexOf(QStringLiteral("LowPass")));
    QCOMPARE(tooltipAt(pointAt(line2 + 10)), QStringLiteral("Warning: Unrecognized lowpass parameter\n\"30000\""));
    const QString overKeyword = tooltipAt(pointAt(line2 + 2));
    QVERIFY2(overKeyword.startsWith(QStringLiteral("LowPass\nCutoff [Hz]: 20 to 22049, a semitone a step")),
             qPrintable(overKeyword));
    QVERIFY(overKeyword.endsWith(QStringLiteral("\n\nWarning: Unrecognized lowpass parameter\n\"30000\"")));
    // Over a number of a good line, no hint.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(tooltipAt(pointAt(11)), QString());

    // Turned into the range, the line is good: the run that follows takes its mark away and
    // marks the lines still wrong.
    moveCursorAfter(QStringLiteral("30000"));
    editor()->setFocus();
    altKey(Qt::Key_Down);
    QCOMPARE(recipe().section(u'\n', 1, 1), QStringLiteral("LowPass 22049"));
    QCOMPARE(classesOf(1), (QStringList{QStringLiteral("LowPass=keyword"), QStringLiteral("22049=number")}));
    for (int line : {4, 5}) QVERIFY(classesOf(line).join(' ').contains(QStringLiteral("warned")));
    // Edited by hand, the last line's mark goes with the text it was about.
    QTextCursor end = editor()->textCursor();
    end.movePosition(QTextCursor::End);
    editor()->setTextCursor(end);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QVERIFY(!classesOf(5).join(' ').contains(QStringLiteral("warned")));
    // At 48000/s the fifth line is good as it stands: the next run takes its mark away.
    for (int id = 0; id <= wobble::kLastFormatCommand; ++id) {
      if (wobble::formatAfterCommand(wb().format, id)->sampleRate == 48000) w().runCommand(id);
    }
    QCOMPARE(wb().format.sampleRate, 48000);
    click(widget<wobble::ImageButton>(w(), "buildRecipeButton"));
    QCOMPARE(classesOf(4), (QStringList{QStringLiteral("LowPass=keyword"), QStringLiteral("23000=number")}));
  }
};

QTEST_MAIN(RecipeEditorTest)
#include "recipe_editor_test.moc"
