// Edit > Undo and Redo in the real window: each kind of step taken back and done again,
// a long random run compared with replaying only the steps that stand, and the keys
// following the keyboard focus.

#include <QActionGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QTextEdit>
#include <QUrl>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

#include "app/window_session.h"
#include "support/temp_folder.h"

using namespace wobble;
using namespace wobble::test;

namespace {

using Act = std::function<void(MainWindow&)>;

// Reads the recipe editor's text as a std::string, so recipe text can be compared with plain
// string literals and between two windows.
std::string editorText(MainWindow& w) { return widget<QTextEdit>(w, "recipeEditor")->toPlainText().toStdString(); }

// Looks the ImageButton up by its object name and clicks it, as a user would.
void clickButton(MainWindow& w, const char* name) { click(widget<ImageButton>(w, name)); }

// Everything a step may change, as the window shows it.
struct Shown {
  // Copies of the Single and Composite buffer blocks (see bytesOf), compared byte for byte.
  std::vector<std::uint8_t> single;
  std::vector<std::uint8_t> composite;
  int fullFlags = 0;
  OutputFormat format;
  // Texts of the three status fields, indexes 0 to 2, in that order.
  QStringList status;
  // Texts of the checked actions among commands 0 to 8, in id order; the format steps (commands 1,
  // 2 and 6 in the cases below) change which of these are checked.
  QStringList checkedFormatItems;
  // Whether each Play button shows its empty look.
  bool singlePlayEmpty = false;
  bool compositePlayEmpty = false;
  std::string editor;
  PanelState panel;
  QString frequencyField;

  // Memberwise comparison of every field above, so a snapshot equals another only if everything
  // the window shows matches.
  bool operator==(const Shown&) const = default;
};

// Copies blockSize() bytes starting at block(), so two buffers compare equal only if their whole
// blocks hold the same bytes.
std::vector<std::uint8_t> bytesOf(const AudioBuffer& buffer) {
  return {buffer.block(), buffer.block() + buffer.blockSize()};
}

// Builds a snapshot from the workbench's state and from the widgets as they currently read; it
// changes nothing in the window.
Shown shown(MainWindow& w) {
  Shown s;
  Workbench& wb = w.workbench();
  s.single = bytesOf(wb.singleBuffer);
  s.composite = bytesOf(wb.compositeBuffer);
  s.fullFlags = wb.fullFlags;
  s.format = wb.format;
  for (int i = 0; i < 3; ++i) s.status << w.statusField(i)->text();
  for (int id = 0; id <= 8; ++id) {
    if (w.commandAction(id)->isChecked()) s.checkedFormatItems << w.commandAction(id)->text();
  }
  s.singlePlayEmpty = widget<ImageButton>(w, "singlePlayButton")->isEmptyLook();
  s.compositePlayEmpty = widget<ImageButton>(w, "compositePlayButton")->isEmptyLook();
  s.editor = editorText(w);
  s.panel = wb.panel;
  s.frequencyField = widget<QLineEdit>(w, "frequencyField")->text();
  return s;
}

// Says which part differs, so a failure names it.
QString difference(const Shown& a, const Shown& b) {
  // Gives one entry for each part that differs, covering every field that Shown's operator==
  // compares; the result is empty when the snapshots match.
  QStringList parts;
  if (a.single != b.single) parts << "Single buffer";
  if (a.composite != b.composite) parts << "Composite buffer";
  if (a.fullFlags != b.fullFlags) parts << "full marks";
  if (a.format != b.format) parts << "format";
  // Status and editor entries carry both values, so a failure message shows the texts themselves.
  if (a.status != b.status) parts << "status " + a.status.join('/') + " vs " + b.status.join('/');
  if (a.checkedFormatItems != b.checkedFormatItems) parts << "checked format items";
  if (a.singlePlayEmpty != b.singlePlayEmpty || a.compositePlayEmpty != b.compositePlayEmpty) parts << "Play looks";
  if (a.editor != b.editor)
    parts << "editor \"" + QString::fromStdString(a.editor) + "\" vs \"" + QString::fromStdString(b.editor) + "\"";
  if (!(a.panel == b.panel)) parts << "panel settings";
  if (a.frequencyField != b.frequencyField) parts << "Frequency field";
  return parts.join(", ");
}

// Types a recipe with real key events: focus and select-all first, so the first keys replace
// whatever the editor held.
void typeRecipe(MainWindow& w, const QString& text) {
  QTextEdit* editor = widget<QTextEdit>(w, "recipeEditor");
  editor->setFocus();
  editor->selectAll();
  // A '\n' in the text becomes a Return key press. For example, "Frequency 330\nBuildWaveform" is
  // typed as "Frequency 330", then Return, then "BuildWaveform".
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, lines[i]);
  }
}

// Fills both buffers: 10 s tones appended until the Composite is full (20 s).
void fillBoth(MainWindow& w) {
  // Slider value 3 gives 0.3 s (see prepare below), so 100 gives the 10 s tone.
  w.workbench().panel.setDurationSlider(100);
  clickButton(w, "buildWaveformButton");
  // One build, then three 10 s appends ask for 30 s, more than the 20 s the Composite holds, so it
  // ends full.
  for (int i = 0; i < 3; ++i) clickButton(w, "appendButton");
}

// One undo case. Setup may be empty and is then skipped; act must make exactly one step; stepName
// is what the Undo and Redo items must name after "Undo " or "Redo ".
struct UndoCase {
  const char* row;
  Act setup;
  Act act;
  const char* stepName;
};

// Built once, as a function-local static, so the row indexes handed out by undoAndRedo_data still
// point at the same cases when undoAndRedo runs.
const std::vector<UndoCase>& undoCases() {
  // Factories that capture the name or id by value, so each case holds its own closure.
  auto button = [](const char* name) { return [name](MainWindow& w) { clickButton(w, name); }; };
  auto command = [](int id) { return [id](MainWindow& w) { w.runCommand(id); }; };
  auto waveform = [](MainWindow& w) { clickButton(w, "buildWaveformButton"); };
  // Leaves sound in both buffers: build, Add into the Composite, then Append. The acts that work
  // on the buffers then have something to change, and undoAndRedo fails any act that changes
  // nothing.
  auto both = [](MainWindow& w) {
    clickButton(w, "buildWaveformButton");
    clickButton(w, "addButton");
    clickButton(w, "appendButton");
  };
  static const std::vector<UndoCase> cases = {
      {"Build Waveform", {}, button("buildWaveformButton"), "Build Waveform"},
      {"Build Chord",
       [](MainWindow& w) {
         // Picks notes 0 and 4 so that Build Chord has notes to build from.
         click(noteButton(w, 0));
         click(noteButton(w, 4));
       },
       button("buildChordButton"), "Build Chord"},
      {"DTMF Send", {}, button("dtmfSendButton"), "DTMF Send"},
      {"Add", waveform, button("addButton"), "Add"},
      {"Append", both, button("appendButton"), "Append"},
      {"Mult", both, button("multButton"), "Mult"},
      {"Mirror", both, button("mirrorButton"), "Mirror"},
      {"+3dB", both, button("plus3dBButton"), "+3dB"},
      {"-3dB", both, button("minus3dBButton"), "-3dB"},
      {"Reset after settings",
       [](MainWindow& w) {
         // Gives Reset a typed frequency, a sweep and sound in both buffers to take back, so
         // undoing it must restore all of them.
         typeInto(widget<QLineEdit>(w, "frequencyField"), "523");
         clickButton(w, "sweepButton");
         clickButton(w, "buildWaveformButton");
         clickButton(w, "addButton");
       },
       button("resetButton"), "Reset"},
      {"Clear", both, button("clearButton"), "Clear"},
      {"stereo over full buffers", fillBoth, command(1), "channels stereo"},
      {"8 bits over full buffers", fillBoth, command(2), "resolution 8 bits"},
      {"rate 22050", both, command(6), "sample rate 22050"},
      {"Build Recipe", [](MainWindow& w) { typeRecipe(w, "Frequency 330\nBuildWaveform\nAdd\nAdd"); },
       button("buildRecipeButton"), "Build Recipe"},
      {"Demo 05 over a typed recipe",
       [both](MainWindow& w) {
         // Both buffers are filled and a recipe is typed, so the demo's step replaces sound and
         // text at once, and undo must give back both.
         both(w);
         typeRecipe(w, "Frequency 330\nBuildWaveform\nAdd");
       },
       command(MainWindow::kFirstDemo + 4), "Demo 05"},
      {"Erase Recipe", [](MainWindow& w) { typeRecipe(w, "Frequency 330\nBuildWaveform"); },
       button("eraseRecipeButton"), "Erase Recipe"},
      {"Surprise me over a built recipe",
       [both](MainWindow& w) {
         // The same starting point as the demo case, here ahead of the Laser surprise.
         both(w);
         typeRecipe(w, "Frequency 330\nBuildWaveform\nAdd");
       },
       command(MainWindow::kFirstSurprise + static_cast<int>(wobble::SurpriseKind::Laser)), "Surprise Laser"},
      {"Mutate a built recipe",
       [](MainWindow& w) {
         // Types and then builds the recipe, so Mutate has a built recipe to change.
         typeRecipe(w, "Frequency 330\nBuildWaveform\nAdd");
         clickButton(w, "buildRecipeButton");
       },
       command(MainWindow::kMutate), "Mutate"},
      {"Add captured",
       [](MainWindow& w) {
         // Capture is turned on before the build, so the steps that follow write their lines into
         // the recipe editor, and undoing must take those lines out again.
         clickButton(w, "captureButton");
         clickButton(w, "buildWaveformButton");
       },
       button("addButton"), "Add"},
      // Smooth rebuilds the square and writes its line: one step, which gives back the plain
      // square, the face and the recipe.
      {"Smooth captured",
       [](MainWindow& w) {
         // Style index 3 is chosen before the build; per the case's comment, Smooth then works on
         // a square.
         widget<QComboBox>(w, "styleCombo")->setCurrentIndex(3);
         clickButton(w, "captureButton");
         clickButton(w, "buildWaveformButton");
       },
       button("smoothButton"), "Build Waveform"},
      // The generator limits the typed frequency and writes the field; undo gives back
      // what the user typed.
      {"Frequency rerun captured",
       [](MainWindow& w) {
         // 99999 is typed while capture is on; the act below only moves the focus away, and per
         // the comment that is what reruns the generator with the typed value.
         clickButton(w, "captureButton");
         clickButton(w, "buildWaveformButton");
         typeInto(widget<QLineEdit>(w, "frequencyField"), "99999");
       },
       [](MainWindow& w) { clickButton(w, "singleStopButton"); },  // leaving the field reruns and captures it
       "Build Waveform"},
  };
  // A reference to the static vector, which lives for the whole run.
  return cases;
}

}  // namespace

// Each slot works on the window returned by w(), and on session_, which holds its sound and its
// dialogs.
class UndoWindowTest : public wobble::test::WindowTestBase {
  Q_OBJECT


 private slots:

  void startsWithNothingToUndo() {
    // The '&' is stripped because menu texts carry mnemonic markers.
    QCOMPARE(w().commandAction(MainWindow::kUndo)->text().remove(QLatin1Char('&')), QStringLiteral("Undo"));
    QVERIFY(!w().commandAction(MainWindow::kUndo)->isEnabled());
    QVERIFY(!w().commandAction(MainWindow::kRedo)->isEnabled());
    const QStringList titles = [&] {
      QStringList t;
      for (QAction* a : w().menuBar()->actions()) t << a->text();
      return t;
    }();
    // The Edit menu must be the second title on the menu bar.
    QCOMPARE(titles.indexOf(QStringLiteral("&Edit")), 1);
  }

  // One data row per case, named after the case and carrying only its index.
  void undoAndRedo_data() {
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < undoCases().size(); ++i) QTest::newRow(undoCases()[i].row) << static_cast<int>(i);
  }
  // Sequence: run setup; take a snapshot; act; check that the state changed and exactly one step
  // was added; then undo, redo and undo again. This shows that redo gives back the exact
  // after-state, and that undo still works once a redo has been done.
  void undoAndRedo() {
    QFETCH(int, index);
    const UndoCase& c = undoCases()[static_cast<std::size_t>(index)];
    if (c.setup) c.setup(w());
    const Shown before = shown(w());
    const std::size_t steps = w().undoHistory().stepCount();
    c.act(w());
    const Shown after = shown(w());
    QVERIFY2(!(before == after), "the action changed nothing");
    QCOMPARE(w().undoHistory().stepCount(), steps + 1);
    QAction* undo = w().commandAction(MainWindow::kUndo);
    QAction* redo = w().commandAction(MainWindow::kRedo);
    QCOMPARE(undo->text().remove(QLatin1Char('&')), QStringLiteral("Undo ") + c.stepName);
    // A new step leaves nothing to redo.
    QVERIFY(!redo->isEnabled());

    undo->trigger();
    QVERIFY2(shown(w()) == before, qPrintable(difference(shown(w()), before)));
    QCOMPARE(redo->text().remove(QLatin1Char('&')), QStringLiteral("Redo ") + c.stepName);
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QVERIFY2(shown(w()) == after, qPrintable(difference(shown(w()), after)));
    undo->trigger();
    QVERIFY2(shown(w()) == before, qPrintable(difference(shown(w()), before)));
  }

  // Undo takes out the lines of its own step only; a setting's line captured after it,
  // and the setting itself, stay.
  void undoKeepsLaterCapturedSettings() {
    // Capture is on, so each step below writes a line. Reset leaves no generator, so leaving the
    // Frequency field later only records the setting.
    clickButton(w(), "captureButton");
    clickButton(w(), "buildWaveformButton");
    clickButton(w(), "addButton");
    clickButton(w(), "resetButton");  // Reset: no generator any more
    const std::size_t steps = w().undoHistory().stepCount();
    typeInto(widget<QLineEdit>(w(), "frequencyField"), "500");
    clickButton(w(), "singleStopButton");
    // The setting adds a "Frequency 500" line to the editor but no undo step.
    QCOMPARE(w().undoHistory().stepCount(), steps);  // a setting alone is no step
    QCOMPARE(editorText(w()), std::string("BuildWaveform\nAdd\nReset\nFrequency 500"));

    // The first undo removes only the Reset line. The later Frequency line, and the panel's "500",
    // both stay.
    w().undo();
    QCOMPARE(editorText(w()), std::string("BuildWaveform\nAdd\nFrequency 500"));
    QCOMPARE(w().workbench().panel.frequencyText, std::string("500"));
    w().undo();
    QCOMPARE(editorText(w()), std::string("BuildWaveform\nFrequency 500"));
    w().redo();
    QCOMPARE(editorText(w()), std::string("BuildWaveform\nAdd\nFrequency 500"));
  }

  // Undoing the Add makes Redo available. The Append that follows is a new step, which throws the
  // redo away, so Undo now names Append.
  void newStepDropsRedo() {
    clickButton(w(), "buildWaveformButton");
    clickButton(w(), "addButton");
    w().undo();
    QVERIFY(w().commandAction(MainWindow::kRedo)->isEnabled());
    clickButton(w(), "appendButton");
    QVERIFY(!w().commandAction(MainWindow::kRedo)->isEnabled());
    QCOMPARE(w().commandAction(MainWindow::kUndo)->text().remove(QLatin1Char('&')), QStringLiteral("Undo Append"));
  }

  // Plays the Composite, so the sound session holds sound 1. Undoing the Add empties the
  // Composite, and the session no longer holds that sound.
  void playingSoundStopsWhenItsBufferIsRestored() {
    clickButton(w(), "buildWaveformButton");
    clickButton(w(), "addButton");
    clickButton(w(), "compositePlayButton");
    QVERIFY(session_->sound.holdsSound(1));
    w().undo();
    QVERIFY(!session_->sound.holdsSound(1));
    QCOMPARE(w().workbench().compositeBuffer.dataSize(), 0u);
  }

  // Leaving Frequency and FreqStop without typing reruns the generator with what it ran
  // with: the Single buffer is written again with the same bytes, which is no step, so one
  // undo takes back the Append before it.
  void rerunThatChangesNothingIsNoStep() {
    // Sweep is on so that the FreqStop field is enabled; capture is on so that leaving a field
    // reruns the generator.
    clickButton(w(), "captureButton");
    clickButton(w(), "sweepButton");
    clickButton(w(), "buildWaveformButton");
    clickButton(w(), "appendButton");
    const std::size_t steps = w().undoHistory().stepCount();
    // The buffer's version is noted here, to show later that the reruns did write it.
    const std::uint64_t version = w().workbench().singleBuffer.version();
    QLineEdit* frequency = widget<QLineEdit>(w(), "frequencyField");
    QLineEdit* freqStop = widget<QLineEdit>(w(), "freqStopField");
    QVERIFY(freqStop->isEnabled());
    // Tabs out of each field without typing. The focus check confirms that the field was really
    // left.
    for (QLineEdit* field : {frequency, freqStop}) {
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Tab);
      QVERIFY(!field->hasFocus());
    }
    // The reruns did write the buffer; only its bytes are the same.
    QVERIFY(w().workbench().singleBuffer.version() != version);
    QCOMPARE(w().undoHistory().stepCount(), steps);
    QCOMPARE(w().commandAction(MainWindow::kUndo)->text().remove(QLatin1Char('&')), QStringLiteral("Undo Append"));
    // The only step left at the top is the Append, so undoing it empties the Composite.
    w().undo();
    QCOMPARE(w().workbench().compositeBuffer.dataSize(), 0u);
  }

  // Playing, looping, scrolling and zooming are no steps.
  void viewingIsNoStep() {
    // One step is made first, so the count checked at the end has a nonzero baseline.
    clickButton(w(), "buildWaveformButton");
    const std::size_t steps = w().undoHistory().stepCount();
    clickButton(w(), "singlePlayButton");
    clickButton(w(), "singleLoopButton");
    clickButton(w(), "singleStopButton");
    // Arbitrary span and scroll values; any move of these controls must leave the step count as it
    // was.
    widget<QSlider>(w(), "singleSpanBar")->setValue(3);
    widget<QScrollBar>(w(), "singleScrollBar")->setValue(10);
    QCOMPARE(w().undoHistory().stepCount(), steps);
  }

  // Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y undo typing while the editor has the keyboard, and
  // the sound elsewhere.
  void keysFollowTheFocus() {
    // Both buffers get sound first, so it is visible whether Ctrl+Z in the editor touched the
    // sound.
    clickButton(w(), "buildWaveformButton");
    clickButton(w(), "addButton");
    QTextEdit* editor = widget<QTextEdit>(w(), "recipeEditor");
    editor->setFocus();
    QTest::keyClicks(editor, "Add");
    QCOMPARE(editor->toPlainText(), QStringLiteral("Add"));
    // In the editor, Ctrl+Z takes back the typed "Add". Ctrl+Y and Ctrl+Shift+Z both bring it
    // back.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->toPlainText(), QString());
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Add"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Add"));
    QVERIFY(w().workbench().compositeBuffer.dataSize() > 0);  // the sound was not touched
    QCOMPARE(w().commandAction(MainWindow::kUndo)->text().remove(QLatin1Char('&')), QStringLiteral("Undo Add"));

    // With the Stop button focused, the same keys work on the sound: Ctrl+Z undoes the Add step
    // and leaves the editor text alone, and Ctrl+Y and Ctrl+Shift+Z redo it.
    ImageButton* stop = widget<ImageButton>(w(), "singleStopButton");
    stop->setFocus();
    QTest::keyClick(stop, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w().workbench().compositeBuffer.dataSize(), 0u);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Add"));
    QTest::keyClick(stop, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(w().workbench().compositeBuffer.dataSize() > 0);
    QTest::keyClick(stop, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(stop, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w().workbench().compositeBuffer.dataSize() > 0);
  }

  // A demo replaces the typed recipe; with the editor still holding the keyboard and no
  // typing of its own left to undo, Ctrl+Z takes the demo back and the typed text returns.
  void demoOverTypedRecipeUndoneFromTheEditor() {
    // The editor keeps the focus after typing, and the demo is run by command, so the focus does
    // not move.
    typeRecipe(w(), "Frequency 330\nBuildWaveform");
    QTextEdit* editor = widget<QTextEdit>(w(), "recipeEditor");
    const std::string typed = editorText(w());
    w().runCommand(MainWindow::kFirstDemo + 4);
    QVERIFY(editor->hasFocus());
    QVERIFY(editorText(w()) != typed);
    // The editor has no typing of its own left to undo, so Ctrl+Z reaches the demo's step, which
    // gives back the typed text and the empty Composite.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editorText(w()), typed);
    QCOMPARE(w().workbench().compositeBuffer.dataSize(), 0u);
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(editorText(w()) != typed);
    QVERIFY(w().workbench().compositeBuffer.dataSize() > 0);
  }

  // A recipe file given on the command line or dropped on the window (on the editor too)
  // loads as Recipe > load recipe does, as one step; a folder gives the same alert.
  void recipeFileFromOutsideLoadsAsTheMenuDoes() {
    // Writes a recipe file with CRLF line ends into a temporary folder.
    TempFolder folder;
    const QString path = QString::fromStdString(folder.file("bells.apr"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("Frequency 660\r\nStyle organ\r\nBuildWaveform\r\nAdd\r\n");
    }
    // "Reset" is the baseline text; every undo below must bring it back.
    typeRecipe(w(), "Reset");
    // Queues the path for the test dialogs, so Load Recipe reads it instead of asking the user.
    session_->dialogs.paths.push_back(path);
    w().runCommand(MainWindow::kLoadRecipe);
    // The text loaded through the menu becomes the reference for every other way of opening the
    // file.
    const std::string viaMenu = editorText(w());
    QVERIFY(viaMenu.find("Frequency 660") != std::string::npos);
    w().undo();
    QCOMPARE(editorText(w()), std::string("Reset"));

    // Opening by path must give the same text, as one step named "load recipe".
    w().openRecipeFile(path);
    QCOMPARE(editorText(w()), viaMenu);
    QCOMPARE(w().commandAction(MainWindow::kUndo)->text().remove(QLatin1Char('&')), QStringLiteral("Undo load recipe"));
    w().undo();

    // Sends a drag-enter and then a drop at the target's centre, and returns whether the enter was
    // accepted. The drop is sent either way, so a refused file must leave the text alone.
    auto drop = [&](QWidget* target, const QString& file) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(file)});
      const QPoint at = target->rect().center();
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &dropped);
      return enter.isAccepted();
    };
    QVERIFY(drop(&w(), path));
    QCOMPARE(editorText(w()), viaMenu);
    w().undo();
    // The editor's viewport is targeted because that is the widget inside QTextEdit that receives
    // drops.
    QVERIFY(drop(widget<QTextEdit>(w(), "recipeEditor")->viewport(), path));
    QCOMPARE(editorText(w()), viaMenu);
    w().undo();
    // This path is refused, and the editor still reads "Reset".
    QVERIFY(!drop(&w(), QString::fromStdString(folder.file("sound.wav"))));  // not a recipe
    QCOMPARE(editorText(w()), std::string("Reset"));

    // A name that is not UTF-8 ("bells\xFF.apr"), as the command line and a drop give it.
    const std::string latin = folder.file("bells\xFF.apr");
    { std::ofstream(latin, std::ios::binary) << "Frequency 660\r\nStyle organ\r\nBuildWaveform\r\nAdd\r\n"; }
    // The std::string path carries the raw 0xFF byte that the file was created with.
    w().openRecipeFile(latin);
    QCOMPARE(editorText(w()), viaMenu);
    w().undo();
    // A file manager's drop carries the name percent-encoded, byte for byte.
    QMimeData latinDrop;
    // Percent-encodes every byte except '/', and ends the single line with CRLF as text/uri-list
    // expects.
    latinDrop.setData(QStringLiteral("text/uri-list"),
                      "file://" + QByteArray::fromStdString(latin).toPercentEncoding("/") + "\r\n");
    QDragEnterEvent enterLatin(w().rect().center(), Qt::CopyAction, &latinDrop, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w(), &enterLatin);
    QVERIFY(enterLatin.isAccepted());
    QDropEvent droppedLatin(w().rect().center(), Qt::CopyAction, &latinDrop, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w(), &droppedLatin);
    QCOMPARE(editorText(w()), viaMenu);
    w().undo();

    // The shown dialogs are cleared first, so the count below covers only the folder attempt.
    session_->dialogs.shown.clear();
    w().openRecipeFile(QString::fromStdString(folder.path().string()));  // a folder
    // Opening a folder gives exactly one "Could not read" alert and leaves the text unchanged.
    QCOMPARE(session_->dialogs.shown.size(), 1);
    QVERIFY(session_->dialogs.shown.first().startsWith("message Alert!|Could not read "));
    QCOMPARE(editorText(w()), std::string("Reset"));
  }

  // A long random run of steps, undos and redos: after each, the buffers and the recipe
  // equal those of a new window that runs only the steps that stand.
  void randomRunEqualsReplay() {
    // Candidate actions, picked by index; the standing list records these indexes. Build Recipe
    // and Build Waveform appear twice, so each is picked about twice as often as the others.
    const std::vector<Act> actions = [] {
      auto button = [](const char* name) -> Act { return [name](MainWindow& w) { clickButton(w, name); }; };
      auto command = [](int id) -> Act { return [id](MainWindow& w) { w.runCommand(id); }; };
      return std::vector<Act>{
          button("buildWaveformButton"),
          button("buildChordButton"),
          button("dtmfSendButton"),
          button("addButton"),
          button("appendButton"),
          button("multButton"),
          button("mirrorButton"),
          button("plus3dBButton"),
          button("minus3dBButton"),
          button("resetButton"),
          button("clearButton"),
          button("eraseRecipeButton"),
          button("buildRecipeButton"),
          command(0),
          command(1),
          command(2),
          command(3),
          command(5),
          command(7),
          command(MainWindow::kFirstDemo),
          command(MainWindow::kFirstDemo + 6),
          button("buildRecipeButton"),
          button("buildWaveformButton"),
      };
    }();
    // Run on both the live window and every replay window. The fixed noise seed, short duration,
    // recipe, capture, notes and style make the replay draw the same noise and start from the same
    // state.
    auto prepare = [](MainWindow& w) {
      w.workbench().noise = NoiseGenerator(20261216);
      w.workbench().panel.setDurationSlider(3);  // 0.3 s: short sounds keep the run quick
      // Build Recipe draws noise each time it runs this, until a demo or an erase.
      typeRecipe(w, "Style noise\nBuildWaveform\nAppend\nStyle guidedNoise\nBuildWaveform\nAdd");
      clickButton(w, "captureButton");
      click(noteButton(w, 0));
      click(noteButton(w, 7));
      widget<QComboBox>(w, "styleCombo")->setCurrentIndex(7);  // noise, until a Reset or a recipe run
    };
    prepare(w());
    // A fixed seed makes the 80 rounds repeat exactly from run to run.
    std::mt19937 random(7);
    // Standing holds, in order, the action indexes whose steps are in effect. Undone is a stack of
    // undone action indexes, most recent at the back, mirroring the redo list.
    std::vector<int> standing;
    std::vector<int> undone;
    for (int round = 0; round < 80; ++round) {
      // Rolls 0 and 1 undo if anything stands. Roll 2 redoes, as do rolls 0 and 1 when nothing
      // stands, if anything is undone. Otherwise an action runs; for example, roll 1 with both
      // lists empty runs an action.
      const unsigned roll = random() % 10;
      QString what;
      if (roll < 2 && !standing.empty()) {
        w().undo();
        undone.push_back(standing.back());
        standing.pop_back();
        what = "undo";
      } else if (roll < 3 && !undone.empty()) {
        w().redo();
        standing.push_back(undone.back());
        undone.pop_back();
        what = "redo";
      } else {
        const int a = static_cast<int>(random() % actions.size());
        // The history count includes undone steps still open to redo, so subtracting them gives
        // the count of standing steps.
        const std::size_t standingSteps = w().undoHistory().stepCount() - undone.size();
        const Shown before = shown(w());
        actions[static_cast<std::size_t>(a)](w());
        what = QStringLiteral("action %1").arg(a);
        // A new step drops every undone one, leaving exactly one more than what stood; the undone
        // stack is then emptied to match.
        if (w().undoHistory().stepCount() == standingSteps + 1) {
          standing.push_back(a);
          undone.clear();
        } else {
          // No step: then it changed nothing at all.
          QCOMPARE(w().undoHistory().stepCount(), standingSteps + undone.size());
          QVERIFY2(shown(w()) == before, qPrintable(what + ": " + difference(shown(w()), before)));
        }
      }
      // Each round builds a new window, prepares it the same way and replays only the standing
      // actions, so mismatched undo bookkeeping shows up in buffers, recipe text or format.
      WindowSession replay;
      prepare(replay.window);
      for (int a : standing) actions[static_cast<std::size_t>(a)](replay.window);
      Workbench& mine = w().workbench();
      Workbench& theirs = replay.window.workbench();
      const QString where = QStringLiteral("round %1 (%2)").arg(round).arg(what);
      QVERIFY2(bytesOf(mine.singleBuffer) == bytesOf(theirs.singleBuffer), qPrintable(where + ": Single"));
      QVERIFY2(bytesOf(mine.compositeBuffer) == bytesOf(theirs.compositeBuffer), qPrintable(where + ": Composite"));
      QVERIFY2(editorText(w()) == editorText(replay.window), qPrintable(where + ": recipe"));
      QVERIFY2(mine.format == theirs.format, qPrintable(where + ": format"));
    }
  }
};

// Generates main(), which runs every private slot. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(UndoWindowTest)
#include "undo_window_test.moc"
