// The overview strips beside the views and the enlarged window, in the real main window: the
// extremes a strip takes from a small buffer of known samples, the view moved by a click, a
// drag and the keys on the strip in step with the view-start bar, what assistive technology
// hears of a strip, and the room an enlarged window gives the views and the recipe editor.

#include <QAccessible>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ui/overview_strip.h"
#include "window_session.h"

using wobble::AudioBuffer;
using wobble::BufferId;
using wobble::CanvasSlider;
using wobble::ColumnExtremes;
using wobble::ImageButton;
using wobble::OverviewStrip;
using wobble::ViewStartBar;
using wobble::WaveformView;
using wobble::test::click;
using wobble::test::colourAt;
using wobble::test::widget;

namespace {

// One column of a strip's extremes as the table expects them.
struct Column {
  int column;
  int low;
  int high;
};

}  // namespace

Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<Column>)

class OverviewWindowTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:
  OverviewStrip* strip(const char* name) { return widget<OverviewStrip>(w(), name); }
  ViewStartBar* bar(const char* name) { return widget<ViewStartBar>(w(), name); }

  // Writes `samples` (signed levels, interleaved) into the Composite in the window's format
  // and has the window draw it, as an action that changed the Composite does.
  void putComposite(const std::vector<int>& samples) {
    AudioBuffer& b = wb().compositeBuffer;
    const int bytes = b.bytesPerSample();
    b.setDataSize(static_cast<std::uint32_t>(samples.size()) * static_cast<std::uint32_t>(bytes));
    std::uint8_t* p = b.samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (bytes == 1) {
        p[i] = static_cast<std::uint8_t>(samples[i] + 128);
      } else {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(samples[i]));
        p[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        p[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
      }
    }
    wb().compositeHasData = true;
    w().drawBufferView(BufferId::Composite);
  }

  // Ten seconds of the Single tone: room for the view to move.
  void buildTenSeconds() {
    widget<CanvasSlider>(w(), "durationSlider")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    QVERIFY(bar("singleScrollBar")->maximum() > 100);
  }

  // The strip, the bar, its label and the view agree on where the view starts.
  void expectAgreement() {
    ViewStartBar* b = bar("singleScrollBar");
    OverviewStrip* s = strip("singleOverview");
    // The view's start is worked out in 32-bit floats, the bar's step in doubles.
    QVERIFY2(std::abs(s->startSeconds() - b->seconds(b->value())) <= 1e-6 * std::max(1.0, s->startSeconds()),
             qPrintable(QStringLiteral("strip %1 s, bar %2 s").arg(s->startSeconds()).arg(b->seconds(b->value()))));
    QCOMPARE(widget<QLabel>(w(), "singleViewStartLabel")->text(),
             QString::number(s->startSeconds(), 'f', 10).left(8) + QStringLiteral(" Sec"));
  }

  // The time at the middle of the strip's drawing-area column `column`.
  double timeAtColumn(OverviewStrip* s, int column) {
    return (column + 0.5) * s->lengthSeconds() / s->drawingArea().width();
  }

  // Every control of the window by object name, with its place in the window.
  std::map<QString, QRect> placesOfControls() {
    std::map<QString, QRect> places;
    for (QWidget* control : w().centralWidget()->findChildren<QWidget*>()) {
      // Qt's own parts of a control (a scroll area's bars) follow the control.
      if (control->objectName().isEmpty() || control->objectName().startsWith(QStringLiteral("qt_"))) continue;
      places[control->objectName()] = QRect(control->mapTo(&w(), QPoint(0, 0)), control->size());
    }
    return places;
  }

  void resizeWindow(QSize size) {
    w().resize(size);
    QTRY_COMPARE(w().size(), size);
    QApplication::processEvents();
  }

 private slots:

  // ---- what a strip shows ----

  void extremesOfAKnownBuffer_data() {
    QTest::addColumn<QList<int>>("formatCommands");
    QTest::addColumn<std::vector<int>>("samples");
    QTest::addColumn<std::vector<Column>>("columns");
    // The strip's drawing area is 263 columns wide: 526 frames give two frames a column.
    std::vector<int> mono16(526, 0);
    mono16[10] = 30000;  // column 5
    mono16[11] = -20000;
    mono16[525] = -32768;  // column 262
    QTest::newRow("16-bit mono, two frames a column")
        << QList<int>{} << mono16 << std::vector<Column>{{4, 0, 0}, {5, -20000, 30000}, {6, 0, 0}, {262, -32768, 0}};
    // Stereo: the right channel counts as much as the left.
    std::vector<int> stereo16(2 * 526, 0);
    stereo16[2 * 10 + 1] = 1234;   // frame 10, right
    stereo16[2 * 11] = -5;         // frame 11, left
    stereo16[2 * 300 + 1] = -777;  // frame 300, right: column 150
    QTest::newRow("16-bit stereo, both channels")
        << QList<int>{1} << stereo16 << std::vector<Column>{{5, -5, 1234}, {150, -777, 0}, {151, 0, 0}};
    // 8-bit samples count from 128.
    std::vector<int> mono8(526, 0);
    mono8[10] = 127;
    mono8[11] = -128;
    QTest::newRow("8-bit mono") << QList<int>{2} << mono8 << std::vector<Column>{{5, -128, 127}, {6, 0, 0}, {0, 0, 0}};
    // Fewer frames than columns: column c shows frame c * 3 / 263 (rounded down) alone.
    QTest::newRow("3 frames over 263 columns")
        << QList<int>{} << std::vector<int>{100, -200, 300}
        << std::vector<Column>{{0, 100, 100},     {87, 100, 100},  {88, -200, -200},
                               {175, -200, -200}, {176, 300, 300}, {262, 300, 300}};
  }
  void extremesOfAKnownBuffer() {
    QFETCH(QList<int>, formatCommands);
    QFETCH(std::vector<int>, samples);
    QFETCH(std::vector<Column>, columns);
    for (int command : formatCommands) w().runCommand(command);
    putComposite(samples);
    OverviewStrip* s = strip("compositeOverview");
    QCOMPARE(static_cast<int>(s->extremes().size()), 263);
    for (const Column& c : columns) {
      const ColumnExtremes e = s->extremes()[static_cast<std::size_t>(c.column)];
      QVERIFY2(e == (ColumnExtremes{c.low, c.high}), qPrintable(QStringLiteral("column %1: %2..%3, not %4..%5")
                                                                    .arg(c.column)
                                                                    .arg(e.low)
                                                                    .arg(e.high)
                                                                    .arg(c.low)
                                                                    .arg(c.high)));
    }
  }

  void fullScaleColumnIsDrawnTopToBottom() {
    // 8-bit: column 5 from -128 to 127 fills its column; column 6, silent, lights the middle
    // row alone.
    w().runCommand(2);
    std::vector<int> samples(526, 0);
    samples[10] = 127;
    samples[11] = -128;
    putComposite(samples);
    OverviewStrip* s = strip("compositeOverview");
    const QImage shown = s->grab().toImage();
    const QRect area = s->drawingArea();
    const QString level = QStringLiteral("#17f40b");
    for (int y = area.top(); y <= area.bottom(); ++y) QCOMPARE(colourAt(shown, area.left() + 5, y), level);
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) lit += colourAt(shown, area.left() + 6, y) == level ? 1 : 0;
    QCOMPARE(lit, 1);
  }

  // ---- moving the view from a strip ----

  void clickOnStripCentresTheView() {
    buildTenSeconds();
    OverviewStrip* s = strip("singleOverview");
    ViewStartBar* b = bar("singleScrollBar");
    captureOn();
    const QString recipeBefore = recipe();
    const std::size_t stepsBefore = w().undoHistory().stepCount();
    const QImage before = widget<WaveformView>(w(), "singleView")->image();
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->drawingArea().left() + 131, 5));
    QVERIFY(b->value() > 0);
    // As a move of the bar: nothing captured, no step to undo.
    QCOMPARE(recipe(), recipeBefore);
    QCOMPARE(w().undoHistory().stepCount(), stepsBefore);
    expectAgreement();
    // The time clicked is the middle of the part shown, to within half a step of the bar.
    const double clicked = timeAtColumn(s, 131);
    const double middle = s->startSeconds() + s->spanSeconds() / 2.0;
    QVERIFY2(std::abs(middle - clicked) <= b->secondsPerStep() / 2 + 1e-6,
             qPrintable(QStringLiteral("middle %1 s, clicked %2 s").arg(middle).arg(clicked)));
    // The view is what the bar moved there by itself draws.
    const QImage moved = widget<WaveformView>(w(), "singleView")->image();
    QVERIFY(moved != before);
    const int position = b->value();
    b->setValue(0);
    b->setValue(position);
    QCOMPARE(widget<WaveformView>(w(), "singleView")->image(), moved);
    // A click moves the view; it does not take the keyboard from the field being edited.
    QVERIFY(!s->hasFocus());
  }

  void dragOnStripFollowsThePointer() {
    buildTenSeconds();
    OverviewStrip* s = strip("singleOverview");
    ViewStartBar* b = bar("singleScrollBar");
    const int left = s->drawingArea().left();
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(left + 40, 5));
    const int pressed = b->value();
    expectAgreement();
    // QTest::mouseMove sends no button state: the move is sent as a drag is.
    QMouseEvent drag(QEvent::MouseMove, QPointF(left + 200, 5), s->mapToGlobal(QPointF(left + 200, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &drag);
    QVERIFY(b->value() > pressed);
    expectAgreement();
    const double middle = s->startSeconds() + s->spanSeconds() / 2.0;
    QVERIFY(std::abs(middle - timeAtColumn(s, 200)) <= b->secondsPerStep() / 2 + 1e-6);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(left + 200, 5));
    // Without the button held the pointer moves nothing.
    const int released = b->value();
    QMouseEvent hover(QEvent::MouseMove, QPointF(left + 10, 5), s->mapToGlobal(QPointF(left + 10, 5)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(s, &hover);
    QCOMPARE(b->value(), released);
  }

  void keysOnStripMoveTheBar() {
    buildTenSeconds();
    OverviewStrip* s = strip("singleOverview");
    ViewStartBar* b = bar("singleScrollBar");
    // Tab reaches the strip right after its bar.
    b->setFocus(Qt::TabFocusReason);
    QTest::keyClick(b, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s));
    struct Step {
      Qt::Key key;
      int expected;
    };
    const int page = b->pageStep();
    const int last = b->maximum();
    for (const Step& step :
         {Step{Qt::Key_Right, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_Left, 1}, Step{Qt::Key_PageDown, 1 + page},
          Step{Qt::Key_PageUp, 1}, Step{Qt::Key_Up, 0}, Step{Qt::Key_End, last}, Step{Qt::Key_Home, 0}}) {
      QTest::keyClick(s, step.key);
      QCOMPARE(b->value(), step.expected);
      expectAgreement();
    }
  }

  // ---- what assistive technology hears ----

  void stripIsNamedAndSaysThePartShown() {
    OverviewStrip* single = strip("singleOverview");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(single);
    QVERIFY(face != nullptr);
    QCOMPARE(face->role(), QAccessible::Slider);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Single overview"));
    QCOMPARE(QAccessible::queryAccessibleInterface(strip("compositeOverview"))->text(QAccessible::Name),
             QStringLiteral("Composite overview"));
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("empty"));

    // One second at span 6: 379 frames at 44100/s, 8.594 ms, shown with four decimals.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("0.0000 to 0.0086 of 1.0000 seconds"));
    QAccessibleTextInterface* text = face->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(0, text->characterCount()), face->text(QAccessible::Value));

    // The keys move the view, and the strip says so (that the move is told to a screen
    // reader is tried over the accessibility bus, where Qt sends it).
    single->setFocus(Qt::TabFocusReason);
    QTest::keyClick(single, Qt::Key_Right);
    // A step is half a span: 4.297 ms.
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("0.0043 to 0.0129 of 1.0000 seconds"));

    // Set by assistive technology, the value moves the view to start there.
    QAccessibleValueInterface* value = face->valueInterface();
    QVERIFY(value != nullptr);
    value->setCurrentValue(0.5);
    QVERIFY(std::abs(single->startSeconds() - 0.5) <= bar("singleScrollBar")->secondsPerStep());
    expectAgreement();
  }

  // ---- an enlarged window ----

  void enlargedWindowGivesTheViewsAndEditorTheRoom() {
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "addButton"));
    const std::map<QString, QRect> smallest = placesOfControls();
    const QSize smallestSize = w().size();
    // 400 pixels wider and 300 taller: the editor takes the first 200 of the height and half
    // the rest, so each view is 200 wider and 50 taller, the editor 400 wider and 250 taller.
    resizeWindow(smallestSize + QSize(400, 300));
    const std::map<QString, QRect> large = placesOfControls();
    const auto grown = [&](const char* name) { return large.at(name).size() - smallest.at(name).size(); };
    const auto moved = [&](const char* name) { return large.at(name).topLeft() - smallest.at(name).topLeft(); };
    QCOMPARE(grown("singleView"), QSize(200, 50));
    QCOMPARE(grown("compositeView"), QSize(200, 50));
    QCOMPARE(moved("compositeView"), QPoint(200, 0));
    QCOMPARE(grown("recipeEditor"), QSize(400, 250));
    QCOMPARE(moved("recipeEditor"), QPoint(0, 50));
    QCOMPARE(grown("singleOverview"), QSize(200, 0));
    QCOMPARE(moved("singleOverview"), QPoint(0, 50));
    // Every other control keeps its size; those under a view move down with its bottom.
    for (const auto& [name, place] : smallest) {
      if (name.endsWith(QStringLiteral("View")) || name.endsWith(QStringLiteral("Overview")) ||
          name.endsWith(QStringLiteral("ScrollBar")) || name == QStringLiteral("recipeEditor")) {
        continue;
      }
      QVERIFY2(large.at(name).size() == place.size(), qPrintable(name));
    }
    QCOMPARE(moved("singlePlayButton"), QPoint(0, 50));
    QCOMPARE(moved("compositeSpanLabel"), QPoint(400, 0));
    QCOMPARE(moved("operationsPanel"), QPoint(400, 50));
    QCOMPARE(moved("buildRecipeButton"), QPoint(0, 300));

    // A wider view shows more of its buffer: its span reads 579 / 379 of the smallest one's,
    // and the wave reaches its last column.
    QCOMPARE(widget<QLabel>(w(), "singleSpanLabel")->text(), QStringLiteral("13.12 mS"));
    const QImage& view = widget<WaveformView>(w(), "singleView")->image();
    QCOMPARE(view.width(), 575);
    int drawn = 0;
    for (int y = 0; y < view.height(); ++y) drawn += colourAt(view, 574, y) == QStringLiteral("#17f40b") ? 1 : 0;
    QVERIFY(drawn > 0);

    // Back at the smallest size every control stands where it stood.
    resizeWindow(smallestSize);
    QVERIFY(placesOfControls() == smallest);
    QCOMPARE(widget<QLabel>(w(), "singleSpanLabel")->text(), QStringLiteral("8.594 mS"));
  }

  void twentyLineRecipeFitsInATallerWindow() {
    QStringList lines;
    for (int i = 1; i <= 20; ++i) lines << QStringLiteral("Frequency %1").arg(100 * i);
    auto* editor = widget<QTextEdit>(w(), "recipeEditor");
    editor->setPlainText(lines.join(QLatin1Char('\n')));
    const auto lastLineShown = [editor] {
      QTextCursor end(editor->document());
      end.movePosition(QTextCursor::End);
      editor->verticalScrollBar()->setValue(0);
      return editor->cursorRect(end).bottom() < editor->viewport()->height();
    };
    QVERIFY(!lastLineShown());
    // 725 pixels below the menu bar, 190 more than at the smallest: all of them the editor's.
    resizeWindow(w().size() + QSize(0, 190));
    QVERIFY(lastLineShown());
  }
};

QTEST_MAIN(OverviewWindowTest)
#include "overview_window_test.moc"
