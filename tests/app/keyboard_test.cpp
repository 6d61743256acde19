// The main window with the keyboard alone: the focus at start, the canvas sliders and the
// view-start bars, the menu mnemonics, F10 and the Ctrl shortcuts. Expected labels, lines
// and sizes are worked out by hand from the slider and capture rules.

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "window_session.h"

using wobble::CanvasSlider;
using wobble::ImageButton;
using wobble::MainWindow;
using wobble::test::click;
using wobble::test::colourAt;
using wobble::test::pressEnter;
using wobble::test::widget;

using KeyList = QList<int>;
Q_DECLARE_METATYPE(KeyList)

class KeyboardTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:
  QWidget* focus() { return QApplication::focusWidget(); }
  // The largest sample of the Single buffer (16-bit mono), by magnitude.
  int singlePeak() {
    const auto* bytes = wb().singleBuffer.samples();
    int peak = 0;
    for (std::uint32_t i = 0; i + 1 < wb().singleBuffer.dataSize(); i += 2) {
      const auto sample = static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
      peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
  }
  // Dark pixels (the dotted focus line is black) along row `y` of a grabbed widget.
  static int blackPixelsInRow(QWidget* control, int y) {
    const QImage shown = control->grab().toImage();
    int count = 0;
    for (int x = 0; x < shown.width(); ++x) {
      if (colourAt(shown, x, y) == QStringLiteral("#000000")) ++count;
    }
    return count;
  }

 private slots:

  // ---- start-up ----

  void startUpFocusIsOnBuildWaveformAndShown() {
    auto* build = widget<ImageButton>(w(), "buildWaveformButton");
    QCOMPARE(focus(), static_cast<QWidget*>(build));
    // The button draws its dotted focus line three pixels in from its edge.
    QVERIFY(blackPixelsInRow(build, 3) > 20);
    captureOn();
    build->setFocus(Qt::TabFocusReason);  // the Capture click took it
    // Enter there does nothing: no sound is built, nothing captured, the focus stays.
    pressEnter(w());
    QCOMPARE(wb().singleBuffer.dataSize(), 0u);
    QCOMPARE(recipe(), QString());
    QCOMPARE(focus(), static_cast<QWidget*>(build));
    QVERIFY(session_->sound.calls.empty());
  }

  // ---- the canvas sliders ----

  void sliderKeys_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<KeyList>("keys");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("captured");
    // Duration starts at 10 (1.0 s), amplitude at 21 (20 %). Arrows move one step, Page
    // Up/Down ten, Home/End to 1 and the maximum; a key that changes nothing captures
    // nothing.
    // clang-format off
    QTest::newRow("duration Right") << "durationSlider" << KeyList{Qt::Key_Right} << "1.1" << "Duration 1.1";
    QTest::newRow("duration Up") << "durationSlider" << KeyList{Qt::Key_Up} << "1.1" << "Duration 1.1";
    QTest::newRow("duration Left, Down") << "durationSlider" << KeyList{Qt::Key_Left, Qt::Key_Down} << "0.8"
                                         << "Duration 0.9\nDuration 0.8";
    QTest::newRow("duration PageUp") << "durationSlider" << KeyList{Qt::Key_PageUp} << "2.0" << "Duration 2.0";
    QTest::newRow("duration PageDown stops at 1") << "durationSlider" << KeyList{Qt::Key_PageDown} << "0.1"
                                                  << "Duration 0.1";
    QTest::newRow("duration Home twice") << "durationSlider" << KeyList{Qt::Key_Home, Qt::Key_Home} << "0.1"
                                         << "Duration 0.1";
    QTest::newRow("duration End, Right") << "durationSlider" << KeyList{Qt::Key_End, Qt::Key_Right} << "10.0"
                                         << "Duration 10.0";
    QTest::newRow("amplitude Right") << "amplitudeSlider" << KeyList{Qt::Key_Right} << "21" << "Amplitude 21";
    QTest::newRow("amplitude PageDown, Left") << "amplitudeSlider" << KeyList{Qt::Key_PageDown, Qt::Key_Left} << "9"
                                              << "Amplitude 10\nAmplitude 9";
    QTest::newRow("amplitude Home, Left") << "amplitudeSlider" << KeyList{Qt::Key_Home, Qt::Key_Left} << "0"
                                          << "Amplitude 0";
    QTest::newRow("amplitude End twice") << "amplitudeSlider" << KeyList{Qt::Key_End, Qt::Key_End} << "100"
                                         << "Amplitude 100";
    // clang-format on
  }
  void sliderKeys() {
    QFETCH(QString, slider);
    QFETCH(KeyList, keys);
    QFETCH(QString, label);
    QFETCH(QString, captured);
    const bool duration = slider == QStringLiteral("durationSlider");
    auto* control = widget<CanvasSlider>(w(), duration ? "durationSlider" : "amplitudeSlider");
    auto* valueLabel = widget<QLabel>(w(), duration ? "durationValueLabel" : "amplitudeValueLabel");
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    captureOn();
    // Reached with Tab from the list in front of them, as a keyboard user gets there.
    widget<QComboBox>(w(), "styleCombo")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focus(), Qt::Key_Tab);
    if (!duration) QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(focus(), static_cast<QWidget*>(control));

    for (int key : keys) QTest::keyClick(control, static_cast<Qt::Key>(key));
    QCOMPARE(valueLabel->text(), label);
    QCOMPARE(recipe(), captured);
    // The generator ran again as on a mouse release: the Single buffer has the new length,
    // 44100 frames of 2 bytes per second.
    const double seconds = duration ? label.toDouble() : 1.0;
    QCOMPARE(wb().singleBuffer.dataSize(), static_cast<std::uint32_t>(std::lround(seconds * 88200)));
  }

  void amplitudeKeysRebuildTheTone() {
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    // 20 % of full scale is about 6550.
    QVERIFY(singlePeak() < 7000);
    auto* amplitude = widget<CanvasSlider>(w(), "amplitudeSlider");
    amplitude->setFocus(Qt::TabFocusReason);
    QTest::keyClick(amplitude, Qt::Key_End);
    QVERIFY(singlePeak() > 30000);
  }

  void sliderShowsItsFocus() {
    auto* duration = widget<CanvasSlider>(w(), "durationSlider");
    // The top row of the drawing area (y 2) is background until the slider has the focus.
    QCOMPARE(blackPixelsInRow(duration, 2), 0);
    duration->setFocus(Qt::TabFocusReason);
    QVERIFY(blackPixelsInRow(duration, 2) > 30);
    // The knob is drawn as before under the mark.
    QCOMPARE(colourAt(duration->grab().toImage(), 2 + duration->knobX() + 3, 12), QStringLiteral("#605b50"));
  }

  void aClickDoesNotTakeTheFocusFromAField() {
    // Editing the frequency, a click on a slider or a view-start bar does not end the edit.
    auto* frequency = widget<QLineEdit>(w(), "frequencyField");
    captureOn();
    frequency->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(widget<CanvasSlider>(w(), "amplitudeSlider"), Qt::LeftButton, {}, wobble::test::sliderPoint(0));
    QTest::mouseClick(widget<QScrollBar>(w(), "singleScrollBar"), Qt::LeftButton);
    QCOMPARE(focus(), static_cast<QWidget*>(frequency));
    QCOMPARE(recipe(), QStringLiteral("Amplitude 0"));
  }

  // ---- the view-start bars ----

  void viewStartBarTakesTheKeyboard() {
    // Ten seconds at a 1 ms span leave the view start room to move.
    widget<CanvasSlider>(w(), "durationSlider")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focus(), Qt::Key_End);
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    auto* bar = widget<QScrollBar>(w(), "singleScrollBar");
    auto* label = widget<QLabel>(w(), "singleViewStartLabel");
    QCOMPARE(label->text(), QStringLiteral("0.000000 Sec"));
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(blackPixelsInRow(bar, 1), 0);
    widget<QLineEdit>(w(), "frequencyField")->setFocus(Qt::TabFocusReason);
    // Back past the Composite's overview strip, scroll bar and span bar and the Single's strip.
    for (int i = 0; i < 5; ++i) QTest::keyClick(focus(), Qt::Key_Backtab);
    QCOMPARE(focus(), static_cast<QWidget*>(bar));
    QVERIFY(blackPixelsInRow(bar, 1) > 30);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->value(), 1);
    QVERIFY(label->text() != QStringLiteral("0.000000 Sec"));
    QTest::keyClick(bar, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(bar, Qt::Key_PageUp);
    QCOMPARE(bar->value(), bar->maximum() - bar->pageStep());
    QTest::keyClick(bar, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(label->text(), QStringLiteral("0.000000 Sec"));
  }

  // ---- menus and shortcuts ----

  void menuMnemonics_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("Alt+F") << int(Qt::Key_F) << "&File";
    QTest::newRow("Alt+E") << int(Qt::Key_E) << "&Edit";
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "&Options";
    QTest::newRow("Alt+C") << int(Qt::Key_C) << "Effe&cts";
    QTest::newRow("Alt+R") << int(Qt::Key_R) << "&Recipe";
    QTest::newRow("Alt+D") << int(Qt::Key_D) << "&Demo";
    QTest::newRow("Alt+H") << int(Qt::Key_H) << "&Help";
  }
  void menuMnemonics() {
    QFETCH(int, key);
    QFETCH(QString, title);
    QMenu* menu = nullptr;
    for (QAction* a : w().menuBar()->actions()) {
      if (a->text() == title) menu = a->menu();
    }
    QVERIFY2(menu != nullptr, qPrintable(title));
    QVERIFY(!menu->isVisible());
    QTest::keyClick(focus(), static_cast<Qt::Key>(key), Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
  }

  void f10OpensTheFirstMenu() {
    QMenu* file = w().menuBar()->actions().constFirst()->menu();
    QVERIFY(!file->isVisible());
    QTest::keyClick(focus(), Qt::Key_F10);
    QTRY_VERIFY(file->isVisible());
    // From there Right goes on to the next menu, as in any menu bar.
    QTest::keyClick(file, Qt::Key_Right);
    QTRY_VERIFY(w().menuBar()->actions().at(1)->menu()->isVisible());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  }

  void shortcutsAskWhatTheMenuItemsAsk_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("recipeText");
    QTest::addColumn<QString>("focusOn");
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << 12 << ""
                            << "buildWaveformButton";
    QTest::newRow("Ctrl+S, empty recipe") << int(Qt::Key_S) << 13 << ""
                                          << "buildWaveformButton";
    QTest::newRow("Ctrl+S, no Recipes folder") << int(Qt::Key_S) << 13 << "Add"
                                               << "buildWaveformButton";
    QTest::newRow("Ctrl+S in the recipe editor") << int(Qt::Key_S) << 13 << "Add"
                                                 << "recipeEditor";
  }
  void shortcutsAskWhatTheMenuItemsAsk() {
    QFETCH(int, key);
    QFETCH(int, command);
    QFETCH(QString, recipeText);
    QFETCH(QString, focusOn);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    w().programFolder = program.path();
    if (!recipeText.isEmpty()) {
      auto* editor = widget<QTextEdit>(w(), "recipeEditor");
      editor->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(editor, recipeText);
    }
    widget<QWidget>(w(), focusOn.toLatin1().constData())->setFocus(Qt::TabFocusReason);
    // Unanswered questions are No and unanswered dialogs cancelled: nothing is written.
    w().commandAction(command)->trigger();
    const QStringList byMenu = session_->dialogs.shown;
    QVERIFY(!byMenu.isEmpty());
    session_->dialogs.shown.clear();
    QTest::keyClick(focus(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(session_->dialogs.shown, byMenu);
    QCOMPARE(recipe(), recipeText);
  }

  // The whole road with the keyboard alone, from the focus at start: Capture on, Duration
  // 2.5 s, Amplitude 60 %, a chord of A, C# and E, Add, Ctrl+S, Ctrl+Q.
  void aSessionWithTheKeyboardAlone() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    w().programFolder = program.path();
    auto tabTo = [this](const char* name) {
      QWidget* target = widget<QWidget>(w(), name);
      for (int i = 0; i < 80 && focus() != target; ++i) QTest::keyClick(focus(), Qt::Key_Tab);
      return focus() == target;
    };
    auto space = [this] { QTest::keyClick(focus(), Qt::Key_Space); };
    QVERIFY(tabTo("captureButton"));
    space();
    QVERIFY(tabTo("durationSlider"));
    // From 10: ten up, then five single steps, each one line.
    QTest::keyClick(focus(), Qt::Key_PageUp);
    for (int i = 0; i < 5; ++i) QTest::keyClick(focus(), Qt::Key_Right);
    QVERIFY(tabTo("amplitudeSlider"));
    for (int i = 0; i < 4; ++i) QTest::keyClick(focus(), Qt::Key_PageUp);
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("2.5"));
    QCOMPARE(widget<QLabel>(w(), "amplitudeValueLabel")->text(), QStringLiteral("60"));
    for (const char* note : {"noteButton0", "noteButton4", "noteButton7"}) {
      QVERIFY(tabTo(note));
      space();
    }
    QVERIFY(tabTo("buildChordButton"));
    space();
    QVERIFY(tabTo("addButton"));
    space();
    // 2.5 s of 16-bit mono at 44100 frames per second.
    QCOMPARE(wb().compositeBuffer.dataSize(), 220500u);

    // Tab passed through the Frequency field on its way round, and leaving a field captures
    // it. No Recipes folder beside the program yet: Yes makes it, then the dialog's answer.
    const QString recipes = program.path() + QStringLiteral("/Recipes/");
    session_->dialogs.yesNoAnswers.push_back(true);
    session_->dialogs.paths.push_back(recipes + QStringLiteral("chord.apr"));
    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    QFile saved(recipes + QStringLiteral("chord.apr"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("< Wobbletone recipe >\r\n< Name: chord.apr >\r\nFrequency 440\r\n"
                                         "Duration 2.0\r\nDuration 2.1\r\nDuration 2.2\r\nDuration 2.3\r\n"
                                         "Duration 2.4\r\nDuration 2.5\r\n"
                                         "Amplitude 30\r\nAmplitude 40\r\nAmplitude 50\r\nAmplitude 60\r\n"
                                         "BuildChord A C# E \r\nAdd"));
    // The recipe is saved, the Composite built by hand is not: Ctrl+Q asks, and Discard
    // quits.
    session_->dialogs.shown.clear();
    session_->dialogs.quitAnswers.push_back(wobble::UserDialogs::QuitChoice::Discard);
    QTest::keyClick(focus(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(session_->dialogs.shown, QStringList{QStringLiteral("quit Quit Wobbletone?|The Composite sound is not "
                                                                 "saved.\r\nSave before quitting?")});
    QCOMPARE(session_->exitCalls, 1);
  }

  void ctrlQExits() {
    QCOMPARE(session_->exitCalls, 0);
    QTest::keyClick(focus(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(session_->exitCalls, 1);
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
