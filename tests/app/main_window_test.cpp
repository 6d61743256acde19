// The real main window, driven as a user drives it: clicks, typing, Enter, Tab, menu
// commands. Expected texts, colours, positions and sample counts are worked out by hand
// from the program's rules; pixels are read from the views' cached images and from grab().

#include <QAbstractSlider>
#include <QCursor>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <functional>
#include <memory>

#include "audio/sdl_sound_slots.h"
#include "support/sndfile_reader.h"
#include "support/temp_folder.h"
#include "support/tone_analysis.h"
#include "window_session.h"

using wobble::AudioBuffer;
using wobble::BlinkButton;
using wobble::Generator;
using wobble::ImageButton;
using wobble::MainWindow;
using wobble::SdlSoundSlots;
using wobble::test::buildBuzzSawAt220AndAdd;
using wobble::test::click;
using wobble::test::colourAt;
using wobble::test::countColour;
using wobble::test::downwardCrossings;
using wobble::test::firstPixelNotIn;
using wobble::test::noteButton;
using wobble::test::pressEnter;
using wobble::test::readWithSndfile;
using wobble::test::row16;
using wobble::test::ScriptedDialogs;
using wobble::test::shownFace;
using wobble::test::sliderPoint;
using wobble::test::SndfileContent;
using wobble::test::TempFolder;
using wobble::test::turnWheelDown;
using wobble::test::typeInto;
using wobble::test::watchOnFaceTop;
using wobble::test::widget;

namespace {

// Colours are kept in the lower-case "#rrggbb" form that QColor::name gives, so the checks below
// can compare them with colourAt and firstPixelNotIn results as plain strings. kWave is used both
// for the trace and for the length text at the top of a view, and kFullText only turns up once the
// Composite buffer has been filled.
const QString kViewBackground = QStringLiteral("#17710b");
const QString kWave = QStringLiteral("#17f40b");
const QString kBlack = QStringLiteral("#000000");
const QString kFullText = QStringLiteral("#ffff00");
const QString kWindowColour = QStringLiteral("#b1c9a9");
// These are the two top-row colours that a blinking generator button switches between. The yellow
// one is also the top row of the button's resting on face, which is why a stopped blink is checked
// by finding kBlinkYellow in row 0 of onImage.
const QString kBlinkYellow = QStringLiteral("#ffff68");
const QString kBlinkRed = QStringLiteral("#ff4040");

// The drawing area of a view, and its rows below the text line (y 0..20 hold the texts).
const QRect kViewArea(0, 0, 375, 150);
// This rectangle covers rows 21 to 149, which is 129 rows. Leaving out the text line lets the
// trace checks require only background, centre line and trace colours, even though the text is
// antialiased.
const QRect kBelowTexts(0, 21, 375, 129);

// Every control of the window by its object name.
QHash<QString, QWidget*> controlsByName(MainWindow& w) {
  // Every object name listed here is fetched through the widget helper each time the hash is
  // built. That way the data tables below can name controls as strings, and controlName can map a
  // focused widget back to one of these names.
  static const char* const kNames[] = {
      "singleTitle",
      "singleView",
      "singleSpanCaption",
      "singleSpanLabel",
      "singleSpanBar",
      "singleViewStartLabel",
      "singleScrollBar",
      "singleOverview",
      "singleViewStartCaption",
      "compositeTitle",
      "compositeView",
      "compositeSpanCaption",
      "compositeSpanLabel",
      "compositeSpanBar",
      "compositeViewStartLabel",
      "compositeScrollBar",
      "compositeOverview",
      "compositeViewStartCaption",
      "generatorPanel",
      "frequencyField",
      "frequencyCaption",
      "buildWaveformButton",
      "styleCaption",
      "styleCombo",
      "durationCaption",
      "durationSlider",
      "durationValueLabel",
      "amplitudeCaption",
      "amplitudeSlider",
      "amplitudeValueLabel",
      "freqStopField",
      "freqStopCaption",
      "sweepButton",
      "fadeInButton",
      "fadeOutButton",
      "smoothButton",
      "singleLoopButton",
      "compositeLoopButton",
      "captureButton",
      "singlePlayButton",
      "compositePlayButton",
      "singleStopButton",
      "compositeStopButton",
      "resetButton",
      "clearButton",
      "musicPanel",
      "musicCaption",
      "buildChordButton",
      "dtmfPanel",
      "dtmfField",
      "dtmfSendButton",
      "dtmfDurationSpin",
      "recipeCaption",
      "recipeEditor",
      "buildRecipeButton",
      "eraseRecipeButton",
      "operationsPanel",
      "addButton",
      "appendButton",
      "multButton",
      "mirrorButton",
      "plus3dBButton",
      "minus3dBButton",
  };
  QHash<QString, QWidget*> c;
  // The keys are the object names exactly as written above. The data tables and QFETCH rows look
  // controls up by the same strings.
  for (const char* name : kNames) c.insert(QLatin1String(name), widget<QWidget>(w, name));
  // The note buttons are not listed by name. They are added as "noteButton0" up to kNoteCount - 1
  // through the noteButton helper, so rows such as "noteButton11" for G# resolve here.
  for (int i = 0; i < wobble::kNoteCount; ++i) {
    c.insert(QStringLiteral("noteButton%1").arg(i), noteButton(w, i));
  }
  return c;
}

// The name of the control that holds `widget` (a spin box's edit box counts as the spin).
QString controlName(MainWindow& w, QWidget* widget) {
  // The hash is rebuilt on every call, which lets the lookup follow the current window. Each call
  // costs one pass over all the names, and that is acceptable in a focus check.
  const QHash<QString, QWidget*> controls = controlsByName(w);
  // The walk goes upward from the widget itself. The first ancestor that is a named control wins,
  // so a spin box's inner line edit or a combo's child reports the spin or the combo.
  for (QWidget* p = widget; p != nullptr; p = p->parentWidget()) {
    // When no control holds this widget, QHash::key returns a default QString. The empty name
    // therefore means "not a control, keep climbing".
    const QString name = controls.key(p);
    if (!name.isEmpty()) return name;
  }
  // A readable marker is returned so that a failed focus comparison prints something. This
  // happens, for example, when focus sits on the window or the menu bar.
  return QStringLiteral("(none)");
}

// A menu title as the menu bar draws it: the "&" that marks the mnemonic is not shown.
QString shownTitle(const QString& title) { return QString(title).remove(QLatin1Char('&')); }

// Where a menu item sits, found from the menu bar down: "Options > channels" for a
// submenu, "" when it is in no menu.
QString menuPlace(QMenuBar* bar, const QAction* action) {
  // The search has to be a std::function because a lambda cannot name itself for recursion. It
  // returns the path of the menu that directly holds the action, extended by " > " and the submenu
  // title at each level, or an empty string when the action is not found below this menu.
  std::function<QString(QMenu*, const QString&)> search = [&](QMenu* menu, const QString& path) -> QString {
    for (QAction* item : menu->actions()) {
      if (item == action) return path;
      if (item->menu() != nullptr) {
        // Only a non-empty result stops the loop. A miss inside one submenu therefore goes on to
        // the next item of the parent menu.
        const QString found = search(item->menu(), path + QStringLiteral(" > ") + shownTitle(item->menu()->title()));
        if (!found.isEmpty()) return found;
      }
    }
    return {};
  };
  // Top-level actions without a menu are skipped. Each menu title becomes the first part of the
  // path, for example "Recipe" for "Recipe > Surprise me".
  for (QAction* top : bar->actions()) {
    if (top->menu() == nullptr) continue;
    const QString found = search(top->menu(), shownTitle(top->menu()->title()));
    if (!found.isEmpty()) return found;
  }
  return {};
}

// Each of red, green and blue must lie within the tolerance, and alpha is ignored. For example,
// #7e7e80 is near #808080 with tolerance 2, because the largest channel difference is 2.
bool near(QRgb actual, const QColor& expected, int tolerance) {
  const QColor a(actual);
  return std::abs(a.red() - expected.red()) <= tolerance && std::abs(a.green() - expected.green()) <= tolerance &&
         std::abs(a.blue() - expected.blue()) <= tolerance;
}

// Pixels within `tolerance` of `colour` per channel: antialiased text has few pixels of
// exactly its colour, but its stems come close.
int countNear(const QImage& image, const QColor& colour, int tolerance) {
  // Every pixel of the image is tested, so the count covers both faces' text and any matching
  // pixels elsewhere. Callers only ask for "more than 5", which leaves room for the gradient.
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (near(image.pixel(x, y), colour, tolerance)) ++count;
    }
  }
  return count;
}

// How far the last row of a face may lie from the bottom colour: the bottom colour is
// reached at row `height`, one row below the face, so within one step of the blend.
int lastRowTolerance(const QColor& top, const QColor& bottom, int height) {
  // Only the largest per-channel difference sets the tolerance. For a yellow-to-green face of 25
  // rows from #ffff68 to #c9ff14, red differs by 54 and blue by 84, so the span is 84.
  const int span = std::max({std::abs(top.red() - bottom.red()), std::abs(top.green() - bottom.green()),
                             std::abs(top.blue() - bottom.blue())});
  // Integer division truncates, and the added 1 covers the leftover step. Continuing the example,
  // 84 / 25 = 3 and 3 + 1 = 4, so the last row may be 4 away per channel.
  return span / height + 1;
}

// The raw bytes from samples() are copied over dataSize(). This lets tests compare a whole buffer
// byte for byte before and after an action.
std::vector<unsigned char> dataBytes(const wobble::AudioBuffer& buffer) {
  return {buffer.samples(), buffer.samples() + buffer.dataSize()};
}

// The first column x in [0, columns) where the view does not show the frame `first +
// x * frameStep` of its 16-bit buffer at x * xStep, or -1.
int firstMissingPoint(const QImage& image, const std::vector<double>& samples, std::size_t first, int xStep,
                      std::size_t frameStep, int columns) {
  // Column i must show frame first + i * frameStep, drawn at x = i * xStep on the row that row16
  // gives for that sample. For span 1 (xStep 6), column 62 is checked at x 372, the last such
  // point inside 375 columns.
  for (int i = 0; i < columns; ++i) {
    const std::size_t frame = first + static_cast<std::size_t>(i) * frameStep;
    // Running out of frames counts as a missing point. Callers must therefore pass a column count
    // that fits the frames left after `first`.
    if (frame >= samples.size()) return i;
    // The sample is truncated to int before row16 maps it to a view row. Only the exact trace
    // colour counts as shown.
    if (colourAt(image, i * xStep, row16(static_cast<int>(samples[frame]))) != kWave) return i;
  }
  return -1;
}

}  // namespace

// Each private slot is one QtTest case. A slot ending in _data adds rows with QTest::newRow, and
// the slot of the same name without the suffix reads them with QFETCH and is run once per row.
class MainWindowTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:
  // Sets the duration by a press and release on its slider, at drawing-area x.
  void setDurationAt(int x) {
    // Press and release both happen at the same x. The value is set on press, while the rerun and
    // any captured line wait for the release, as sliderPress shows. For example, x 144 sets a
    // duration of 10.0.
    QTest::mousePress(widget<wobble::CanvasSlider>(w(), "durationSlider"), Qt::LeftButton, {}, sliderPoint(x));
    QTest::mouseRelease(widget<wobble::CanvasSlider>(w(), "durationSlider"), Qt::LeftButton, {}, sliderPoint(x));
  }
  // Moves a span bar with the keyboard: Home goes to span 1, each Right one further.
  void setSpan(QSlider* bar, int span) {
    // Home moves the bar to its minimum, which this helper expects to be span 1. For span 8 that
    // means Home and then seven Right presses; the QCOMPARE catches a bar whose minimum or step
    // differs.
    QTest::keyClick(bar, Qt::Key_Home);
    for (int s = 1; s < span; ++s) QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->value(), span);
  }
  // Build Chord has to be on before the note click. chordBlinkAlternatesAndStops shows that a note
  // click with Build Chord off starts no blink.
  void startChordBlink() {
    click(widget<ImageButton>(w(), "buildChordButton"));
    click(widget<ImageButton>(w(), "noteButton4"));
    QCOMPARE(wb().blinkingButton, BlinkButton::BuildChord);
  }

 private slots:

  // ---- start-up ----

  void startUpWindowFrame() {
    // The whole title text is compared, version included.
    QCOMPARE(w().windowTitle(), QStringLiteral("Wobbletone 2.00"));
    QCOMPARE(w().width(), 800);
    // It opens at its smallest size and can be enlarged.
    QCOMPARE(w().size(), w().minimumSize());
    // Both limits far above any screen show the window can be enlarged without a practical bound.
    // The hint flags confirm that the title bar offers the maximise and minimise boxes.
    QVERIFY(w().maximumSize().width() > 2000 && w().maximumSize().height() > 2000);
    QVERIFY(w().windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w().windowFlags() & Qt::WindowMinimizeButtonHint);
    // 535 pixels of client area below one menu-bar line; the controls' positions count
    // from its top, and the status bar stays below the lowest of them (y 505).
    const int menuHeight = w().menuBar()->height();
    // The window height minus one menu-bar line must be exactly 535. This stays true whatever
    // height the platform gives the menu bar.
    QCOMPARE(w().height() - menuHeight, 535);
    // The central widget starts right under the menu bar. All geometry rows with no container are
    // therefore counted from this point.
    QCOMPARE(w().centralWidget()->mapTo(&w(), QPoint(0, 0)), QPoint(0, menuHeight));
    QVERIFY(w().statusBar()->geometry().top() >= menuHeight + 505);
    // Pixel (1, 1) of the central widget is the plain window colour. The slider canvases use the
    // same colour around their band.
    QCOMPARE(colourAt(w().centralWidget()->grab().toImage(), 1, 1), kWindowColour);
  }

  void startUpStatusBar() {
    // All three status fields show the start-up format: mono, 16 bits, 44100.
    QCOMPARE(w().statusField(0)->text(), QStringLiteral("Channels: mono"));
    QCOMPARE(w().statusField(1)->text(), QStringLiteral("Resolution: 16 bits"));
    QCOMPARE(w().statusField(2)->text(), QStringLiteral("Sample rate: 44100"));
    // Three fields of equal width across the window.
    const int width0 = w().statusField(0)->width();
    // Widths may differ by one pixel because dividing the width by three can leave a remainder.
    QVERIFY(std::abs(w().statusField(1)->width() - width0) <= 1);
    QVERIFY(std::abs(w().statusField(2)->width() - width0) <= 1);
    // Three fields of more than 253 pixels together cover more than 760 of the 800 pixels.
    QVERIFY(3 * width0 > 760);
  }

  void startUpMenuTitles() {
    QStringList titles;
    for (QAction* a : w().menuBar()->actions()) titles << shownTitle(a->text());
    // The menu bar titles are compared after shownTitle removes the mnemonic markers.
    QCOMPARE(titles, (QStringList{"File", "Edit", "Options", "Effects", "Recipe", "Demo", "Help"}));
    QStringList options;
    // Index 2 is the Options menu. Its actions keep their '&' here, and the separator shows up as
    // an empty text.
    for (QAction* a : w().menuBar()->actions().at(2)->menu()->actions()) options << a->text();
    // The format submenus, then, apart from them, the Shape window and Play on change.
    QCOMPARE(options, (QStringList{"&channels", "&resolution", "&sample rate", "", "S&hape...", "&Play on change"}));
    // No menu item carries command id 15, so commandAction returns nullptr for it.
    QVERIFY(w().commandAction(15) == nullptr);
  }

  void startUpMenuItems_data() {
    // clang-format off
    QTest::addColumn<int>("id");
    // "place" is the menuPlace path, "text" the raw action text including its '&', and "checked"
    // the start-up check state.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checked");
    QTest::newRow("9") << 9 << "File" << "Save&Single" << false;
    QTest::newRow("10") << 10 << "File" << "Save&Composite" << false;
    QTest::newRow("57") << 57 << "File" << "Save a s&et..." << false;
    QTest::newRow("11") << 11 << "File" << "E&xit" << false;
    QTest::newRow("31") << 31 << "Edit" << "&Undo" << false;
    QTest::newRow("32") << 32 << "Edit" << "&Redo" << false;
    // Exactly one item of each format submenu starts checked, matching the status bar: mono, 16
    // bits and 44100.
    QTest::newRow("0") << 0 << "Options > channels" << "&mono" << true;
    QTest::newRow("1") << 1 << "Options > channels" << "&stereo" << false;
    QTest::newRow("2") << 2 << "Options > resolution" << "&8 bits" << false;
    QTest::newRow("3") << 3 << "Options > resolution" << "&16 bits" << true;
    QTest::newRow("4") << 4 << "Options > sample rate" << "&5512.5" << false;
    QTest::newRow("5") << 5 << "Options > sample rate" << "&11025" << false;
    QTest::newRow("6") << 6 << "Options > sample rate" << "&22050" << false;
    QTest::newRow("7") << 7 << "Options > sample rate" << "&44100" << true;
    QTest::newRow("8") << 8 << "Options > sample rate" << "4&8000" << false;
    // These two items sit directly in Options, so their path is just "Options". Play on change
    // starts checked.
    QTest::newRow("33") << 33 << "Options" << "S&hape..." << false;
    QTest::newRow("56") << 56 << "Options" << "&Play on change" << true;
    QTest::newRow("34") << 34 << "Effects" << "&Low-pass..." << false;
    QTest::newRow("35") << 35 << "Effects" << "&High-pass..." << false;
    QTest::newRow("36") << 36 << "Effects" << "&Echo..." << false;
    QTest::newRow("37") << 37 << "Effects" << "Bit &crush..." << false;
    QTest::newRow("38") << 38 << "Effects" << "&Normalize..." << false;
    QTest::newRow("39") << 39 << "Effects" << "&Trim" << false;
    QTest::newRow("40") << 40 << "Effects" << "L&oudness..." << false;
    QTest::newRow("12") << 12 << "Recipe" << "&load recipe" << false;
    QTest::newRow("13") << 13 << "Recipe" << "&save recipe" << false;
    QTest::newRow("41") << 41 << "Recipe > Surprise me" << "&Pickup" << false;
    QTest::newRow("42") << 42 << "Recipe > Surprise me" << "&Laser" << false;
    QTest::newRow("43") << 43 << "Recipe > Surprise me" << "&Jump" << false;
    QTest::newRow("44") << 44 << "Recipe > Surprise me" << "Po&wer-up" << false;
    QTest::newRow("45") << 45 << "Recipe > Surprise me" << "&Hit" << false;
    QTest::newRow("46") << 46 << "Recipe > Surprise me" << "&Explosion" << false;
    QTest::newRow("47") << 47 << "Recipe > Surprise me" << "&Blip" << false;
    QTest::newRow("48") << 48 << "Recipe > Surprise me" << "&Alarm" << false;
    QTest::newRow("49") << 49 << "Recipe > Surprise me" << "&Ring" << false;
    QTest::newRow("50") << 50 << "Recipe > Surprise me" << "&Chime" << false;
    QTest::newRow("51") << 51 << "Recipe > Surprise me" << "Clic&k" << false;
    QTest::newRow("52") << 52 << "Recipe > Surprise me" << "&Footstep" << false;
    QTest::newRow("53") << 53 << "Recipe > Surprise me" << "An&y" << false;
    // The "again" item names the last surprise choice, which at start-up reads "Any".
    QTest::newRow("54") << 54 << "Recipe" << "Surprise me &again: Any" << false;
    QTest::newRow("55") << 55 << "Recipe" << "&Mutate" << false;
    QTest::newRow("16") << 16 << "Demo" << "Demo 0&1" << false;
    QTest::newRow("17") << 17 << "Demo" << "Demo 0&2" << false;
    QTest::newRow("18") << 18 << "Demo" << "Demo 0&3" << false;
    QTest::newRow("19") << 19 << "Demo" << "Demo 0&4" << false;
    QTest::newRow("20") << 20 << "Demo" << "Demo 0&5" << false;
    QTest::newRow("21") << 21 << "Demo" << "Demo 0&6" << false;
    QTest::newRow("22") << 22 << "Demo" << "Demo 0&7" << false;
    QTest::newRow("23") << 23 << "Demo" << "Demo 0&8" << false;
    QTest::newRow("24") << 24 << "Demo" << "Demo 0&9" << false;
    QTest::newRow("25") << 25 << "Demo" << "Demo 1&0" << false;
    QTest::newRow("26") << 26 << "Demo" << "&Demo 11" << false;
    QTest::newRow("27") << 27 << "Demo" << "D&emo 12" << false;
    QTest::newRow("14") << 14 << "Help" << "&Help..." << false;
    QTest::newRow("28") << 28 << "Help" << "&About" << false;
    // clang-format on
  }
  void startUpMenuItems() {
    QFETCH(int, id);
    QFETCH(QString, place);
    QFETCH(QString, text);
    QFETCH(bool, checked);
    // The ids are the window's command ids. The same numbers drive runCommand elsewhere, for
    // example 1 for stereo and 11 for Exit.
    QAction* action = w().commandAction(id);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), text);
    // An empty place would mean the action exists but sits in no menu.
    QCOMPARE(menuPlace(w().menuBar(), action), place);
    QCOMPARE(action->isChecked(), checked);
  }

  void startUpTexts() {
    // The frequency field starts at 440, the value that the later crossing counts expect from
    // Build Waveform.
    QCOMPARE(widget<QLineEdit>(w(), "frequencyField")->text(), QStringLiteral("440"));
    QCOMPARE(widget<QLineEdit>(w(), "freqStopField")->text(), QStringLiteral("880"));
    // The stop frequency stays disabled until Sweep is turned on, as
    // enterLeavesTheFieldAndRebuilds shows.
    QVERIFY(!widget<QLineEdit>(w(), "freqStopField")->isEnabled());
    QVERIFY(widget<QLineEdit>(w(), "frequencyField")->isEnabled());
    QCOMPARE(widget<QLineEdit>(w(), "dtmfField")->text(), QStringLiteral("867-5309"));
    // The spin shows seconds but holds tenths. The text "0.1" corresponds to value 1, just as
    // typing "0.3" gives 3 in typedSpinValue.
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->text(), QStringLiteral("0.1"));
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->value(), 1);
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("1.0"));
    QCOMPARE(widget<QLabel>(w(), "amplitudeValueLabel")->text(), QStringLiteral("20"));
    QCOMPARE(widget<QComboBox>(w(), "styleCombo")->currentText(), QStringLiteral("sine"));
    QStringList styles;
    for (int i = 0; i < widget<QComboBox>(w(), "styleCombo")->count(); ++i)
      styles << widget<QComboBox>(w(), "styleCombo")->itemText(i);
    QCOMPARE(styles, (QStringList{"sine", "saw", "BuzzSaw", "square", "triangle", "chunosta", "organ", "noise",
                                  "guidedNoise"}));
    // The list cannot be edited, so a typed letter selects the style starting with it. In
    // captureSequenceFromStartUp, "B" picks BuzzSaw.
    QVERIFY(!widget<QComboBox>(w(), "styleCombo")->isEditable());
    QCOMPARE(widget<QLineEdit>(w(), "singleTitle")->text(), QStringLiteral("Single"));
    QCOMPARE(widget<QLineEdit>(w(), "compositeTitle")->text(), QStringLiteral("Composite"));
    QCOMPARE(widget<QLabel>(w(), "singleSpanCaption")->text(), QStringLiteral("Span"));
    QCOMPARE(widget<QLabel>(w(), "compositeViewStartCaption")->text(), QStringLiteral("View start"));
    QCOMPARE(widget<QLabel>(w(), "durationCaption")->text(), QStringLiteral("Duration[Sec]"));
    QCOMPARE(widget<QLabel>(w(), "amplitudeCaption")->text(), QStringLiteral("Amplitude[%]"));
    QCOMPARE(widget<QLabel>(w(), "musicCaption")->text(), QStringLiteral("Music"));
    QCOMPARE(widget<QLabel>(w(), "recipeCaption")->text(), QStringLiteral("Recipe"));
    QCOMPARE(widget<QTextEdit>(w(), "recipeEditor")->toPlainText(), QString());
    // Span 6 at 44100: 1000 / 44100 * 379 = 8.5941 ms.
    QCOMPARE(widget<QSlider>(w(), "singleSpanBar")->value(), 6);
    QCOMPARE(widget<QLabel>(w(), "singleSpanLabel")->text(), QStringLiteral("8.594 mS"));
    QCOMPARE(widget<QLabel>(w(), "compositeSpanLabel")->text(), QStringLiteral("8.594 mS"));
    // Both buffers are empty, so both views start at 0 s.
    QCOMPARE(widget<QLabel>(w(), "singleViewStartLabel")->text(), QStringLiteral("0.000000 Sec"));
    QCOMPARE(widget<QLabel>(w(), "compositeViewStartLabel")->text(), QStringLiteral("0.000000 Sec"));
    // Knobs: value 10 -> 10 * 1.45 - 3.5 - 1 = 10; value 21 -> 21 * 145/101 - 4.5 = 25.6 -> 26.
    QCOMPARE(widget<wobble::CanvasSlider>(w(), "durationSlider")->knobX(), 10);
    QCOMPARE(widget<wobble::CanvasSlider>(w(), "amplitudeSlider")->knobX(), 26);
    // No generator has run yet.
    QCOMPARE(wb().lastGenerator, Generator::None);
    // The Enter shortcut is active whenever the recipe editor does not hold the focus;
    // enterShortcutFollowsEditorFocus covers the switch.
    QVERIFY(w().enterShortcutActive());
    // Capture starts off. Tests that check recipe lines call captureOn first.
    QVERIFY(!wb().captureOn);
  }

  void startUpButtons() {
    // Both faces' texts are read directly from the button, independent of which face is shown.
    QCOMPARE(widget<ImageButton>(w(), "sweepButton")->getFaceText(false), QStringLiteral("Sweep Off"));
    QCOMPARE(widget<ImageButton>(w(), "sweepButton")->getFaceText(true), QStringLiteral("Sweep On"));
    QVERIFY(!widget<ImageButton>(w(), "sweepButton")->getToggleState());
    QCOMPARE(shownFace(widget<ImageButton>(w(), "sweepButton")), QStringLiteral("off"));
    QCOMPARE(widget<ImageButton>(w(), "smoothButton")->getFaceText(false), QStringLiteral("Smooth Off"));
    QCOMPARE(widget<ImageButton>(w(), "smoothButton")->getFaceText(true), QStringLiteral("Smooth On"));
    QCOMPARE(shownFace(widget<ImageButton>(w(), "smoothButton")), QStringLiteral("off"));
    QCOMPARE(widget<ImageButton>(w(), "captureButton")->getFaceText(false), QStringLiteral("Capture Off"));
    // A note button has the same text on both faces, so only its colours show the toggle.
    QCOMPARE(widget<ImageButton>(w(), "noteButton1")->getFaceText(false), QStringLiteral("A#"));
    QCOMPARE(widget<ImageButton>(w(), "noteButton1")->getFaceText(true), QStringLiteral("A#"));
    for (ImageButton* play :
         {widget<ImageButton>(w(), "singlePlayButton"), widget<ImageButton>(w(), "compositePlayButton")}) {
      // With an empty buffer, both Play buttons show the grey empty look and are disabled.
      QVERIFY(play->isEmptyLook());
      QVERIFY(!play->isEnabled());
      QVERIFY(play->isEmptyLook());
      // The off and on images are both grey, so a toggle on an empty Play button changes nothing
      // visible. Row 0 is exact, the last row is within 2 per channel, and the light text has at
      // least 6 close pixels.
      for (const QImage* face : {&play->offImage(), &play->onImage()}) {
        QCOMPARE(colourAt(*face, 1, 0), QStringLiteral("#a0a0a0"));
        QVERIFY(near(face->pixel(1, face->height() - 1), QColor(0x80, 0x80, 0x80), 2));
        QVERIFY(countNear(*face, QColor(0xD0D0D0), 8) > 5);
      }
    }
    // Disabled by its empty look, the Single Play button does not hold the focus.
    QVERIFY(!widget<ImageButton>(w(), "singlePlayButton")->hasFocus());
  }

  void startUpButtonColours_data() {
    // clang-format off
    QTest::addColumn<QString>("name");
    // Each row gives the top and bottom of the off and on gradients plus the off face's text
    // colour. The reset and erase rows use the same colours for both faces.
    QTest::addColumn<QColor>("offTop");
    QTest::addColumn<QColor>("offBottom");
    QTest::addColumn<QColor>("onTop");
    QTest::addColumn<QColor>("onBottom");
    QTest::addColumn<QColor>("offText");
    using C = QColor;
    const QColor black(0, 0, 0);
    QTest::newRow("buildWaveformButton") << "buildWaveformButton"
        << C(0x15E290) << C(0x15679B) << C(0xFFFF68) << C(0xC9FF14) << C(0xFFFFFF);
    QTest::newRow("dtmfSendButton") << "dtmfSendButton"
        << C(0x15E290) << C(0x15679B) << C(0xFFFF68) << C(0xC9FF14) << C(0xFFFFFF);
    QTest::newRow("sweepButton") << "sweepButton"
        << C(0x6D9447) << C(0x718547) << C(0xFDFFD4) << C(0xF4AA22) << black;
    QTest::newRow("smoothButton") << "smoothButton"
        << C(0x6D9447) << C(0x718547) << C(0xFDFFD4) << C(0xF4AA22) << black;
    QTest::newRow("captureButton") << "captureButton"
        << C(0x6D9447) << C(0x718547) << C(0xFDFFD4) << C(0xF4AA22) << black;
    QTest::newRow("resetButton") << "resetButton"
        << C(0xCDD2C5) << C(0xEA244C) << C(0xCDD2C5) << C(0xEA244C) << black;
    QTest::newRow("eraseRecipeButton") << "eraseRecipeButton"
        << C(0xDDD38F) << C(0x53D3CF) << C(0xDDD38F) << C(0x53D3CF) << black;
    QTest::newRow("singleStopButton") << "singleStopButton"
        << C(0xA2B3C5) << C(0x5B7693) << C(0xFFFF68) << C(0xC9FF14) << black;
    QTest::newRow("note G#") << "noteButton11"
        << C(0xA2B3C5) << C(0x5B7693) << C(0xFFFF68) << C(0xC9FF14) << black;
    QTest::newRow("minus3dBButton") << "minus3dBButton"
        << C(0xA2B3C5) << C(0x5B7693) << C(0xFFFF68) << C(0xC9FF14) << black;
    // clang-format on
  }
  void startUpButtonColours() {
    QFETCH(QString, name);
    QFETCH(QColor, offTop);
    QFETCH(QColor, offBottom);
    QFETCH(QColor, onTop);
    QFETCH(QColor, onBottom);
    QFETCH(QColor, offText);
    // A name that is not an ImageButton casts to null, and the QVERIFY fails on it before any
    // image is read.
    auto* button = qobject_cast<ImageButton*>(controlsByName(w()).value(name));
    QVERIFY(button != nullptr);
    const QImage& off = button->offImage();
    const QImage& on = button->onImage();
    // The last row is height - 1. The bottom colour itself belongs to the row one below, so
    // lastRowTolerance allows for that gap.
    const int last = off.height() - 1;
    // Exactly the top colour in row 0.
    QCOMPARE(colourAt(off, 1, 0), offTop.name());
    QCOMPARE(colourAt(on, 1, 0), onTop.name());
    // On failure, QVERIFY2 prints the colour actually found in the last row.
    QVERIFY2(near(off.pixel(1, last), offBottom, lastRowTolerance(offTop, offBottom, off.height())),
             qPrintable(colourAt(off, 1, last)));
    QVERIFY2(near(on.pixel(1, last), onBottom, lastRowTolerance(onTop, onBottom, on.height())),
             qPrintable(colourAt(on, 1, last)));
    // Only the off face's text is checked. Antialiasing leaves few exact pixels, hence the
    // tolerance of 8.
    QVERIFY(countNear(off, offText, 8) > 5);
  }

  void startUpViewsAreEmpty() {
    for (wobble::WaveformView* view :
         {widget<wobble::WaveformView>(w(), "singleView"), widget<wobble::WaveformView>(w(), "compositeView")}) {
      // The cached image is 375 x 150 while the view widget is 379 x 154. The difference is a
      // 2-pixel border on each side.
      const QImage& image = view->image();
      QCOMPARE(image.size(), QSize(375, 150));
      // An empty view has background in rows 0 to 74, a black centre line on row 75, and
      // background in rows 76 to 149.
      QCOMPARE(firstPixelNotIn(image, QRect(0, 0, 375, 75), {kViewBackground}), QString());
      QCOMPARE(firstPixelNotIn(image, QRect(0, 75, 375, 1), {kBlack}), QString());
      QCOMPARE(firstPixelNotIn(image, QRect(0, 76, 375, 74), {kViewBackground}), QString());
      // Painting copies the cached image inside the 2-pixel border.
      const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      // Both images are converted to RGB32 because QImage equality also compares formats, and
      // grab() may return a different one.
      QCOMPARE(shown.copy(2, 2, 375, 150), image.convertToFormat(QImage::Format_RGB32));
    }
    // An empty buffer: the scroll maximum is round(4.297 - 2) = 2 and the page 4, so the
    // bar cannot move.
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->maximum(), 0);
    // The Composite bar must match the Single bar while both buffers are empty.
    QCOMPARE(widget<QScrollBar>(w(), "compositeScrollBar")->maximum(), 0);
  }

  void tooltips_data() {
    // clang-format off
    QTest::addColumn<QString>("name");
    // An empty expected tooltip means the control has none set, since QWidget::toolTip is empty by
    // default.
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("reset") << "resetButton" << "restore controls to default settings";
    QTest::newRow("add") << "addButton" << "add single To composite";
    QTest::newRow("mirror") << "mirrorButton" << "mirror data in composite buffer";
    QTest::newRow("clear") << "clearButton" << "clear composite waveform";
    QTest::newRow("dtmfField") << "dtmfField" << "valid chars = 0-9, A-D, *, #, ., -";
    QTest::newRow("spin") << "dtmfDurationSpin" << "tone duration (seconds)";
    QTest::newRow("compositeStop") << "compositeStopButton" << "Halt playback of composite buffer";
    QTest::newRow("singleLoop") << "singleLoopButton" << "Enable continuous playback";
    QTest::newRow("compositeLoop") << "compositeLoopButton" << "Enable continuous playback";
    QTest::newRow("singlePlay") << "singlePlayButton" << "Start playback of 'single' buffer";
    QTest::newRow("compositePlay") << "compositePlayButton" << "Start playback of 'composite' buffer";
    // The last three rows confirm that these controls have no tooltip at all.
    QTest::newRow("no tooltip: frequency") << "frequencyField" << "";
    QTest::newRow("no tooltip: Build Waveform") << "buildWaveformButton" << "";
    QTest::newRow("no tooltip: capture") << "captureButton" << "";
    // clang-format on
  }
  void tooltips() {
    QFETCH(QString, name);
    QFETCH(QString, tooltip);
    QWidget* control = controlsByName(w()).value(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->toolTip(), tooltip);
  }

  void geometry_data() {
    // clang-format off
    QTest::addColumn<QString>("name");
    // An empty container means the control is a direct child of the central widget. Otherwise the
    // rect is relative to the control's own parent inside that panel.
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("singleTitle") << "singleTitle" << "" << QRect(15, 25, 85, 20);
    // The size is 379 x 154, which is the 375 x 150 image plus the 2-pixel border on each side.
    QTest::newRow("singleView") << "singleView" << "" << QRect(13, 50, 379, 154);
    QTest::newRow("singleSpanBar") << "singleSpanBar" << "" << QRect(125, 15, 170, 35);
    QTest::newRow("singleScrollBar") << "singleScrollBar" << "" << QRect(125, 210, 265, 20);
    QTest::newRow("singleViewStartLabel") << "singleViewStartLabel" << "" << QRect(275, 240, 115, 20);
    // In the rows between the bar and the view-start caption, as wide as the bar.
    QTest::newRow("singleOverview") << "singleOverview" << "" << QRect(125, 230, 265, 10);
    QTest::newRow("compositeOverview") << "compositeOverview" << "" << QRect(520, 230, 265, 10);
    QTest::newRow("compositeView") << "compositeView" << "" << QRect(408, 50, 379, 154);
    QTest::newRow("compositeSpanLabel") << "compositeSpanLabel" << "" << QRect(705, 25, 80, 20);
    // The panel rect is in central-widget coordinates, while the controls listed with
    // "generatorPanel" are placed relative to it.
    QTest::newRow("generatorPanel") << "generatorPanel" << "" << QRect(15, 265, 315, 240);
    QTest::newRow("frequencyField") << "frequencyField" << "generatorPanel" << QRect(10, 25, 100, 25);
    QTest::newRow("styleCombo") << "styleCombo" << "generatorPanel" << QRect(135, 25, 125, 25);
    // A canvas slider of 145 x 20 is 149 x 25 with its border (inner height 21).
    QTest::newRow("durationSlider") << "durationSlider" << "generatorPanel" << QRect(50, 165, 149, 25);
    QTest::newRow("amplitudeValueLabel") << "amplitudeValueLabel" << "generatorPanel"
                                         << QRect(10, 125, 35, 25);
    QTest::newRow("sweepButton") << "sweepButton" << "generatorPanel" << QRect(120, 77, 85, 30);
    QTest::newRow("smoothButton") << "smoothButton" << "generatorPanel" << QRect(210, 197, 85, 30);
    QTest::newRow("buildWaveformButton") << "buildWaveformButton" << "generatorPanel"
                                         << QRect(10, 200, 130, 25);
    QTest::newRow("singlePlayButton") << "singlePlayButton" << "" << QRect(15, 208, 50, 25);
    QTest::newRow("clearButton") << "clearButton" << "" << QRect(465, 235, 50, 23);
    QTest::newRow("captureButton") << "captureButton" << "" << QRect(338, 480, 115, 25);
    QTest::newRow("musicPanel") << "musicPanel" << "" << QRect(338, 265, 115, 210);
    // Note button rects are inside musicPanel, laid out in 35-pixel columns (5, 40, 75) and rows.
    QTest::newRow("note D") << "noteButton5" << "musicPanel" << QRect(40, 60, 30, 25);
    QTest::newRow("note C") << "noteButton3" << "musicPanel" << QRect(5, 130, 30, 25);
    QTest::newRow("note G#") << "noteButton11" << "musicPanel" << QRect(75, 130, 30, 25);
    QTest::newRow("buildChordButton") << "buildChordButton" << "musicPanel" << QRect(5, 170, 100, 25);
    QTest::newRow("dtmfPanel") << "dtmfPanel" << "" << QRect(535, 270, 165, 70);
    // The spin's rect is relative to dtmfPanel's client area.
    QTest::newRow("dtmfDurationSpin") << "dtmfDurationSpin" << "dtmfPanel" << QRect(100, 35, 55, 25);
    QTest::newRow("recipeEditor") << "recipeEditor" << "" << QRect(460, 345, 240, 130);
    QTest::newRow("eraseRecipeButton") << "eraseRecipeButton" << "" << QRect(595, 480, 105, 25);
    QTest::newRow("operationsPanel") << "operationsPanel" << "" << QRect(710, 270, 78, 205);
    QTest::newRow("appendButton") << "appendButton" << "operationsPanel" << QRect(6, 38, 60, 25);
    QTest::newRow("minus3dBButton") << "minus3dBButton" << "operationsPanel" << QRect(6, 170, 60, 25);
    // clang-format on
  }
  void geometry() {
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, rect);
    const QHash<QString, QWidget*> controls = controlsByName(w());
    QWidget* control = controls.value(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), rect);
    // Top-level controls must be parented by the central widget itself, not by some intermediate
    // container.
    if (container.isEmpty()) {
      QCOMPARE(control->parentWidget(), w().centralWidget());
    } else {
      // The panel only has to be an ancestor, so a control may sit one level deeper, inside a
      // frame of the panel.
      QWidget* panel = controls.value(container);
      QVERIFY(panel->isAncestorOf(control));
      // Positions count from the container's client area, inside its frame.
      const QPoint origin = control->parentWidget()->mapTo(panel, QPoint(0, 0));
      // The parent's origin inside the panel must be the same on x and y and between 0 and 4. That
      // is the frame width around the client area.
      QVERIFY(origin.x() >= 0 && origin.x() <= 4 && origin.x() == origin.y());
    }
  }

  void tabFollowsCreationOrder() {
    // Each step presses the key on whatever widget holds the focus now and then names the new
    // focus owner. A wrong order therefore fails at the first control out of place.
    auto expectSequence = [this](Qt::Key key, const QStringList& names) {
      for (const QString& name : names) {
        // The key goes to QApplication::focusWidget rather than to a fixed widget, so a spin's
        // inner edit box receives it when the spin is focused.
        QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(controlName(w(), QApplication::focusWidget()), name);
      }
    };
    // A click on the field gives it the focus, which makes it the starting point of the Tab walk.
    click(widget<QLineEdit>(w(), "frequencyField"));
    QCOMPARE(controlName(w(), QApplication::focusWidget()), QStringLiteral("frequencyField"));
    // freqStopField is disabled and both Play buttons are empty, so Tab passes them by.
    expectSequence(Qt::Key_Tab, {"buildWaveformButton", "styleCombo", "durationSlider", "amplitudeSlider",
                                 "sweepButton", "fadeInButton", "fadeOutButton", "smoothButton", "singleLoopButton",
                                 "compositeLoopButton", "captureButton", "singleStopButton", "compositeStopButton",
                                 "resetButton", "clearButton", "noteButton0", "noteButton1"});
    // Backtab from noteButton1 retraces the same chain backward.
    expectSequence(Qt::Key_Backtab, {"noteButton0", "clearButton"});
    // The span and view-start bars of both panes, each with its overview strip, come before
    // the generator panel.
    click(widget<QLineEdit>(w(), "frequencyField"));
    expectSequence(Qt::Key_Backtab, {"compositeOverview", "compositeScrollBar", "compositeSpanBar", "singleOverview",
                                     "singleScrollBar", "singleSpanBar"});
    // The DTMF field starts the second chain, which runs through the DTMF, recipe and operations
    // controls.
    click(widget<QLineEdit>(w(), "dtmfField"));
    expectSequence(Qt::Key_Tab, {"dtmfSendButton", "dtmfDurationSpin", "recipeEditor", "buildRecipeButton",
                                 "eraseRecipeButton", "addButton", "appendButton"});
  }

  // ---- Build Waveform and the Single view ----

  void buildWaveformDrawsSingleView() {
    // Build Waveform uses the start-up panel: a 440 Hz sine, 1.0 s long, at 20 % amplitude.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    const wobble::AudioBuffer& single = wb().singleBuffer;
    // 1.0 s of 16-bit mono at 44100.
    QCOMPARE(single.dataSize(), 88200u);
    // Checks read the view's cached image, which painting copies to the screen.
    const QImage& image = widget<wobble::WaveformView>(w(), "singleView")->image();
    const std::vector<double> samples = wobble::test::channelSamples(single);
    // Span 6: frame x at column x, for all 375 columns.
    QCOMPARE(firstMissingPoint(image, samples, 0, 1, 1, 375), -1);
    // Amplitude 20 %: peaks of 6553 lie round(74 * 6553 / 32767) = 15 rows from the centre.
    QCOMPARE(countColour(image, QRect(0, 21, 375, 39), kWave), 0);
    // The trace with peaks 15 rows from the centre (75 - 15 = 60, 75 + 15 = 90) leaves rows 21 to
    // 59 and 91 to 149 empty.
    QCOMPARE(countColour(image, QRect(0, 91, 375, 59), kWave), 0);
    QCOMPARE(firstPixelNotIn(image, kBelowTexts, {kViewBackground, kBlack, kWave}), QString());
    // "length : 1.0 Sec" at (125, 3), opaque; nothing else in the text rows.
    QVERIFY(countColour(image, QRect(125, 3, 120, 16), kWave) > 30);
    // Rows 0 to 2 and columns 0 to 124 of the text line stay background, so the length text starts
    // at (125, 3).
    QCOMPARE(firstPixelNotIn(image, QRect(0, 0, 375, 3), {kViewBackground}), QString());
    QCOMPARE(firstPixelNotIn(image, QRect(0, 0, 125, 21), {kViewBackground}), QString());
    // The full-buffer text does not appear on a 1 s buffer.
    QCOMPARE(countColour(image, kViewArea, kFullText), 0);
    const QImage shown =
        widget<wobble::WaveformView>(w(), "singleView")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The painted widget must show the cached image inside its 2-pixel border.
    QCOMPARE(shown.copy(2, 2, 375, 150), image.convertToFormat(QImage::Format_RGB32));

    // Once the buffer holds data, the Play button is enabled and drops its grey look for its own
    // face colours.
    QVERIFY(widget<ImageButton>(w(), "singlePlayButton")->isEnabled());
    QVERIFY(!widget<ImageButton>(w(), "singlePlayButton")->isEmptyLook());
    QVERIFY(!widget<ImageButton>(w(), "singlePlayButton")->isEmptyLook());
    QCOMPARE(colourAt(widget<ImageButton>(w(), "singlePlayButton")->offImage(), 1, 0), QStringLiteral("#84e18c"));
    // Build Waveform stays toggled on as the last generator run. Build Chord and DTMF Send stay
    // off.
    QVERIFY(widget<ImageButton>(w(), "buildWaveformButton")->getToggleState());
    QCOMPARE(shownFace(widget<ImageButton>(w(), "buildWaveformButton")), QStringLiteral("on"));
    QVERIFY(!widget<ImageButton>(w(), "buildChordButton")->getToggleState());
    QVERIFY(!widget<ImageButton>(w(), "dtmfSendButton")->getToggleState());
    // The lastGenerator state names the generator whose settings a later rerun reuses.
    QCOMPARE(wb().lastGenerator, Generator::Waveform);
    // The Composite side is untouched.
    QVERIFY(widget<ImageButton>(w(), "compositePlayButton")->isEmptyLook());
    QCOMPARE(countColour(widget<wobble::WaveformView>(w(), "compositeView")->image(), kViewArea, kWave), 0);
  }

  // ---- fields, Enter and capture ----

  void enterLeavesTheFieldAndRebuilds_data() {
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("captured");
    QTest::addColumn<int>("cycles");
    // At 500 Hz for 1.0 s, the rebuilt tone has 500 downward crossings.
    QTest::newRow("frequency 500") << "frequencyField" << "500" << "Frequency 500" << 500;
    // A sweep from 440 Hz to 1000 Hz holds (440 + 1000) / 2 = 720 cycles in the second.
    QTest::newRow("sweep to 1000") << "freqStopField" << "1000" << "FreqStop 1000" << 720;
    // clang-format on
  }
  void enterLeavesTheFieldAndRebuilds() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, captured);
    QFETCH(int, cycles);
    auto* field = qobject_cast<QLineEdit*>(controlsByName(w()).value(name));
    // Building first gives a 440-crossing baseline and a generator for Enter to rerun.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    QCOMPARE(downwardCrossings(wobble::test::channelSamples(wb().singleBuffer)), 440);
    // The stop frequency field only accepts input once Sweep is on.
    if (field == widget<QLineEdit>(w(), "freqStopField")) {
      click(widget<ImageButton>(w(), "sweepButton"));
      QVERIFY(field->isEnabled());
    }
    // Capture is switched on after the build, so the recipe holds only the line written when the
    // field is left.
    captureOn();
    typeInto(field, typed);
    // Return leaves the field, moves the focus to the Single Stop button and reruns the generator.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget<ImageButton>(w(), "singleStopButton")));
    QCOMPARE(field->text(), typed);
    // The duration is unchanged, so the rebuilt buffer still holds 88200 bytes.
    QCOMPARE(wb().singleBuffer.dataSize(), 88200u);
    QCOMPARE(downwardCrossings(wobble::test::channelSamples(wb().singleBuffer)), cycles);
    // The captured line uses the field's recipe keyword, "Frequency" or "FreqStop", followed by
    // the text as typed.
    QCOMPARE(recipe(), captured);
  }

  void activatingAnotherWindowLeavesTheField() {
    captureOn();
    click(widget<QLineEdit>(w(), "frequencyField"));
    // A second top-level widget on the stack takes the activation away from the main window. It is
    // destroyed when the test returns.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // Losing activation leaves the frequency field, which captures its value even though nothing
    // was typed.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(recipe(), QStringLiteral("Frequency 440"));
    // Bringing the main window back adds no second line.
    QVERIFY(session_->showActive());
    QCOMPARE(recipe(), QStringLiteral("Frequency 440"));
  }

  void captureSequenceFromStartUp() {
    captureOn();
    // Typing "B" picks the one style that begins with it: a single selection change.
    buildBuzzSawAt220AndAdd(w());
    // The style list now shows BuzzSaw, picked by the single letter typed.
    QCOMPARE(widget<QComboBox>(w(), "styleCombo")->currentText(), QStringLiteral("BuzzSaw"));
    QCOMPARE(recipe(), QStringLiteral("Style BuzzSaw\nFrequency 220\nBuildWaveform\nAdd"));
    // Add copies the 1.0 s tone into the empty Composite buffer: 88200 bytes.
    QCOMPARE(wb().compositeBuffer.dataSize(), 88200u);
  }

  void leavingFrequencyFieldCapturesWhatTheGeneratorWrote_data() {
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("cycles");  // -1: not counted
    // Values below 20 Hz and text that is not a number both come back as 20 in the field and in
    // the captured line.
    QTest::newRow("below 20 Hz") << "5" << "20" << 20;
    QTest::newRow("no number") << "abc" << "20" << 20;
    // At 44100 the field is limited to 22049, one below half the rate. A cycles value of -1 skips
    // the crossing count.
    QTest::newRow("at Nyquist") << "30000" << "22049" << -1;
    // A fraction is kept as typed. The 440.7 Hz tone gives 441 downward crossings in its second.
    QTest::newRow("fraction kept as typed") << "440.7" << "440.7" << 441;
    // clang-format on
  }
  void leavingFrequencyFieldCapturesWhatTheGeneratorWrote() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, cycles);
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    captureOn();
    typeInto(widget<QLineEdit>(w(), "frequencyField"), typed);
    QTest::keyClick(widget<QLineEdit>(w(), "frequencyField"), Qt::Key_Return);
    QCOMPARE(widget<QLineEdit>(w(), "frequencyField")->text(), shown);
    QCOMPARE(recipe(), QStringLiteral("Frequency ") + shown);
    // The crossing count is skipped only for rows with -1.
    if (cycles >= 0) QCOMPARE(downwardCrossings(wobble::test::channelSamples(wb().singleBuffer)), cycles);
    // Leaving again without a change captures the same line again.
    click(widget<QLineEdit>(w(), "frequencyField"));
    // Clicking Stop takes the focus from the field. This leave writes the same line again, so the
    // recipe holds it twice, one line after the other.
    click(widget<ImageButton>(w(), "singleStopButton"));
    QCOMPARE(recipe(), QStringLiteral("Frequency %1\nFrequency %1").arg(shown));
  }

  void enterShortcutFollowsEditorFocus() {
    // A QTextEdit receives mouse clicks on its viewport, so the click goes there to give the
    // editor the focus.
    QTest::mouseClick(widget<QTextEdit>(w(), "recipeEditor")->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget<QTextEdit>(w(), "recipeEditor")));
    // While the editor has the focus, the Enter shortcut is off, so Return inserts a newline
    // instead of triggering an action.
    QVERIFY(!w().enterShortcutActive());
    QTest::keyClicks(widget<QTextEdit>(w(), "recipeEditor"), QStringLiteral("abc"));
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_Return);
    QTest::keyClicks(widget<QTextEdit>(w(), "recipeEditor"), QStringLiteral("def"));
    QCOMPARE(recipe(), QStringLiteral("abc\ndef"));
    // The recipeText field holds the same two lines as the editor.
    QCOMPARE(wb().recipeText, std::string("abc\ndef"));

    // Moving the focus out of the editor turns the shortcut back on.
    click(widget<ImageButton>(w(), "singleStopButton"));
    QVERIFY(w().enterShortcutActive());
    // With the shortcut active, Return in the frequency field leaves it and focuses Stop. Capture
    // is off here, so the recipe keeps only its typed text.
    typeInto(widget<QLineEdit>(w(), "frequencyField"), QStringLiteral("300"));
    QTest::keyClick(widget<QLineEdit>(w(), "frequencyField"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget<ImageButton>(w(), "singleStopButton")));
    QCOMPARE(recipe(), QStringLiteral("abc\ndef"));

    // Tab into the editor takes the shortcut away too.
    click(widget<ImageButton>(w(), "eraseRecipeButton"));
    // Erase empties the recipe.
    QCOMPARE(recipe(), QString());
    // Two Backtabs from Erase reach the editor, following the order recipeEditor,
    // buildRecipeButton, eraseRecipeButton seen in the Tab test.
    QTest::keyClick(widget<ImageButton>(w(), "eraseRecipeButton"), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget<QTextEdit>(w(), "recipeEditor")));
    QVERIFY(!w().enterShortcutActive());
  }

  void dtmfFieldTurnsLettersIntoCapitals() {
    click(widget<QLineEdit>(w(), "dtmfField"));
    // End puts the cursor after the start-up text, so the typed characters are appended to it.
    QTest::keyClick(widget<QLineEdit>(w(), "dtmfField"), Qt::Key_End);
    // The lower-case letters "ab" arrive as capitals, while "*" stays as it is.
    QTest::keyClicks(widget<QLineEdit>(w(), "dtmfField"), QStringLiteral("ab*"));
    QCOMPARE(widget<QLineEdit>(w(), "dtmfField")->text(), QStringLiteral("867-5309AB*"));
    // The panel's dtmfText follows the field as it is typed into.
    QCOMPARE(wb().panel.dtmfText, std::string("867-5309AB*"));
  }

  void styleWheelNeedsTheFocus_data() {
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("captured");
    // Without the focus, a wheel turn on the list changes nothing and captures nothing.
    QTest::newRow("another control has the focus") << false << "sine"
                                                   << "";
    // With the focus, a wheel turn moves to the next style, saw at index 1, reruns the generator
    // and captures "Style saw".
    QTest::newRow("the list has the focus") << true << "saw"
                                            << "Style saw";
  }
  void styleWheelNeedsTheFocus() {
    QFETCH(bool, focused);
    QFETCH(QString, style);
    QFETCH(QString, captured);
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    captureOn();
    // The lambda copies the Single buffer's bytes on each call, so before and after can be
    // compared.
    const auto singleSamples = [this] {
      return QByteArray(reinterpret_cast<const char*>(wb().singleBuffer.samples()),
                        static_cast<qsizetype>(wb().singleBuffer.dataSize()));
    };
    const QByteArray before = singleSamples();
    QWidget* focus =
        focused ? static_cast<QWidget*>(widget<QComboBox>(w(), "styleCombo")) : widget<QLineEdit>(w(), "dtmfField");
    // Tab focus reason is used to put the focus where the row asks before the wheel turns.
    focus->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), focus);
    // The wheel goes to the list whichever widget holds the focus.
    turnWheelDown(widget<QComboBox>(w(), "styleCombo"));
    QCOMPARE(widget<QComboBox>(w(), "styleCombo")->currentText(), style);
    QCOMPARE(wb().panel.styleIndex, focused ? 1 : 0);
    // The samples change exactly when the list had the focus.
    QCOMPARE(singleSamples() == before, !focused);
    QCOMPARE(recipe(), captured);
    // A wheel turn never moves the focus.
    QCOMPARE(QApplication::focusWidget(), focus);
  }

  // ---- sliders ----

  void sliderPress_data() {
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("knob");
    QTest::addColumn<QString>("captured");
    // Value trunc(x / p) + 1 with p = 145 / maximum; knob v * p - 4.5 rounded, kept
    // within 0..138.
    QTest::newRow("amplitude at 0") << "amplitudeSlider" << 0 << "0" << 0 << "Amplitude 0";
    // For example, at x 144: trunc(144 / 1.45) + 1 = 100, and the knob at 100 * 1.45 - 4.5 = 140.5
    // is kept at 138.
    QTest::newRow("amplitude at 144") << "amplitudeSlider" << 144 << "100" << 138 << "Amplitude 100";
    // At duration x 0 the value is 1, shown as 0.1 s. The knob at 1.45 - 4.5 = -3.05 is kept at 0.
    QTest::newRow("duration at 0") << "durationSlider" << 0 << "0.1" << 0 << "Duration 0.1";
    // At x 72: trunc(72 / 1.45) + 1 = 50, shown as 5.0 s. The knob is at 50 * 1.45 - 4.5 = 68.
    QTest::newRow("duration at 72") << "durationSlider" << 72 << "5.0" << 68 << "Duration 5.0";
    QTest::newRow("duration at 144") << "durationSlider" << 144 << "10.0" << 138 << "Duration 10.0";
    // clang-format on
  }
  void sliderPress() {
    QFETCH(QString, name);
    QFETCH(int, x);
    QFETCH(QString, label);
    QFETCH(int, knob);
    QFETCH(QString, captured);
    auto* slider = qobject_cast<wobble::CanvasSlider*>(controlsByName(w()).value(name));
    // Each slider has its own value label beside it in the generator panel.
    QLabel* valueLabel = name == QStringLiteral("durationSlider") ? widget<QLabel>(w(), "durationValueLabel")
                                                                  : widget<QLabel>(w(), "amplitudeValueLabel");
    captureOn();
    // A press alone already sets the label and moves the knob.
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderPoint(x));
    QCOMPARE(valueLabel->text(), label);
    QCOMPARE(slider->knobX(), knob);
    // Nothing is captured until the button is released.
    QCOMPARE(recipe(), QString());
    // Drawing area 145 x 21: band rows 8..14 (t = 7), knob 7 wide over rows 1..19.
    const QImage& canvas = slider->canvas();
    // Column knob + 3 is the middle of the 7-pixel knob. The knob colour shows both in the band
    // (row 10) and above it (row 2).
    QCOMPARE(colourAt(canvas, knob + 3, 10), QStringLiteral("#605b50"));
    QCOMPARE(colourAt(canvas, knob + 3, 2), QStringLiteral("#605b50"));
    // At knob 0 there is no column to the left of the knob to check.
    if (knob > 0) {
      QCOMPARE(colourAt(canvas, knob - 1, 8), QStringLiteral("#ff5f5f"));
      QCOMPARE(colourAt(canvas, knob - 1, 14), QStringLiteral("#ff5f5f"));
      QCOMPARE(colourAt(canvas, knob - 1, 7), kWindowColour);
      QCOMPARE(colourAt(canvas, knob - 1, 15), kWindowColour);
    }
    // The right part of the band is only checked when the knob does not reach column 144.
    if (knob + 7 < 145) {
      QCOMPARE(colourAt(canvas, knob + 8, 11), QStringLiteral("#91a148"));
      QCOMPARE(colourAt(canvas, 144, 8), QStringLiteral("#91a148"));
      QCOMPARE(colourAt(canvas, 144, 3), kWindowColour);
    }
    // The grab includes the 2-pixel border, so canvas coordinates shift by 2 in each direction.
    const QImage shown = slider->grab().toImage();
    QCOMPARE(colourAt(shown, knob + 3 + 2, 10 + 2), QStringLiteral("#605b50"));
    // The release writes the captured line, such as "Duration 5.0".
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderPoint(x));
    QCOMPARE(recipe(), captured);
  }

  void sliderDragRerunsOnlyOnRelease() {
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    captureOn();
    QTest::mousePress(widget<wobble::CanvasSlider>(w(), "durationSlider"), Qt::LeftButton, {}, sliderPoint(0));
    // The press at x 0 sets the value to 1, shown as 0.1.
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("0.1"));
    // trunc(50 / 1.45) + 1 = 35, trunc(100 / 1.45) + 1 = 69.
    QTest::mouseMove(widget<wobble::CanvasSlider>(w(), "durationSlider"), sliderPoint(50));
    // While dragging, the label follows the pointer, but the buffer keeps its 1.0 s size.
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("3.5"));
    QCOMPARE(wb().singleBuffer.dataSize(), 88200u);
    QTest::mouseMove(widget<wobble::CanvasSlider>(w(), "durationSlider"), sliderPoint(100));
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("6.9"));
    QCOMPARE(wb().singleBuffer.dataSize(), 88200u);
    QCOMPARE(recipe(), QString());
    // The release reruns the generator with the last value, 6.9 s.
    QTest::mouseRelease(widget<wobble::CanvasSlider>(w(), "durationSlider"), Qt::LeftButton, {}, sliderPoint(100));
    // 6.9 s * 44100 * 2 bytes.
    QCOMPARE(wb().singleBuffer.dataSize(), 608580u);
    // Only the release value is captured. The values passed on the way are not.
    QCOMPARE(recipe(), QStringLiteral("Duration 6.9"));
    // Moving with no button held changes nothing.
    QTest::mouseMove(widget<wobble::CanvasSlider>(w(), "durationSlider"), sliderPoint(10));
    // The label stays at 6.9, so a move with no button held is ignored.
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("6.9"));
  }

  void sliderDraggedPastAnEnd_data() {
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("farAway");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("knob");
    QTest::addColumn<QString>("captured");
    // Past the right end the value is the maximum (knob at 145 - 7); past the left end, 1.
    QTest::newRow("amplitude past right") << "amplitudeSlider" << QPoint(600, 90) << "100" << 138 << "Amplitude 100";
    QTest::newRow("amplitude past left") << "amplitudeSlider" << QPoint(-600, -90) << "0" << 0 << "Amplitude 0";
    QTest::newRow("duration past right") << "durationSlider" << QPoint(600, -90) << "10.0" << 138 << "Duration 10.0";
    QTest::newRow("duration past left") << "durationSlider" << QPoint(-600, 90) << "0.1" << 0 << "Duration 0.1";
    // clang-format on
  }
  void sliderDraggedPastAnEnd() {
    QFETCH(QString, name);
    QFETCH(QPoint, farAway);
    QFETCH(QString, label);
    QFETCH(int, knob);
    QFETCH(QString, captured);
    auto* slider = qobject_cast<wobble::CanvasSlider*>(controlsByName(w()).value(name));
    QLabel* valueLabel = name == QStringLiteral("durationSlider") ? widget<QLabel>(w(), "durationValueLabel")
                                                                  : widget<QLabel>(w(), "amplitudeValueLabel");
    captureOn();
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderPoint(72));
    // A single move far outside the slider clamps the value at once.
    QTest::mouseMove(slider, farAway);
    // The label already shows the end value before any put-back move.
    QCOMPARE(valueLabel->text(), label);
    // The slider puts the pointer back inside its drawing area; the window system then
    // reports a move to where the pointer now is, with the button still held.
    const QPoint putBack = slider->mapFromGlobal(QCursor::pos());
    // The rect (2, 2, 145, 21) is the drawing area inside the 2-pixel border, in widget
    // coordinates.
    QVERIFY2(QRect(2, 2, 145, 21).contains(putBack),
             qPrintable(QStringLiteral("pointer at (%1, %2)").arg(putBack.x()).arg(putBack.y())));
    // This replays the move that the window system would send after the pointer was put back.
    QTest::mouseMove(slider, putBack);
    // Releasing inside the area must not undo the clamped value.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, putBack);
    QCOMPARE(valueLabel->text(), label);
    QCOMPARE(slider->knobX(), knob);
    const QImage shown = slider->grab().toImage();
    // The knob centre in the grab sits at border 2 + knob + 3 on row 2 + 10.
    QCOMPARE(colourAt(shown, 2 + knob + 3, 2 + 10), QStringLiteral("#605b50"));
    QCOMPARE(recipe(), captured);
  }

  // ---- the blink ----

  void chordBlinkAlternatesAndStops() {
    // A single note click turns the note on without any blink.
    click(widget<ImageButton>(w(), "noteButton0"));
    QCOMPARE(shownFace(widget<ImageButton>(w(), "noteButton0")), QStringLiteral("on"));
    QCOMPARE(wb().blinkingButton, BlinkButton::None);  // Build Chord is not on
    // Build Chord is switched on first, so the next note change makes its settings differ from the
    // last build.
    click(widget<ImageButton>(w(), "buildChordButton"));
    QCOMPARE(shownFace(widget<ImageButton>(w(), "buildChordButton")), QStringLiteral("on"));
    click(widget<ImageButton>(w(), "noteButton4"));
    QCOMPARE(wb().blinkingButton, BlinkButton::BuildChord);
    // The top row of the on face is sampled for 1.5 s. Both blink colours must appear, and nothing
    // else may.
    const QStringList seen = watchOnFaceTop(widget<ImageButton>(w(), "buildChordButton"), 1500);
    QVERIFY2(seen.contains(kBlinkRed) && seen.contains(kBlinkYellow), qPrintable(seen.join(' ')));
    for (const QString& c : seen) QVERIFY2(c == kBlinkRed || c == kBlinkYellow, qPrintable(c));
    // The button keeps its on face throughout the blink. Only that face's colours alternate.
    QCOMPARE(shownFace(widget<ImageButton>(w(), "buildChordButton")), QStringLiteral("on"));

    // A second click on Build Chord stops the blink and restores the yellow-to-green on face.
    click(widget<ImageButton>(w(), "buildChordButton"));
    QCOMPARE(wb().blinkingButton, BlinkButton::None);
    QCOMPARE(colourAt(widget<ImageButton>(w(), "buildChordButton")->onImage(), 1, 0), kBlinkYellow);
    // Row 24 is the last row of a 25-row face. With these colours, the tolerance works out to 84 /
    // 25 + 1 = 4.
    QVERIFY(near(widget<ImageButton>(w(), "buildChordButton")->onImage().pixel(1, 24), QColor(0xC9FF14),
                 lastRowTolerance(QColor(0xFFFF68), QColor(0xC9FF14), 25)));
    // For 800 ms after the stop, only the resting yellow is seen.
    QCOMPARE(watchOnFaceTop(widget<ImageButton>(w(), "buildChordButton"), 800), QStringList{kBlinkYellow});
  }

  void dtmfBlinksWhileItsInputsChange() {
    // DTMF Send turns on as the generator and rewrites the spin's text.
    click(widget<ImageButton>(w(), "dtmfSendButton"));
    QVERIFY(widget<ImageButton>(w(), "dtmfSendButton")->getToggleState());
    // The program rewrote the spin's text; that is no user edit.
    QCOMPARE(wb().blinkingButton, BlinkButton::None);
    click(widget<QLineEdit>(w(), "dtmfField"));
    QTest::keyClick(widget<QLineEdit>(w(), "dtmfField"), Qt::Key_End);
    // One digit typed in the field makes the settings differ, so Send starts blinking.
    QTest::keyClick(widget<QLineEdit>(w(), "dtmfField"), Qt::Key_1);
    QCOMPARE(wb().blinkingButton, BlinkButton::DtmfSend);
    const QStringList seen = watchOnFaceTop(widget<ImageButton>(w(), "dtmfSendButton"), 1500);
    QVERIFY2(seen.contains(kBlinkRed) && seen.contains(kBlinkYellow), qPrintable(seen.join(' ')));
    // Sending again rebuilds with the new text and ends the blink.
    click(widget<ImageButton>(w(), "dtmfSendButton"));
    QCOMPARE(wb().blinkingButton, BlinkButton::None);
    QCOMPARE(colourAt(widget<ImageButton>(w(), "dtmfSendButton")->onImage(), 1, 0), kBlinkYellow);

    // An arrow step of the spin blinks it as well.
    QTest::keyClick(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin"), Qt::Key_Up);
    QCOMPARE(wb().blinkingButton, BlinkButton::DtmfSend);
  }

  void blinkStopsOnlyOnGeneratorInputs_data() {
    // clang-format off
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("stops");
    // Rows marked true are inputs of a generator, or a run of one, and must end the Build Chord
    // blink. Rows marked false must leave it running.
    QTest::newRow("leave frequency field") << "leave frequency field" << true;
    QTest::newRow("style change") << "style change" << true;
    QTest::newRow("amplitude release") << "amplitude release" << true;
    QTest::newRow("sweep") << "sweep" << true;
    QTest::newRow("fade in") << "fade in" << true;
    QTest::newRow("fade out") << "fade out" << true;
    QTest::newRow("reset") << "reset" << true;
    QTest::newRow("build waveform") << "build waveform" << true;
    QTest::newRow("dtmf send") << "dtmf send" << true;
    // Playback, looping, buffer operations, spans, format commands and another note leave the
    // blink untouched.
    QTest::newRow("play") << "play" << false;
    QTest::newRow("stop") << "stop" << false;
    QTest::newRow("loop") << "loop" << false;
    QTest::newRow("clear") << "clear" << false;
    QTest::newRow("add") << "add" << false;
    QTest::newRow("span bar") << "span bar" << false;
    QTest::newRow("format command") << "format command" << false;
    QTest::newRow("another note") << "another note" << false;
    // clang-format on
  }
  void blinkStopsOnlyOnGeneratorInputs() {
    QFETCH(QString, action);
    QFETCH(bool, stops);
    // Every row starts with the chord blink running.
    startChordBlink();
    // Each branch performs exactly one user action named by the row.
    if (action == "leave frequency field") {
      click(widget<QLineEdit>(w(), "frequencyField"));
      // The field is left by clicking Stop, the same way as in
      // leavingFrequencyFieldCapturesWhatTheGeneratorWrote.
      click(widget<ImageButton>(w(), "singleStopButton"));
    } else if (action == "style change") {
      QTest::keyClick(widget<QComboBox>(w(), "styleCombo"), Qt::Key_Down);
    } else if (action == "amplitude release") {
      // A press alone on the amplitude slider must not stop the blink; the release does.
      QTest::mousePress(widget<wobble::CanvasSlider>(w(), "amplitudeSlider"), Qt::LeftButton, {}, sliderPoint(60));
      QCOMPARE(wb().blinkingButton, BlinkButton::BuildChord);  // not before the release
      QTest::mouseRelease(widget<wobble::CanvasSlider>(w(), "amplitudeSlider"), Qt::LeftButton, {}, sliderPoint(60));
    } else if (action == "sweep") {
      click(widget<ImageButton>(w(), "sweepButton"));
    } else if (action == "fade in") {
      click(widget<ImageButton>(w(), "fadeInButton"));
    } else if (action == "fade out") {
      click(widget<ImageButton>(w(), "fadeOutButton"));
    } else if (action == "reset") {
      click(widget<ImageButton>(w(), "resetButton"));
    } else if (action == "build waveform") {
      click(widget<ImageButton>(w(), "buildWaveformButton"));
    } else if (action == "dtmf send") {
      click(widget<ImageButton>(w(), "dtmfSendButton"));
    } else if (action == "play") {
      click(widget<ImageButton>(w(), "singlePlayButton"));
    } else if (action == "stop") {
      click(widget<ImageButton>(w(), "singleStopButton"));
    } else if (action == "loop") {
      click(widget<ImageButton>(w(), "compositeLoopButton"));
    } else if (action == "clear") {
      click(widget<ImageButton>(w(), "clearButton"));
    } else if (action == "add") {
      click(widget<ImageButton>(w(), "addButton"));
    } else if (action == "span bar") {
      // One Right press moves the Single span bar from 6 to 7.
      QTest::keyClick(widget<QSlider>(w(), "singleSpanBar"), Qt::Key_Right);
    } else if (action == "format command") {
      // Command 1 is the stereo item according to the menu table.
      w().commandAction(1)->trigger();
    } else if (action == "another note") {
      click(widget<ImageButton>(w(), "noteButton7"));
    }
    // A stopped blink also leaves the resting yellow on-face top.
    if (stops) {
      QCOMPARE(wb().blinkingButton, BlinkButton::None);
      QCOMPARE(colourAt(widget<ImageButton>(w(), "buildChordButton")->onImage(), 1, 0), kBlinkYellow);
    } else {
      QCOMPARE(wb().blinkingButton, BlinkButton::BuildChord);
      // 1100 ms is long enough to see both colours of a running blink.
      const QStringList seen = watchOnFaceTop(widget<ImageButton>(w(), "buildChordButton"), 1100);
      QVERIFY2(seen.contains(kBlinkRed) && seen.contains(kBlinkYellow), qPrintable(seen.join(' ')));
    }
  }

  // ---- DTMF Send and the duration spin ----

  void emptyDtmfSendDisablesDurationAndFrequency() {
    // The build gives a tone to compare against and makes Build Waveform the current generator.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    captureOn();
    // Typing an empty string clears the DTMF field.
    typeInto(widget<QLineEdit>(w(), "dtmfField"), QString());
    QCOMPARE(widget<QLineEdit>(w(), "dtmfField")->text(), QString());
    // The Single buffer bytes are kept to show that an empty Send writes nothing.
    const std::vector<unsigned char> before = dataBytes(wb().singleBuffer);
    // Send with no digits disables the duration slider and the frequency field, and makes DTMF the
    // last generator.
    click(widget<ImageButton>(w(), "dtmfSendButton"));
    QVERIFY(!widget<wobble::CanvasSlider>(w(), "durationSlider")->isEnabled());
    QVERIFY(!widget<QLineEdit>(w(), "frequencyField")->isEnabled());
    QCOMPARE(wb().lastGenerator, Generator::Dtmf);
    // No tone, no line, and the generator buttons keep their looks.
    QVERIFY(dataBytes(wb().singleBuffer) == before);
    QCOMPARE(recipe(), QString());
    QVERIFY(widget<ImageButton>(w(), "buildWaveformButton")->getToggleState());
    QVERIFY(!widget<ImageButton>(w(), "dtmfSendButton")->getToggleState());
    // A disabled slider gets no mouse events.
    QTest::mousePress(widget<wobble::CanvasSlider>(w(), "durationSlider"), Qt::LeftButton, {}, sliderPoint(144));
    QTest::mouseRelease(widget<wobble::CanvasSlider>(w(), "durationSlider"), Qt::LeftButton, {}, sliderPoint(144));
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("1.0"));

    // Build Waveform enables both controls again and captures its line.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    QVERIFY(widget<wobble::CanvasSlider>(w(), "durationSlider")->isEnabled());
    QVERIFY(widget<QLineEdit>(w(), "frequencyField")->isEnabled());
    QCOMPARE(recipe(), QStringLiteral("BuildWaveform"));
  }

  void typedSpinValue_data() {
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("afterEnter");
    // Typed seconds become tenths with ties going to even: 0.25 gives 2 and 0.75 gives 8.
    QTest::newRow("0.25 rounds to even") << "0.25" << 2 << "0.2";
    QTest::newRow("0.75 rounds to even") << "0.75" << 8 << "0.8";
    // Values with no tie convert directly, so 0.3 gives 3 and 1.0 gives 10.
    QTest::newRow("0.3") << "0.3" << 3 << "0.3";
    QTest::newRow("1.0") << "1.0" << 10 << "1.0";
    // clang-format on
  }
  void typedSpinValue() {
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, afterEnter);
    // The text goes into the spin's inner edit box, the same way the user types.
    typeInto(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->editBox(), typed);
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->value(), value);
    // Until Enter is pressed, the spin keeps the text as typed.
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->text(), typed);
    // Enter rewrites the text from the value, for example "0.25" becomes "0.2".
    pressEnter(w());
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->text(), afterEnter);
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->value(), value);
  }

  void spinArrowsWriteTheText() {
    // Up steps the value from 1 to 2 and rewrites the text as "0.2".
    QTest::keyClick(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin"), Qt::Key_Up);
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->value(), 2);
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->text(), QStringLiteral("0.2"));
    // Two Downs from 2 end at 1. The second one changes nothing, because the spin does not go
    // below 1.
    QTest::keyClick(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin"), Qt::Key_Down);
    QTest::keyClick(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin"), Qt::Key_Down);
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->value(), 1);
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->text(), QStringLiteral("0.1"));
    // A click on the up arrow.
    QStyleOptionSpinBox option;
    option.initFrom(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin"));
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    option.frame = true;
    const QRect up = widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")
                         ->style()
                         ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp,
                                          widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin"));
    // A mouse click in the middle of the up arrow steps the value just like the key does.
    QTest::mouseClick(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin"), Qt::LeftButton, {}, up.center());
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->value(), 2);
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->text(), QStringLiteral("0.2"));
  }

  // ---- spans and view start ----

  void spanLabels_data() {
    // clang-format off
    QTest::addColumn<int>("rateCommand");  // -1: the start-up rate, 44100
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("label");
    // 1000 / rate * 379 ms, times (s - 5) above span 5, divided by (7 - s) up to it.
    QTest::newRow("44100 span 1") << -1 << 1 << "1.432 mS";
    QTest::newRow("44100 span 5") << -1 << 5 << "4.297 mS";
    QTest::newRow("44100 span 6") << -1 << 6 << "8.594 mS";
    // Above span 5 the label multiplies instead. Span 7 doubles the span-6 value, and span 17
    // multiplies it by 12.
    QTest::newRow("44100 span 7") << -1 << 7 << "17.18 mS";
    QTest::newRow("44100 span 17") << -1 << 17 << "103.1 mS";
    // Command 4 sets the 5512.5 rate, which buffers hold as 5513. At span 6 that gives 1000 / 5513
    // * 379 ms.
    QTest::newRow("5513 span 6") << 4 << 6 << "68.74 mS";
    QTest::newRow("5513 span 17") << 4 << 17 << "824.9 mS";
    // Command 8 sets 48000, so span 1 is 1000 / 48000 * 379 / 6 = 1.315 ms.
    QTest::newRow("48000 span 1") << 8 << 1 << "1.315 mS";
    // clang-format on
  }
  void spanLabels() {
    QFETCH(int, rateCommand);
    QFETCH(int, span);
    QFETCH(QString, label);
    // A rate of -1 keeps the start-up rate.
    if (rateCommand >= 0) w().runCommand(rateCommand);
    // Both bars follow the same rule for their own pane.
    setSpan(widget<QSlider>(w(), "singleSpanBar"), span);
    QCOMPARE(widget<QLabel>(w(), "singleSpanLabel")->text(), label);
    setSpan(widget<QSlider>(w(), "compositeSpanBar"), span);
    QCOMPARE(widget<QLabel>(w(), "compositeSpanLabel")->text(), label);
  }

  void viewStartFollowsTheScrollBar() {
    // A 1.0 s buffer gives the scroll bar a range to move in.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    // 1.0 s at span 6: half a span 4.2971 ms, 232.72 half-spans; maximum round(232.72 +
    // 4.30 - 2) = 235 and page 4, so positions 0..232.
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->maximum(), 232);
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->pageStep(), 4);
    // The label shows the view start in seconds with six decimals.
    QCOMPARE(widget<QLabel>(w(), "singleViewStartLabel")->text(), QStringLiteral("0.000000 Sec"));
    const std::vector<double> samples = wobble::test::channelSamples(wb().singleBuffer);

    // The right arrow moves one half-span: 1 / 232.72 s, frame trunc(189.5) = 189.
    QTest::mouseClick(widget<QScrollBar>(w(), "singleScrollBar"), Qt::LeftButton, {},
                      QPoint(widget<QScrollBar>(w(), "singleScrollBar")->width() - 4,
                             widget<QScrollBar>(w(), "singleScrollBar")->height() / 2));
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->value(), 1);
    QCOMPARE(widget<QLabel>(w(), "singleViewStartLabel")->text(), QStringLiteral("0.004297 Sec"));
    // From frame 189, the view again shows one frame per column across all 375 columns.
    QCOMPARE(firstMissingPoint(widget<wobble::WaveformView>(w(), "singleView")->image(), samples, 189, 1, 1, 375), -1);

    // The end: 232 / 232.72 s, frame 43964; the 136 frames left fill columns 0..135.
    widget<QScrollBar>(w(), "singleScrollBar")->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->value(), 232);
    QCOMPARE(widget<QLabel>(w(), "singleViewStartLabel")->text(), QStringLiteral("0.996916 Sec"));
    const QImage& image = widget<wobble::WaveformView>(w(), "singleView")->image();
    // Only 136 frames remain after frame 43964, and they fill columns 0 to 135.
    QCOMPARE(firstMissingPoint(image, samples, 43964, 1, 1, 136), -1);
    // Columns from 137 onward show no trace below the text line.
    QCOMPARE(countColour(image, QRect(137, 21, 238, 129), kWave), 0);

    // A span change puts the view back at the start; span 7 has maximum round(116.36 +
    // 8.59 - 2) = 123 and page 9.
    QTest::keyClick(widget<QSlider>(w(), "singleSpanBar"), Qt::Key_Right);
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->value(), 0);
    QCOMPARE(widget<QLabel>(w(), "singleViewStartLabel")->text(), QStringLiteral("0.000000 Sec"));
    QCOMPARE(widget<QLabel>(w(), "singleSpanLabel")->text(), QStringLiteral("17.18 mS"));
    // The new maximum is 123 - 9 + 1 = 115, by the same rule as 232 above.
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->maximum(), 123 - 9 + 1);
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->pageStep(), 9);
  }

  void viewDrawsFramesAtSpan_data() {
    // clang-format off
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("xStep");
    QTest::addColumn<int>("frameStep");
    QTest::addColumn<int>("points");
    // At span 1 the frames are 6 pixels apart, so 63 columns reach x 372.
    QTest::newRow("span 1: 63 frames 6 pixels apart") << 1 << 6 << 1 << 63;
    // At span 4 the frames are 3 pixels apart, so 125 frames fill the 375 columns exactly.
    QTest::newRow("span 4: 3 pixels a frame") << 4 << 3 << 1 << 125;
    QTest::newRow("span 6: a frame a pixel") << 6 << 1 << 1 << 375;
    // From span 7 up, each column skips frames. Span 9 shows every 4th, so 375 columns cover 1500
    // frames.
    QTest::newRow("span 9: every 4th frame") << 9 << 1 << 4 << 375;
    // Span 17 shows every 12th frame, so 375 columns cover 4500 frames.
    QTest::newRow("span 17: every 12th frame") << 17 << 1 << 12 << 375;
    // clang-format on
  }
  void viewDrawsFramesAtSpan() {
    QFETCH(int, span);
    QFETCH(int, xStep);
    QFETCH(int, frameStep);
    QFETCH(int, points);
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    setSpan(widget<QSlider>(w(), "singleSpanBar"), span);
    const std::vector<double> samples = wobble::test::channelSamples(wb().singleBuffer);
    // xStep and frameStep come from the row, so one check covers both the spread-out and the
    // thinned-out spans.
    QCOMPARE(firstMissingPoint(widget<wobble::WaveformView>(w(), "singleView")->image(), samples, 0, xStep,
                               static_cast<std::size_t>(frameStep), points),
             -1);
  }

  // ---- the Composite buffer ----

  void compositeFillsAndShowsBufferFull() {
    // x 144 sets the maximum duration, 10.0 s.
    setDurationAt(144);
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("10.0"));
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    // 10 s * 44100 * 2 bytes = 882000.
    QCOMPARE(wb().singleBuffer.dataSize(), 882000u);
    // After the first Append, the Composite buffer holds half of its 20 s capacity, and the full
    // flag stays clear.
    click(widget<ImageButton>(w(), "appendButton"));
    QCOMPARE(wb().fullFlags & wobble::kCompositeFullBit, 0);
    QCOMPARE(countColour(widget<wobble::WaveformView>(w(), "compositeView")->image(), kViewArea, kFullText), 0);
    // 20 s hold 1764000 bytes; lengthening stops 2 bytes short of that.
    click(widget<ImageButton>(w(), "appendButton"));
    QVERIFY(wb().fullFlags & wobble::kCompositeFullBit);
    QCOMPARE(wb().compositeBuffer.dataSize(), 1763998u);
    const QImage& image = widget<wobble::WaveformView>(w(), "compositeView")->image();
    // The full text sits in the text line, starting near x 10, while the length text keeps its
    // place at x 125.
    QVERIFY(countColour(image, QRect(10, 3, 90, 16), kFullText) > 30);
    // The full text is only drawn in the band from x 10 to x 124.
    QCOMPARE(countColour(image, QRect(0, 0, 10, 150), kFullText), 0);
    QCOMPARE(countColour(image, QRect(125, 0, 250, 150), kFullText), 0);
    QVERIFY(countColour(image, QRect(125, 3, 120, 16), kWave) > 30);
    QVERIFY(widget<ImageButton>(w(), "compositePlayButton")->isEnabled());
    // The Single view does not show it.
    QCOMPARE(countColour(widget<wobble::WaveformView>(w(), "singleView")->image(), kViewArea, kFullText), 0);

    // Clear empties the buffer, redraws an empty view and gives Play its grey disabled look again.
    click(widget<ImageButton>(w(), "clearButton"));
    QCOMPARE(wb().compositeBuffer.dataSize(), 0u);
    QCOMPARE(firstPixelNotIn(widget<wobble::WaveformView>(w(), "compositeView")->image(), QRect(0, 0, 375, 75),
                             {kViewBackground}),
             QString());
    QVERIFY(widget<ImageButton>(w(), "compositePlayButton")->isEmptyLook());
    QVERIFY(!widget<ImageButton>(w(), "compositePlayButton")->isEnabled());
  }

  void resetLeavesWhatIsNotPanel() {
    // Capture is switched on so that every later step adds a line and the recipe can be checked as
    // a whole after Reset.
    captureOn();
    click(widget<ImageButton>(w(), "singleLoopButton"));
    click(widget<ImageButton>(w(), "compositeLoopButton"));
    // The Composite span is set before the Append, so the Composite scroll bar has range at span
    // 5.
    setSpan(widget<QSlider>(w(), "compositeSpanBar"), 5);
    setDurationAt(144);
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "appendButton"));
    setSpan(widget<QSlider>(w(), "singleSpanBar"), 8);
    // Three clicks on the right arrow move the Composite view start to position 3.
    for (int i = 0; i < 3; ++i) {
      QTest::mouseClick(widget<QScrollBar>(w(), "compositeScrollBar"), Qt::LeftButton, {},
                        QPoint(widget<QScrollBar>(w(), "compositeScrollBar")->width() - 4,
                               widget<QScrollBar>(w(), "compositeScrollBar")->height() / 2));
    }
    QCOMPARE(widget<QScrollBar>(w(), "compositeScrollBar")->value(), 3);
    // Typing B selects BuzzSaw in the style list.
    QTest::keyClick(widget<QComboBox>(w(), "styleCombo"), Qt::Key_B);
    click(widget<ImageButton>(w(), "sweepButton"));
    // The stop field accepts text because Sweep was turned on by the click before.
    typeInto(widget<QLineEdit>(w(), "freqStopField"), QStringLiteral("1200"));
    typeInto(widget<QLineEdit>(w(), "frequencyField"), QStringLiteral("300"));
    // Enter leaves the frequency field and reruns the generator.
    pressEnter(w());
    typeInto(widget<QLineEdit>(w(), "dtmfField"), QStringLiteral("12"));
    // Up on the spin sets 0.2 s, a DTMF input that Reset must restore.
    QTest::keyClick(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin"), Qt::Key_Up);
    click(widget<ImageButton>(w(), "noteButton2"));
    QTest::mousePress(widget<wobble::CanvasSlider>(w(), "amplitudeSlider"), Qt::LeftButton, {}, sliderPoint(100));
    QTest::mouseRelease(widget<wobble::CanvasSlider>(w(), "amplitudeSlider"), Qt::LeftButton, {}, sliderPoint(100));
    // These snapshots hold everything outside the panel that Reset must leave alone.
    const QString recipeBefore = recipe();
    const std::vector<unsigned char> compositeBefore = dataBytes(wb().compositeBuffer);
    const QImage compositeViewBefore = widget<wobble::WaveformView>(w(), "compositeView")->image();
    const QString compositeStartBefore = widget<QLabel>(w(), "compositeViewStartLabel")->text();

    // Reset is clicked with every panel input changed and capture on.
    click(widget<ImageButton>(w(), "resetButton"));

    // Kept: capture, Loop toggles, spans, the Composite side and the recipe (which gains
    // only the Reset line).
    QCOMPARE(recipe(), recipeBefore + QStringLiteral("\nReset"));
    QVERIFY(wb().captureOn);
    QCOMPARE(shownFace(widget<ImageButton>(w(), "captureButton")), QStringLiteral("on"));
    QVERIFY(widget<ImageButton>(w(), "singleLoopButton")->getToggleState());
    QVERIFY(widget<ImageButton>(w(), "compositeLoopButton")->getToggleState());
    // Both span bars keep their values.
    QCOMPARE(widget<QSlider>(w(), "singleSpanBar")->value(), 8);
    QCOMPARE(widget<QSlider>(w(), "compositeSpanBar")->value(), 5);
    // Reset does not touch the Composite view start or its label.
    QCOMPARE(widget<QScrollBar>(w(), "compositeScrollBar")->value(), 3);
    QCOMPARE(widget<QLabel>(w(), "compositeViewStartLabel")->text(), compositeStartBefore);
    // The Composite bytes and the drawn Composite view stay the same to the byte and to the pixel.
    QVERIFY(dataBytes(wb().compositeBuffer) == compositeBefore);
    QCOMPARE(widget<wobble::WaveformView>(w(), "compositeView")->image(), compositeViewBefore);
    QVERIFY(widget<ImageButton>(w(), "compositePlayButton")->isEnabled());

    // Restored: the panel, and an empty Single buffer.
    QCOMPARE(widget<QLineEdit>(w(), "frequencyField")->text(), QStringLiteral("440"));
    QCOMPARE(widget<QComboBox>(w(), "styleCombo")->currentText(), QStringLiteral("sine"));
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("1.0"));
    // The knob positions also return to 10 and 26.
    QCOMPARE(widget<wobble::CanvasSlider>(w(), "durationSlider")->knobX(), 10);
    QCOMPARE(widget<QLabel>(w(), "amplitudeValueLabel")->text(), QStringLiteral("20"));
    QCOMPARE(widget<wobble::CanvasSlider>(w(), "amplitudeSlider")->knobX(), 26);
    QCOMPARE(widget<QLineEdit>(w(), "freqStopField")->text(), QStringLiteral("880"));
    QVERIFY(!widget<QLineEdit>(w(), "freqStopField")->isEnabled());
    QCOMPARE(shownFace(widget<ImageButton>(w(), "sweepButton")), QStringLiteral("off"));
    QCOMPARE(widget<QLineEdit>(w(), "dtmfField")->text(), QStringLiteral("867-5309"));
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->text(), QStringLiteral("0.1"));
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->value(), 1);
    QVERIFY(!widget<ImageButton>(w(), "noteButton2")->getToggleState());
    QVERIFY(!widget<ImageButton>(w(), "buildWaveformButton")->getToggleState());
    // No generator remains: the Single buffer is emptied, the view scrolls back to 0, and Play
    // turns grey.
    QCOMPARE(wb().lastGenerator, Generator::None);
    QCOMPARE(wb().singleBuffer.dataSize(), 0u);
    QVERIFY(widget<ImageButton>(w(), "singlePlayButton")->isEmptyLook());
    QCOMPARE(widget<QScrollBar>(w(), "singleScrollBar")->value(), 0);
    QCOMPARE(countColour(widget<wobble::WaveformView>(w(), "singleView")->image(), kViewArea, kWave), 0);
  }

  // ---- output format ----

  void formatCommands_data() {
    // clang-format off
    QTest::addColumn<int>("id");
    // "field" is the status field that must change. The other two must keep their text.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bytesPerSample");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("oneSecondBytes");
    // Status texts are compared with their trailing spaces, exactly as this table holds them.
    QTest::newRow("0 mono") << 0 << 0 << "Channels: mono  "
        << QList<int>{0, 3, 7} << 1 << 2 << 44100 << 88200;
    QTest::newRow("1 stereo") << 1 << 0 << "Channels: stereo"
        << QList<int>{1, 3, 7} << 2 << 2 << 44100 << 176400;
    // At 8 bits, one mono second is 44100 bytes.
    QTest::newRow("2 8 bits") << 2 << 1 << "Resolution: 8 bits "
        << QList<int>{0, 2, 7} << 1 << 1 << 44100 << 44100;
    QTest::newRow("3 16 bits") << 3 << 1 << "Resolution: 16 bits"
        << QList<int>{0, 3, 7} << 1 << 2 << 44100 << 88200;
    // At 5512.5 the buffers report 5513, so one second is 5513 * 2 = 11026 bytes.
    QTest::newRow("4 5512.5") << 4 << 2 << "Sample rate: 5512.5"
        << QList<int>{0, 3, 4} << 1 << 2 << 5513 << 11026;
    QTest::newRow("5 11025") << 5 << 2 << "Sample rate: 11025"
        << QList<int>{0, 3, 5} << 1 << 2 << 11025 << 22050;
    QTest::newRow("6 22050") << 6 << 2 << "Sample rate: 22050"
        << QList<int>{0, 3, 6} << 1 << 2 << 22050 << 44100;
    QTest::newRow("7 44100") << 7 << 2 << "Sample rate: 44100"
        << QList<int>{0, 3, 7} << 1 << 2 << 44100 << 88200;
    QTest::newRow("8 48000") << 8 << 2 << "Sample rate: 48000"
        << QList<int>{0, 3, 8} << 1 << 2 << 48000 << 96000;
    // clang-format on
  }
  void formatCommands() {
    QFETCH(int, id);
    QFETCH(int, field);
    QFETCH(QString, status);
    QFETCH(QList<int>, checked);
    QFETCH(int, channels);
    QFETCH(int, bytesPerSample);
    QFETCH(int, rate);
    QFETCH(int, oneSecondBytes);
    // Build and Add give a tone to rerun and a Composite buffer to empty.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "addButton"));
    captureOn();
    // The texts of all three fields are kept so that only the targeted one is allowed to change.
    const QStringList otherStatus = {w().statusField(0)->text(), w().statusField(1)->text(),
                                     w().statusField(2)->text()};

    // Through the menu item, as a user chooses it (also when it is already checked).
    w().commandAction(id)->trigger();

    // Only the field named by the row changes; for example, the stereo row changes field 0.
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(w().statusField(i)->text(), i == field ? status : otherStatus[i]);
    }
    // Items 0 to 8 form the three format groups, and exactly the listed ids are checked afterward.
    for (int item = 0; item <= 8; ++item) {
      QCOMPARE(w().commandAction(item)->isChecked(), checked.contains(item));
    }
    // All three buffers take the new format.
    for (const wobble::AudioBuffer* buffer : {&wb().singleBuffer, &wb().compositeBuffer, &wb().scratchBuffer}) {
      QCOMPARE(buffer->channels(), channels);
      QCOMPARE(buffer->bytesPerSample(), bytesPerSample);
      QCOMPARE(buffer->sampleRate(), rate);
      // Room for 20 seconds.
      QCOMPARE(buffer->capacity(), static_cast<std::uint32_t>(20 * rate * channels * bytesPerSample));
    }
    // The 1.0 s, 440 Hz tone again, in the new format; stereo repeats it on the right.
    QCOMPARE(wb().singleBuffer.dataSize(), static_cast<std::uint32_t>(oneSecondBytes));
    const std::vector<double> left = wobble::test::channelSamples(wb().singleBuffer, 0);
    QCOMPARE(downwardCrossings(left), 440);
    // In stereo, the right channel holds the same samples as the left.
    if (channels == 2) QVERIFY(wobble::test::channelSamples(wb().singleBuffer, 1) == left);
    QVERIFY(widget<ImageButton>(w(), "singlePlayButton")->isEnabled());
    QVERIFY(countColour(widget<wobble::WaveformView>(w(), "singleView")->image(), QRect(125, 3, 120, 16), kWave) > 30);
    // The Composite buffer is emptied.
    QCOMPARE(wb().compositeBuffer.dataSize(), 0u);
    QVERIFY(widget<ImageButton>(w(), "compositePlayButton")->isEmptyLook());
    QCOMPARE(countColour(widget<wobble::WaveformView>(w(), "compositeView")->image(), kViewArea, kWave), 0);
    QCOMPARE(widget<QLabel>(w(), "compositeViewStartLabel")->text(), QStringLiteral("0.000000 Sec"));
    // Neither the command nor the rerun is captured.
    QCOMPARE(recipe(), QString());
  }

  void formatChangeWithoutGeneratorLeavesBothEmpty() {
    // Command 1 is stereo. With no generator run, there is nothing to rebuild.
    w().runCommand(1);
    QCOMPARE(w().statusField(0)->text(), QStringLiteral("Channels: stereo"));
    QCOMPARE(wb().singleBuffer.dataSize(), 0u);
    // The empty Single buffer still takes on the new channel count.
    QCOMPARE(wb().singleBuffer.channels(), 2);
    QVERIFY(widget<ImageButton>(w(), "singlePlayButton")->isEmptyLook());
    QCOMPARE(countColour(widget<wobble::WaveformView>(w(), "singleView")->image(), kViewArea, kWave), 0);
    QCOMPARE(wb().compositeBuffer.dataSize(), 0u);
  }

  // ---- playback ----

  void enterOnEmptyPlayLoadsNothing() {
    // A disabled widget refuses the focus, so setFocus leaves it elsewhere.
    widget<ImageButton>(w(), "singlePlayButton")->setFocus();
    QVERIFY(!widget<ImageButton>(w(), "singlePlayButton")->hasFocus());
    // Neither a Return sent to the empty Play button nor the Enter shortcut may load a slot.
    QTest::keyClick(widget<ImageButton>(w(), "singlePlayButton"), Qt::Key_Return);
    pressEnter(w());
    // A call counts as a load when its text begins with "load".
    for (const std::string& call : session_->sound.calls) QVERIFY2(call.rfind("load", 0) != 0, call.c_str());
    // Nothing ends the program, and no dialog is shown.
    QCOMPARE(session_->exitCalls, 0);
    QCOMPARE(session_->dialogs.shown, QStringList());
    QVERIFY(w().isVisible());
  }

  void playLoadsAndPlays_data() {
    // clang-format off
    QTest::addColumn<bool>("composite");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QStringList>("calls");
    // The calls read as "load slot bytes" followed by "play slot once|loop". Slot 0 is Single and
    // slot 1 is Composite.
    QTest::newRow("single once") << false << false << QStringList{"load 0 88200", "play 0 once"};
    QTest::newRow("single looped") << false << true << QStringList{"load 0 88200", "play 0 loop"};
    QTest::newRow("composite once") << true << false << QStringList{"load 1 88200", "play 1 once"};
    QTest::newRow("composite looped") << true << true << QStringList{"load 1 88200", "play 1 loop"};
    // clang-format on
  }
  void playLoadsAndPlays() {
    QFETCH(bool, composite);
    QFETCH(bool, loop);
    QFETCH(QStringList, calls);
    // The first Play of each buffer: Build Waveform and Add must leave the slots empty.
    w().runCommand(MainWindow::kPlayOnChange);
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "addButton"));
    if (loop)
      click(composite ? widget<ImageButton>(w(), "compositeLoopButton") : widget<ImageButton>(w(), "singleLoopButton"));
    // Clearing leaves only the calls made by this Play.
    session_->sound.calls.clear();
    click(composite ? widget<ImageButton>(w(), "compositePlayButton") : widget<ImageButton>(w(), "singlePlayButton"));
    QStringList made;
    for (const std::string& call : session_->sound.calls) made << QString::fromStdString(call);
    QCOMPARE(made, calls);
    // The slot number matches the one in the expected calls.
    const int slot = composite ? 1 : 0;
    QVERIFY(session_->sound.playing[slot]);
    // The slot's copy must equal the buffer's bytes.
    QVERIFY(session_->sound.copies[slot] ==
            dataBytes(wb().buffer(composite ? wobble::BufferId::Composite : wobble::BufferId::Single)));
  }

  void enterPlaysAndStopsTheSingleSide() {
    // The build leaves a tone for Play to load.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "singlePlayButton"));
    // Clicking Play leaves the focus on it, so Enter repeats Play.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget<ImageButton>(w(), "singlePlayButton")));
    session_->sound.calls.clear();
    // Enter while Play holds the focus works like a second Play.
    pressEnter(w());
    // A second Play stops the sound and reloads the slot (the slot frees its old copy).
    QCOMPARE(session_->sound.calls, (std::vector<std::string>{"stop 0", "load 0 88200", "free 0", "play 0 once"}));
    // Tab from Play reaches Single Stop, which is the next control in the Tab order.
    QTest::keyClick(widget<ImageButton>(w(), "singlePlayButton"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget<ImageButton>(w(), "singleStopButton")));
    session_->sound.calls.clear();
    pressEnter(w());
    // Enter on Stop only stops slot 0.
    QCOMPARE(session_->sound.calls, std::vector<std::string>{"stop 0"});
    QVERIFY(!session_->sound.playing[0]);

    // The Composite Play and Stop buttons have no Enter action.
    click(widget<ImageButton>(w(), "addButton"));
    click(widget<ImageButton>(w(), "compositePlayButton"));
    session_->sound.calls.clear();
    pressEnter(w());
    // Enter with focus on Composite Play makes no sound calls.
    QCOMPARE(session_->sound.calls, std::vector<std::string>{});
  }

  void refusedLoadEndsTheProgram() {
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    // From here on, the session's sound object refuses every load.
    session_->sound.refuseLoads = true;
    click(widget<ImageButton>(w(), "singlePlayButton"));
    // A refused load shows one error message. The title and text are joined by "|".
    QCOMPARE(session_->dialogs.shown, QStringList{"message Error!|CatchSound failed To initialize."});
    // The program's exit is requested exactly once, and the slot does not play.
    QCOMPARE(session_->exitCalls, 1);
    QVERIFY(!session_->sound.playing[0]);
  }

  // A machine without a usable sound output: SDL is asked for a driver that does not exist.
  // The window opens anyway, says why Play and Loop are off, and builds, runs a demo recipe
  // and saves a WAV that libsndfile reads back.
  void noSoundOutputStillBuildsAndSaves() {
    // The variable is set before SdlSoundSlots is built, so that the sound setup sees it.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    // This test builds its own sound object, dialogs and window, separate from the session used by
    // the other tests.
    SdlSoundSlots sound;
    ScriptedDialogs dialogs;
    // The window takes the sound and dialog objects by reference, so both are declared before it.
    MainWindow window(sound, dialogs);
    int exits = 0;
    // Exit requests are counted instead of ending the test process.
    window.exitProcess = [&exits] { ++exits; };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The variable is removed once the window is up, so it does not reach later tests.
    qunsetenv("SDL_AUDIODRIVER");

    QCOMPARE(dialogs.shown, QStringList());
    QCOMPARE(exits, 0);
    // A failed sound setup shows no dialog and does not exit. It only turns sound off and shows
    // why in the extra status field.
    QVERIFY(window.soundOff());
    // The sound status field is shown only in this state.
    QVERIFY(window.soundStatusField()->isVisible());
    QCOMPARE(window.soundStatusField()->text(), QStringLiteral("InitSound failed To initialize. Sound is off."));
    // The format fields keep their texts beside it.
    QCOMPARE(window.statusField(2)->text(), QStringLiteral("Sample rate: 44100"));

    // The first demo command fills the Composite buffer even with sound off.
    window.runCommand(MainWindow::kFirstDemo);
    QVERIFY(window.workbench().compositeBuffer.dataSize() > 0);
    click(widget<ImageButton>(window, "buildWaveformButton"));
    QVERIFY(window.workbench().singleBuffer.dataSize() > 0);
    // Each Play and Loop button is disabled, and its tooltip starts with the reason sound is off.
    for (const char* name : {"singlePlayButton", "singleLoopButton", "compositePlayButton", "compositeLoopButton"}) {
      ImageButton* button = widget<ImageButton>(window, name);
      QVERIFY2(!button->isEnabled(), name);
      // The tooltip begins with the same failure text that the status field shows.
      QVERIFY2(button->toolTip().startsWith(QStringLiteral("Sound is off: InitSound failed To initialize.")), name);
    }

    // The folder holds the saved file for the rest of the test.
    TempFolder folder;
    const QString path = QString::fromStdString(folder.file("no-sound.wav"));
    // The queued path answers the save dialog that kSaveSingle opens.
    dialogs.paths.push_back(path);
    // Saving does not depend on sound being on.
    window.runCommand(MainWindow::kSaveSingle);
    const SndfileContent saved = readWithSndfile(path.toStdString());
    QVERIFY(saved.opened);
    const AudioBuffer& single = window.workbench().singleBuffer;
    // libsndfile must read as many frames as were saved: 88200 bytes / 2 bytes a frame = 44100 for
    // the 1.0 s tone.
    QCOMPARE(saved.frames, static_cast<long long>(single.dataSize() / static_cast<std::uint32_t>(single.frameSize())));
    QCOMPARE(exits, 0);
  }

  void loopClickStopsTheSlot() {
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    // The Single slot must be playing before the Loop click.
    click(widget<ImageButton>(w(), "singlePlayButton"));
    QVERIFY(session_->sound.playing[0]);
    session_->sound.calls.clear();
    // A click on Loop stops the playing slot and turns Loop on.
    click(widget<ImageButton>(w(), "singleLoopButton"));
    // Only "stop 0" is recorded; the slot is not reloaded.
    QCOMPARE(session_->sound.calls, std::vector<std::string>{"stop 0"});
    QVERIFY(!session_->sound.playing[0]);
    // The Loop button shows its on face.
    QCOMPARE(shownFace(widget<ImageButton>(w(), "singleLoopButton")), QStringLiteral("on"));
    // A second click turns Loop off without starting playback again.
    click(widget<ImageButton>(w(), "singleLoopButton"));
    QCOMPARE(shownFace(widget<ImageButton>(w(), "singleLoopButton")), QStringLiteral("off"));
    QVERIFY(!session_->sound.playing[0]);
  }

  // ---- commands ----

  void shutdownEndsTheProgram_data() {
    // clang-format off
    QTest::addColumn<QString>("how");
    // The three rows are the three ways to quit: the command, the menu item, and the window's
    // close box.
    QTest::newRow("Exit command") << "command";
    QTest::newRow("Exit menu item") << "menu";
    QTest::newRow("close box") << "close";
    // clang-format on
  }
  void shutdownEndsTheProgram() {
    QFETCH(QString, how);
    // Build, Add and both Plays leave both slots held when the quit happens.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "addButton"));
    click(widget<ImageButton>(w(), "singlePlayButton"));
    click(widget<ImageButton>(w(), "compositePlayButton"));
    // The held state of both slots is checked before quitting, so the later checks show that
    // quitting releases them.
    QVERIFY(session_->sound.held[0] && session_->sound.held[1]);
    // The Composite built here is not saved: the question comes first, and Discard ends.
    session_->dialogs.quitAnswers.push_back(wobble::UserDialogs::QuitChoice::Discard);
    // Command 11 is Exit in the menu table.
    if (how == "command") {
      w().runCommand(11);
    } else if (how == "menu") {
      w().commandAction(11)->trigger();
    } else {
      w().close();
    }
    // Every route requests exit once, releases both slots and hides the window.
    QCOMPARE(session_->exitCalls, 1);
    QVERIFY(!session_->sound.held[0]);
    QVERIFY(!session_->sound.held[1]);
    QVERIFY(!w().isVisible());
    // The question is shown once, with title and text joined by "|" and the text's own line breaks
    // kept.
    QCOMPARE(session_->dialogs.shown, QStringList{"quit Quit Wobbletone?|The Composite sound is not saved.\r\n"
                                                  "Save before quitting?"});
  }

  void aboutBox() {
    // Id 28 is the About item.
    w().commandAction(28)->trigger();
    // About shows its message and does not end the program.
    QCOMPARE(session_->dialogs.shown, QStringList{"message Wobbletone|version 2.00\r\n10.14.2012\r\n\r\n"});
    QCOMPARE(session_->exitCalls, 0);
  }

  // ---- the program's own changes ----

  void programChangesAreNoUserEvents() {
    // Capture goes on first, so any line a program change wrongly captured would show up.
    captureOn();
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    const std::vector<unsigned char> tone = dataBytes(wb().singleBuffer);
    session_->sound.calls.clear();

    // Index 3 is square in the style list: sine, saw, BuzzSaw, square.
    wb().panel.styleIndex = 3;
    wb().panel.frequencyText = "600";
    // panelChanged pushes the panel values into the controls. The signals this causes must not
    // count as user edits.
    wb().report().panelChanged();
    QCOMPARE(widget<QComboBox>(w(), "styleCombo")->currentText(), QStringLiteral("square"));
    QCOMPARE(widget<QLineEdit>(w(), "frequencyField")->text(), QStringLiteral("600"));
    // No style change reached the dispatcher: no stop, no rerun, no line.
    QCOMPARE(session_->sound.calls, std::vector<std::string>{});
    // The Single bytes stay the same.
    QVERIFY(dataBytes(wb().singleBuffer) == tone);
    QCOMPARE(recipe(), QStringLiteral("BuildWaveform"));

    // DTMF Send rewrites the spin's text and the program sets the DTMF field: neither
    // starts the blink.
    click(widget<ImageButton>(w(), "dtmfSendButton"));
    QCOMPARE(wb().blinkingButton, BlinkButton::None);
    // Changing both DTMF inputs through the panel is not treated as an edit, so Send does not
    // blink.
    wb().panel.dtmfText = "123";
    wb().panel.dtmfSpinLabel = "0.5";
    wb().report().panelChanged();
    QCOMPARE(widget<QLineEdit>(w(), "dtmfField")->text(), QStringLiteral("123"));
    // The blinkingButton state stays None after panelChanged.
    QCOMPARE(wb().blinkingButton, BlinkButton::None);
    // The recipe has only the two lines from the user's clicks.
    QCOMPARE(recipe(), QStringLiteral("BuildWaveform\nSend 867-5309"));

    // Reset sets every panel control; only its own line is captured.
    click(widget<ImageButton>(w(), "resetButton"));
    QCOMPARE(recipe(), QStringLiteral("BuildWaveform\nSend 867-5309\nReset"));
    QCOMPARE(wb().blinkingButton, BlinkButton::None);
  }
};

// QTEST_MAIN supplies main() and creates the QApplication that the widgets require.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
