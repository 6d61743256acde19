// The Shape window in the real main window: opened by Options > Shape... and its key, its
// sliders and typed fields as undo steps that capture their recipe lines, typed text that
// is no value, Flat, the keys inside the window, and the picture drawn from the settings.
// Values, lines and pixel rows are worked out by hand from the slider, recipe and envelope
// rules.

#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <map>

#include "app/window_session.h"
#include "ui/canvas_slider.h"
#include "ui/shape_picture.h"
#include "workbench/shape_settings.h"

using namespace wobble;
using namespace wobble::test;

namespace {

// Where the picture draws, in rows of its drawing area: level 1 on row 18 and level 0 on
// row 127; the tone's own pitch on the middle row, 72.5, and the ends of the pitch scale
// 48.5 rows above and below it.
constexpr int kPlotTop = 18;
constexpr int kPlotBottom = 127;
const QString kLevelColour = QStringLiteral("#17f40b");
const QString kPitchColour = QStringLiteral("#ffff00");

// The topmost row of column x below the legend drawn in `colour`, or -1.
int topmostRow(const QImage& image, int x, const QString& colour) {
  for (int y = kPlotTop - 1; y < image.height(); ++y) {
    if (colourAt(image, x, y) == colour) return y;
  }
  return -1;
}

using Entries = QList<QPair<QString, QString>>;

}  // namespace

Q_DECLARE_METATYPE(Entries)

class ShapeWindowTest : public WindowTestBase {
  Q_OBJECT

 private:
  QWidget* shape() { return w().shapeWindow(); }
  QString fieldText(const char* name) { return widget<QLineEdit>(w(), name)->text(); }
  std::vector<std::uint8_t> singleBytes() {
    return {wb().singleBuffer.samples(), wb().singleBuffer.samples() + wb().singleBuffer.dataSize()};
  }

  // A tool window counts as active while its owner is (QWidget::isActiveWindow), so the
  // wait is for the window that takes the keys.
  bool openActive() {
    w().runCommand(MainWindow::kShape);
    return QTest::qWaitFor([this] { return QApplication::activeWindow() == shape(); });
  }
  // With a tone built and capture on: a rerun is then an undo step, and lines are captured.
  void buildThenCapture() {
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    captureOn();
  }
  // A rerun that leaves the tone as it was is no step, so a setting that does nothing to a
  // flat sine (duty, vibrato rate, step time, decay at full sustain) is tried on a square
  // with vibrato 50 cents, a step of 2 semitones and sustain at 50.
  void buildShapedSquareThenCapture() {
    widget<QComboBox>(w(), "styleCombo")->setCurrentIndex(3);  // square
    QVERIFY(openActive());
    enter("vibratoDepthField", "50");
    widget<CanvasSlider>(w(), "pitchStepSlider")->setValueAsUser(27);  // -24 is value 1
    widget<CanvasSlider>(w(), "sustainSlider")->setValueAsUser(51);
    QCOMPARE(wb().panel.pitchStepSemitones, 2);
    QCOMPARE(wb().panel.sustainPercent, 50);
    buildThenCapture();
  }
  void enter(const char* field, const QString& text) {
    auto* edit = widget<QLineEdit>(w(), field);
    typeInto(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

 private slots:
  void opensFromTheMenuAndItsKey() {
    QVERIFY(!shape()->isVisible());
    QAction* item = w().commandAction(MainWindow::kShape);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // No other key of the window is Ctrl+H, nor any key twice.
    std::map<QString, int> keys;
    for (const QAction* action : w().findChildren<QAction*>()) {
      for (const QKeySequence& key : action->shortcuts()) ++keys[key.toString()];
    }
    for (const QShortcut* shortcut : w().findChildren<QShortcut*>()) ++keys[shortcut->key().toString()];
    for (const auto& [key, count] : keys) QVERIFY2(count == 1, qPrintable(key));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(shape()->isVisible());
    QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == shape(); }));
    QCOMPARE(shape()->windowType(), Qt::Tool);
    QCOMPARE(shape()->parentWidget(), static_cast<QWidget*>(&w()));
    QCOMPARE(shape()->windowTitle(), QStringLiteral("Wobbletone Shape"));
    // Esc closes it; the menu item opens it again where it was.
    const QPoint place = shape()->pos();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!shape()->isVisible());
    item->trigger();
    QVERIFY(shape()->isVisible());
    QCOMPARE(shape()->pos(), place);
    QCOMPARE(w().undoHistory().stepCount(), std::size_t{0});
    // Esc is the Shape window's own: in the main window it leaves the Shape window open.
    w().activateWindow();
    QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == &w(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(shape()->isVisible());
    // Asked for again while open behind the main window, it comes to the front.
    item->trigger();
    QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == shape(); }));
  }

  void sliderIsOneStepAndOneLine_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("dragTo");  // drawing-area x of a drag from x 0, or -1 for a key
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("line");  // empty: nothing changed, no step
    QTest::addColumn<bool>("onShapedSquare");
    // Sustain: 125 pixels for 101 values, trunc(62 / 1.2376) + 1 = 51, which is 50 %.
    QTest::newRow("sustain dragged") << "sustain" << 62 << 0 << "50"
                                     << "Sustain 50" << false;
    // Duty: 145 pixels for 99 values, trunc(100 / 1.4646) + 1 = 69.
    QTest::newRow("duty dragged") << "duty" << 100 << 0 << "69"
                                  << "Duty 69" << true;
    QTest::newRow("pitch step, one key up") << "pitchStep" << -1 << int(Qt::Key_Right) << "1"
                                            << "PitchStep 1 0.1" << false;
    QTest::newRow("duty, Page Down") << "duty" << -1 << int(Qt::Key_PageDown) << "40"
                                     << "Duty 40" << true;
    QTest::newRow("pitch step, Home") << "pitchStep" << -1 << int(Qt::Key_Home) << "-24"
                                      << "PitchStep -24 0.1" << false;
    QTest::newRow("sustain, End at the top already") << "sustain" << -1 << int(Qt::Key_End) << "100"
                                                     << "" << false;
  }
  void sliderIsOneStepAndOneLine() {
    QFETCH(QString, slider);
    QFETCH(int, dragTo);
    QFETCH(int, key);
    QFETCH(QString, label);
    QFETCH(QString, line);
    QFETCH(bool, onShapedSquare);
    if (onShapedSquare) {
      buildShapedSquareThenCapture();
    } else {
      buildThenCapture();
    }
    QVERIFY(openActive());
    auto* control = widget<CanvasSlider>(w(), (slider + "Slider").toLatin1().constData());
    auto* valueLabel = widget<QLabel>(w(), (slider + "ValueLabel").toLatin1().constData());
    const std::vector<std::uint8_t> flat = singleBytes();
    const std::size_t steps = w().undoHistory().stepCount();
    if (dragTo >= 0) {
      QTest::mousePress(control, Qt::LeftButton, {}, sliderPoint(0));
      QTest::mouseMove(control, sliderPoint(dragTo / 2));
      QTest::mouseMove(control, sliderPoint(dragTo));
      // Moving shows the value and reruns nothing yet.
      QCOMPARE(valueLabel->text(), label);
      QCOMPARE(recipe(), QString());
      QTest::mouseRelease(control, Qt::LeftButton, {}, sliderPoint(dragTo));
    } else {
      QTest::keyClick(control, static_cast<Qt::Key>(key));
    }
    QCOMPARE(valueLabel->text(), label);
    QCOMPARE(recipe(), line);
    if (line.isEmpty()) {
      QCOMPARE(w().undoHistory().stepCount(), steps);
      return;
    }
    QCOMPARE(w().undoHistory().stepCount(), steps + 1);
    QCOMPARE(w().undoHistory().undoName(), std::string("Build Waveform"));
    // As with the main window's sliders, the step is the rebuilt tone and its line: undo
    // takes both back and leaves the slider where the user put it.
    w().undo();
    QVERIFY(singleBytes() == flat);
    QCOMPARE(recipe(), QString());
    QCOMPARE(valueLabel->text(), label);
  }

  void typedValue_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("leaveByTab");
    QTest::addColumn<QString>("line");   // empty: no step and no line
    QTest::addColumn<QString>("shown");  // what the field shows afterwards
    QTest::addColumn<bool>("onShapedSquare");
    QTest::newRow("attack, Enter") << "attack"
                                   << "0.05" << false << "Attack 0.05"
                                   << "0.05" << false;
    QTest::newRow("attack, Tab") << "attack"
                                 << "0.05" << true << "Attack 0.05"
                                 << "0.05" << false;
    QTest::newRow("decay between blanks") << "decay"
                                          << " 0.2 " << false << "Decay 0.2"
                                          << "0.2" << true;
    QTest::newRow("release at its top") << "release"
                                        << "10" << false << "Release 10"
                                        << "10" << false;
    QTest::newRow("vibrato rate") << "vibratoRate"
                                  << "6.5" << true << "Vibrato 50 6.5"
                                  << "6.5" << true;
    // 12.5 ms is held to whole milliseconds, halves to even: 12.
    QTest::newRow("step time, a half") << "stepTime"
                                       << "0.0125" << false << "PitchStep 2 0.012"
                                       << "0.012" << true;
    QTest::newRow("letters") << "attack"
                             << "abc" << false << ""
                             << "0" << false;
    QTest::newRow("above 10 s") << "attack"
                                << "11" << false << ""
                                << "0" << false;
    QTest::newRow("below 0") << "attack"
                             << "-1" << true << ""
                             << "0" << false;
    QTest::newRow("with a unit") << "release"
                                 << "0.1s" << false << ""
                                 << "0" << false;
    QTest::newRow("emptied") << "decay"
                             << "" << true << ""
                             << "0" << false;
    QTest::newRow("depth above 1200 cents") << "vibratoDepth"
                                            << "1201" << false << ""
                                            << "0" << false;
    QTest::newRow("rate 0") << "vibratoRate"
                            << "0" << false << ""
                            << "6" << false;
    QTest::newRow("the value it has") << "stepTime"
                                      << "0.100" << false << ""
                                      << "0.1" << false;
  }
  void typedValue() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, leaveByTab);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QFETCH(bool, onShapedSquare);
    if (onShapedSquare) {
      buildShapedSquareThenCapture();
    } else {
      buildThenCapture();
    }
    QVERIFY(openActive());
    auto* edit = widget<QLineEdit>(w(), (field + "Field").toLatin1().constData());
    const QString before = edit->text();
    const std::vector<std::uint8_t> single = singleBytes();
    const PanelState panel = wb().panel;
    const std::size_t steps = w().undoHistory().stepCount();
    typeInto(edit, text);
    QTest::keyClick(edit, leaveByTab ? Qt::Key_Tab : Qt::Key_Return);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(recipe(), line);
    if (line.isEmpty()) {
      QCOMPARE(w().undoHistory().stepCount(), steps);
      QVERIFY(wb().panel == panel);
      QVERIFY(singleBytes() == single);
      return;
    }
    QCOMPARE(w().undoHistory().stepCount(), steps + 1);
    // The value and the rebuilt tone are one step: undo gives back both.
    w().undo();
    QCOMPARE(edit->text(), before);
    QVERIFY(wb().panel == panel);
    QVERIFY(singleBytes() == single);
  }

  // The tone is rebuilt with the shape: a coin's decay to silence leaves its last half
  // silent, where the flat tone sounds.
  void committedShapeIsHeard() {
    buildThenCapture();
    QVERIFY(openActive());
    enter("attackField", "0.01");
    enter("decayField", "0.2");
    widget<CanvasSlider>(w(), "sustainSlider")->setValueAsUser(1);
    QCOMPARE(recipe(), QStringLiteral("Attack 0.01\nDecay 0.2\nSustain 0"));
    // 16-bit mono at 44100/s: the first 0.1 s sounds, and after 0.21 s (frame 9261) every
    // sample is 0.
    QCOMPARE(wb().singleBuffer.dataSize(), 88200u);
    const auto* bytes = wb().singleBuffer.samples();
    auto silentFrom = [&](std::uint32_t first, std::uint32_t end) {
      for (std::uint32_t frame = first; frame < end; ++frame) {
        if (bytes[2 * frame] != 0 || bytes[2 * frame + 1] != 0) return false;
      }
      return true;
    };
    QVERIFY(!silentFrom(0, 4410));
    QVERIFY(silentFrom(9262, 44100));
  }

  void flatIsOneStepWithALinePerChangedKeyword() {
    buildThenCapture();
    QVERIFY(openActive());
    enter("attackField", "0.05");
    enter("vibratoDepthField", "30");
    widget<CanvasSlider>(w(), "dutySlider")->setValueAsUser(25);
    const QString set = QStringLiteral("Attack 0.05\nVibrato 30 6\nDuty 25");
    QCOMPARE(recipe(), set);
    const std::size_t steps = w().undoHistory().stepCount();

    click(widget<ImageButton>(w(), "flatButton"));
    QCOMPARE(recipe(), set + QStringLiteral("\nAttack 0\nVibrato 0 6\nDuty 50"));
    QCOMPARE(w().undoHistory().stepCount(), steps + 1);
    QCOMPARE(w().undoHistory().undoName(), std::string("Flat"));
    for (const ShapeKeyword& keyword : kShapeKeywords) QVERIFY(shapeKeywordIsFlat(keyword, wb().panel));
    QCOMPARE(fieldText("attackField"), QStringLiteral("0"));
    QCOMPARE(fieldText("vibratoDepthField"), QStringLiteral("0"));
    QCOMPARE(widget<QLabel>(w(), "dutyValueLabel")->text(), QStringLiteral("50"));

    // Flat again changes nothing: no step, no line.
    click(widget<ImageButton>(w(), "flatButton"));
    QCOMPARE(w().undoHistory().stepCount(), steps + 1);
    QCOMPARE(recipe(), set + QStringLiteral("\nAttack 0\nVibrato 0 6\nDuty 50"));

    w().undo();
    QCOMPARE(recipe(), set);
    QCOMPARE(fieldText("attackField"), QStringLiteral("0.05"));
    QCOMPARE(fieldText("vibratoDepthField"), QStringLiteral("30"));
    QCOMPARE(widget<QLabel>(w(), "dutyValueLabel")->text(), QStringLiteral("25"));
  }

  // Typing in a field is kept while another control of the window works; the typed value
  // is read when the field is left.
  void typingSurvivesAnotherControl() {
    buildThenCapture();
    QVERIFY(openActive());
    auto* attack = widget<QLineEdit>(w(), "attackField");
    typeInto(attack, QStringLiteral("0.3"));
    // A slider click does not take the keyboard from the field.
    widget<CanvasSlider>(w(), "dutySlider")->setValueAsUser(30);
    QCOMPARE(attack->text(), QStringLiteral("0.3"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(attack));
    QTest::keyClick(attack, Qt::Key_Return);
    QCOMPARE(recipe(), QStringLiteral("Duty 30\nAttack 0.3"));
  }

  void keysInTheWindow() {
    buildThenCapture();
    QVERIFY(openActive());
    widget<QLineEdit>(w(), "attackField")->setFocus(Qt::TabFocusReason);
    const std::size_t steps = w().undoHistory().stepCount();
    // Tab goes down the envelope's column, then the pitch's, then duty and Flat, and round.
    QStringList order;
    for (int i = 0; i < 11; ++i) {
      order << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"attackField", "decayField", "releaseField", "sustainSlider", "vibratoDepthField",
                                 "vibratoRateField", "stepTimeField", "pitchStepSlider", "dutySlider", "flatButton",
                                 "attackField"}));
    QCOMPARE(w().undoHistory().stepCount(), steps);  // passing through changed nothing

    // Ctrl+Z in a field takes back its typing first, then the last step.
    auto* attack = widget<QLineEdit>(w(), "attackField");
    enter("attackField", "0.05");
    QCOMPARE(wb().panel.attackMs, 50);
    QTest::keyClick(attack, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(wb().panel.attackMs, 0);
    QCOMPARE(attack->text(), QStringLiteral("0"));
    QTest::keyClick(attack, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(wb().panel.attackMs, 50);

    QTest::keyClick(attack, Qt::Key_Escape);
    QVERIFY(!shape()->isVisible());
  }

  // The picture is drawn again whenever the shape or the tone's length changes, and only
  // from them: back at the first settings it is the first picture again.
  void pictureFollowsTheSettings() {
    QVERIFY(openActive());
    auto* picture = widget<ShapePicture>(w(), "shapePicture");
    const QImage first = picture->grab().toImage();
    enter("attackField", "0.5");
    const QImage attacked = picture->grab().toImage();
    QVERIFY(attacked != first);
    widget<CanvasSlider>(w(), "durationSlider")->setValueAsUser(20);
    const QImage longer = picture->grab().toImage();
    QVERIFY(longer != attacked);
    click(widget<ImageButton>(w(), "flatButton"));
    widget<CanvasSlider>(w(), "durationSlider")->setValueAsUser(10);
    QVERIFY(picture->grab().toImage() == first);
  }

  void pictureDrawsLevelAndPitch_data() {
    QTest::addColumn<Entries>("typed");      // field, text; a 1.0 s tone
    QTest::addColumn<int>("sustainSlider");  // 0: left as it is
    QTest::addColumn<int>("pitchStepSlider");
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("level");      // at x's time, x / 375 s
    QTest::addColumn<double>("semitones");  // likewise
    QTest::addColumn<int>("pitchRange");    // semitones at the ends of the scale
    QTest::newRow("flat") << Entries{} << 0 << 0 << 100 << 1.0 << 0.0 << 1;
    // Attack 0.5 s: at 0.1253 s a quarter of the way up.
    QTest::newRow("attack") << Entries{{"attackField", "0.5"}} << 0 << 0 << 47 << 0.2507 << 0.0 << 1;
    // Attack and release of 1 s each in a 1 s tone shrink to 0.5 s each: at 0.3013 s the
    // level is 0.6027, at 0.8 s 0.4 on the way down.
    QTest::newRow("shrunk, rising") << Entries{{"attackField", "1"}, {"releaseField", "1"}} << 0 << 0 << 113 << 0.6027
                                    << 0.0 << 1;
    QTest::newRow("shrunk, falling") << Entries{{"attackField", "1"}, {"releaseField", "1"}} << 0 << 0 << 300 << 0.4
                                     << 0.0 << 1;
    // The coin: 0.01 s up, 0.2 s down to 0, five semitones up from 0.1 s (slider 30).
    const Entries coin{{"attackField", "0.01"}, {"decayField", "0.2"}, {"stepTimeField", "0.1"}};
    QTest::newRow("coin before the step") << coin << 1 << 30 << 30 << 0.65 << 0.0 << 5;
    QTest::newRow("coin after the step") << coin << 1 << 30 << 60 << 0.25 << 5.0 << 5;
    // A vibrato of 100 cents at 1 Hz: one semitone up at 0.25 s and down at 0.75 s.
    const Entries vibrato{{"vibratoDepthField", "100"}, {"vibratoRateField", "1"}};
    QTest::newRow("vibrato up") << vibrato << 0 << 0 << 94 << 1.0 << 1.0 << 1;
    QTest::newRow("vibrato down") << vibrato << 0 << 0 << 281 << 1.0 << -1.0 << 1;
  }
  void pictureDrawsLevelAndPitch() {
    QFETCH(Entries, typed);
    QFETCH(int, sustainSlider);
    QFETCH(int, pitchStepSlider);
    QFETCH(int, x);
    QFETCH(double, level);
    QFETCH(double, semitones);
    QFETCH(int, pitchRange);
    QVERIFY(openActive());
    for (const auto& [field, text] : typed) enter(field.toLatin1().constData(), text);
    if (sustainSlider != 0) widget<CanvasSlider>(w(), "sustainSlider")->setValueAsUser(sustainSlider);
    if (pitchStepSlider != 0) widget<CanvasSlider>(w(), "pitchStepSlider")->setValueAsUser(pitchStepSlider);
    const auto* picture = widget<ShapePicture>(w(), "shapePicture");
    QCOMPARE(picture->pitchRangeSemitones(), static_cast<float>(pitchRange));
    const double levelRow = kPlotBottom - level * (kPlotBottom - kPlotTop);
    const double pitchRow = 72.5 - semitones * 48.5 / pitchRange;
    const int levelFound = topmostRow(picture->image(), x, kLevelColour);
    const int pitchFound = topmostRow(picture->image(), x, kPitchColour);
    // Within the rounding of a line to whole pixels and a neighbouring sample's slope.
    QVERIFY2(std::abs(levelFound - levelRow) <= 2, qPrintable(QStringLiteral("level on row %1").arg(levelFound)));
    QVERIFY2(std::abs(pitchFound - pitchRow) <= 2, qPrintable(QStringLiteral("pitch on row %1").arg(pitchFound)));
  }
};

QTEST_MAIN(ShapeWindowTest)
#include "shape_window_test.moc"
