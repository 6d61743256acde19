// Recipes and help in the real main window: Build Recipe, the Demo menu, warning boxes,
// capture and replay, the Recipe menu's load and save, and the help window. Expected texts,
// sizes and byte counts are worked out by hand from the program's rules.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/tone_analysis.h"
#include "window_session.h"

using wobble::Generator;
using wobble::HelpWindow;
using wobble::ImageButton;
using wobble::MainWindow;
using wobble::test::buildBuzzSawAt220AndAdd;
using wobble::test::click;
using wobble::test::downwardCrossings;
using wobble::test::noteButton;
using wobble::test::typeInto;
using wobble::test::widget;

namespace {

std::vector<unsigned char> dataBytes(const wobble::AudioBuffer& buffer) {
  return {buffer.samples(), buffer.samples() + buffer.dataSize()};
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const QString kFilter = QStringLiteral("Recipe (*.apr)|*.apr|All files (*.*)|*.*");

}  // namespace

class RecipeWindowTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:
  QStringList& shown() { return session_->dialogs.shown; }

  // Types the lines into the recipe editor as a user does, Enter between them.
  void typeRecipe(const QStringList& lines) {
    QTest::mouseClick(widget<QTextEdit>(w(), "recipeEditor")->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget<QTextEdit>(w(), "recipeEditor")));
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_Return);
      QTest::keyClicks(widget<QTextEdit>(w(), "recipeEditor"), lines[i]);
    }
    QCOMPARE(recipe(), lines.join('\n'));
  }

  // Moves the panel away from its defaults and gives the Single buffer a tone, so a run
  // that did not start from a reset would show.
  void disturbPanel() {
    // An arrow, not a letter: letters typed in quick succession search as one word.
    QTest::keyClick(widget<QComboBox>(w(), "styleCombo"), Qt::Key_Down);
    click(widget<ImageButton>(w(), "sweepButton"));
    typeInto(widget<QLineEdit>(w(), "frequencyField"), QStringLiteral("1234"));
    QTest::keyClick(widget<QLineEdit>(w(), "frequencyField"), Qt::Key_Return);
    click(widget<ImageButton>(w(), "noteButton3"));
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "addButton"));
    QCOMPARE(widget<QComboBox>(w(), "styleCombo")->currentText(), QStringLiteral("saw"));
    QVERIFY(wb().singleBuffer.dataSize() > 0);
    QCOMPARE(widget<QLineEdit>(w(), "frequencyField")->text(), QStringLiteral("1234"));
  }

  void verifyPanelAtDefaults() {
    QCOMPARE(widget<QLineEdit>(w(), "frequencyField")->text(), QStringLiteral("440"));
    QVERIFY(widget<QLineEdit>(w(), "frequencyField")->isEnabled());
    QCOMPARE(widget<QComboBox>(w(), "styleCombo")->currentText(), QStringLiteral("sine"));
    QCOMPARE(widget<QLabel>(w(), "durationValueLabel")->text(), QStringLiteral("1.0"));
    QVERIFY(widget<wobble::CanvasSlider>(w(), "durationSlider")->isEnabled());
    QCOMPARE(widget<QLabel>(w(), "amplitudeValueLabel")->text(), QStringLiteral("20"));
    QCOMPARE(widget<QLineEdit>(w(), "freqStopField")->text(), QStringLiteral("880"));
    QVERIFY(!widget<QLineEdit>(w(), "freqStopField")->isEnabled());
    QVERIFY(!widget<ImageButton>(w(), "sweepButton")->getToggleState());
    QVERIFY(!widget<ImageButton>(w(), "fadeInButton")->getToggleState());
    QVERIFY(!widget<ImageButton>(w(), "fadeOutButton")->getToggleState());
    for (int i = 0; i < wobble::kNoteCount; ++i) QVERIFY(!noteButton(w(), i)->getToggleState());
    QVERIFY(!widget<ImageButton>(w(), "buildWaveformButton")->getToggleState());
    QVERIFY(!widget<ImageButton>(w(), "buildChordButton")->getToggleState());
    QVERIFY(!widget<ImageButton>(w(), "dtmfSendButton")->getToggleState());
    QCOMPARE(widget<QLineEdit>(w(), "dtmfField")->text(), QStringLiteral("867-5309"));
    QCOMPARE(widget<wobble::DtmfSpinBox>(w(), "dtmfDurationSpin")->text(), QStringLiteral("0.1"));
    QCOMPARE(wb().lastGenerator, Generator::None);
    QCOMPARE(wb().singleBuffer.dataSize(), 0u);
    QVERIFY(widget<ImageButton>(w(), "singlePlayButton")->isEmptyLook());
  }

  // A help page whose title tells which version of the file the window loaded.
  static bool writeHelpPage(const QString& folder, const QString& title) {
    return writeFile(
        folder + QStringLiteral("/Rivazovezo_Vezo.html"),
        QStringLiteral("<html><head><title>%1</title></head><body><p>help</p></body></html>").arg(title).toUtf8());
  }

  // H is half the screen height (integer division); W = H / 0.6 = 5H / 3, which is never
  // a half, so rounding to the nearest is (5H + 1) / 3 in integers.
  static QSize expectedHelpSize() {
    const int h = QGuiApplication::primaryScreen()->size().height() / 2;
    return {(5 * h + 1) / 3, h};
  }

  // The whole window, frame included, sits in the middle of the screen; halving an odd
  // width may leave one pixel either way.
  static bool isCentred(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int dx = (frame.left() - screen.left()) - (screen.right() - frame.right());
    const int dy = (frame.top() - screen.top()) - (screen.bottom() - frame.bottom());
    if (std::abs(dx) <= 1 && std::abs(dy) <= 1) return true;
    qWarning("frame %d,%d %dx%d is off centre by %d, %d (twice the offset)", frame.x(), frame.y(), frame.width(),
             frame.height(), dx, dy);
    return false;
  }

  void pressF1() {
    QVERIFY(session_->showActive());
    QTest::keyClick(&w(), Qt::Key_F1);
    QVERIFY(w().helpWindow() != nullptr);
  }

  static int openHelpWindows() {
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<HelpWindow*>(top) != nullptr && top->isVisible()) ++count;
    }
    return count;
  }

 private slots:
  void cleanup() {
    // A help window is no child of the main window; none may stay for the next test.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<HelpWindow*>(top) != nullptr) delete top;
    }
    session_.reset();
  }

  // ---- Build Recipe ----

  void buildRecipeRunsTheEditorFromDefaults() {
    disturbPanel();
    // No frequency line: the tone is at the default 440 Hz only if the run starts from a
    // reset panel (sine, no sweep).
    typeRecipe({"Duration 0.5", "BuildWaveform", "Add", "Append"});
    click(widget<ImageButton>(w(), "buildRecipeButton"));

    QCOMPARE(shown(), QStringList());
    // Two half-second tones of 16-bit mono at 44100 frames per second: 2 x 22050 x 2 bytes.
    QCOMPARE(wb().compositeBuffer.dataSize(), 88200u);
    const std::vector<double> samples = wobble::test::channelSamples(wb().compositeBuffer);
    const std::vector<double> first(samples.begin(), samples.begin() + 22050);
    const std::vector<double> second(samples.begin() + 22050, samples.end());
    QVERIFY(first == second);
    QCOMPARE(downwardCrossings(first), 220);  // 440 Hz for 0.5 s
    QVERIFY(!widget<ImageButton>(w(), "compositePlayButton")->isEmptyLook());
    verifyPanelAtDefaults();
    QCOMPARE(recipe(), QStringLiteral("Duration 0.5\nBuildWaveform\nAdd\nAppend"));
  }

  void warningBox_data() {
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("style") << "Style Sinus" << "Unrecognized recipe style\r\n\"sinus\"";
    QTest::newRow("sweep") << "Sweep Maybe" << "Unrecognized sweep parameter\r\n\"maybe\"";
    QTest::newRow("unknown keyword") << "EndRecipe" << "Unrecognized recipe process\r\n\"endrecipe\"";
    QTest::newRow("chord note") << "BuildChord A  H  D" << "Invalid chord note\r\n\"a h d\"";
    // clang-format on
  }
  void warningBox() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    typeRecipe({line, "BuildWaveform", "Add"});
    click(widget<ImageButton>(w(), "buildRecipeButton"));
    QCOMPARE(shown(), QStringList{QStringLiteral("message Warning!|") + message});
    // The run goes on after the box: one second of the default tone.
    QCOMPARE(wb().compositeBuffer.dataSize(), 88200u);
    verifyPanelAtDefaults();
  }

  // ---- capture and replay ----

  void capturedActionsReplayToTheSameSound() {
    click(widget<ImageButton>(w(), "captureButton"));
    buildBuzzSawAt220AndAdd(w());
    QCOMPARE(widget<QComboBox>(w(), "styleCombo")->currentText(), QStringLiteral("BuzzSaw"));
    const QString captured = QStringLiteral("Style BuzzSaw\nFrequency 220\nBuildWaveform\nAdd");
    QCOMPARE(recipe(), captured);
    const std::vector<unsigned char> recorded = dataBytes(wb().compositeBuffer);
    QCOMPARE(recorded.size(), std::size_t{88200});

    // Capture off, and the Composite changed by hand: only the replay can bring it back.
    click(widget<ImageButton>(w(), "captureButton"));
    click(widget<ImageButton>(w(), "addButton"));
    QVERIFY(dataBytes(wb().compositeBuffer) != recorded);

    click(widget<ImageButton>(w(), "buildRecipeButton"));
    QVERIFY(dataBytes(wb().compositeBuffer) == recorded);
    QCOMPARE(recipe(), captured);
    QCOMPARE(shown(), QStringList());
    verifyPanelAtDefaults();
  }

  // ---- demos ----

  void demoMenuItem_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<QString>("lastLine");
    // Bytes of 16-bit mono at 44100/s: every tone length is an exact number of frames
    // (0.2 s = 8820, 0.5 s = 22050, 3.6 s = 158760). -1: DTMF demos, not counted here.
    QTest::addColumn<int>("compositeBytes");
    // clang-format off
    QTest::newRow("Demo 01") << 16 << 14 << "Frequency 50" << "Mult" << 441000;      // 5 s
    QTest::newRow("Demo 02") << 17 << 15 << "Frequency 75" << "Mult" << 441000;      // 5 s
    QTest::newRow("Demo 03") << 18 << 16 << "Duration 0.8" << "Mult" << -1;
    QTest::newRow("Demo 04") << 19 << 21 << "Frequency 200" << "Mult" << -1;
    QTest::newRow("Demo 05") << 20 << 14 << "Frequency 100" << "Mult" << 441000;     // 5 s
    QTest::newRow("Demo 06") << 21 << 26 << "Style chunosta" << "Mult" << 705600;    // 16 x 0.5 s
    QTest::newRow("Demo 07") << 22 << 44 << "Style square" << "Mult" << 529200;      // 12 x 0.5 s
    QTest::newRow("Demo 08") << 23 << 15 << "Frequency 400" << "Mult" << 705600;     // 8 s
    QTest::newRow("Demo 09") << 24 << 11 << "Frequency 250" << "Mult" << 352800;     // 4 s
    QTest::newRow("Demo 10") << 25 << 7 << "Frequency 3000" << "Add" << 317520;      // 3.6 s
    QTest::newRow("Demo 11") << 26 << 66 << "Frequency 400" << "+3dB" << 458640;     // 20 x 0.2 s + 3 x 0.4 s
    QTest::newRow("Demo 12") << 27 << 12 << "Frequency 250" << "Append" << 705600;   // 4 x 2 s
    // clang-format on
  }
  void demoMenuItem() {
    QFETCH(int, id);
    QFETCH(int, lineCount);
    QFETCH(QString, secondLine);
    QFETCH(QString, lastLine);
    QFETCH(int, compositeBytes);
    typeRecipe({"Frequency 300", "unsaved"});
    disturbPanel();

    w().commandAction(id)->trigger();

    // The demo's lines, each ended by a break, so the editor's last line is empty.
    const QStringList lines = recipe().split('\n');
    QCOMPARE(lines.size(), lineCount + 1);
    QCOMPARE(lines[0], QStringLiteral("< Demo: %1 >").arg(id - 15, 2, 10, QLatin1Char('0')));
    QCOMPARE(lines[1], secondLine);
    QCOMPARE(lines[lineCount - 1], lastLine);
    QCOMPARE(lines[lineCount], QString());
    QCOMPARE(widget<QTextEdit>(w(), "recipeEditor")->document()->blockCount(), lineCount + 1);
    QVERIFY(widget<QTextEdit>(w(), "recipeEditor")->document()->lastBlock().text().isEmpty());
    QCOMPARE(QString::fromStdString(wb().recipeText), recipe());

    QCOMPARE(shown(), QStringList());
    verifyPanelAtDefaults();
    if (compositeBytes >= 0) {
      QCOMPARE(wb().compositeBuffer.dataSize(), static_cast<std::uint32_t>(compositeBytes));
    } else {
      QVERIFY(wb().compositeBuffer.dataSize() > 0);
    }

    // A second choice starts from the same point: panel defaults, empty Composite.
    const std::vector<unsigned char> first = dataBytes(wb().compositeBuffer);
    disturbPanel();
    QVERIFY(dataBytes(wb().compositeBuffer) != first);
    w().commandAction(id)->trigger();
    QVERIFY(dataBytes(wb().compositeBuffer) == first);
    QCOMPARE(shown(), QStringList());
    verifyPanelAtDefaults();
  }

  // ---- recipe files through the Recipe menu ----

  void saveAndLoadThroughTheMenu() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    w().programFolder = program.path();
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Recipes")));
    const QString recipes = program.path() + QStringLiteral("/Recipes/");

    const QString savedText = QStringLiteral("< Wobbletone recipe >\n< Name: saw.apr >\nStyle saw\nBuildWaveform\nAdd");
    typeRecipe({"Style saw", "BuildWaveform", "Add"});
    session_->dialogs.paths.push_back(recipes + QStringLiteral("saw.apr"));
    w().commandAction(13)->trigger();
    QCOMPARE(shown(), QStringList{QStringLiteral("save Select file to save: recipe|") + recipes +
                                  QStringLiteral("recipe.apr|") + kFilter});
    QCOMPARE(fileBytes(recipes + QStringLiteral("saw.apr")),
             QByteArray("< Wobbletone recipe >\r\n< Name: saw.apr >\r\nStyle saw\r\nBuildWaveform\r\nAdd"));
    QCOMPARE(recipe(), savedText);

    click(widget<ImageButton>(w(), "eraseRecipeButton"));
    QCOMPARE(recipe(), QString());

    shown().clear();
    session_->dialogs.paths.push_back(recipes + QStringLiteral("saw.apr"));
    w().commandAction(12)->trigger();
    // It starts where the recipe was saved, with the Recipes folder one click away.
    QCOMPARE(shown(), QStringList{QStringLiteral("open Select recipe file to load|") + program.path() +
                                  QStringLiteral("/Recipes|") + kFilter + QStringLiteral("|places ") + recipes});
    QCOMPARE(recipe(), savedText);
    // Loading runs nothing.
    QCOMPARE(wb().compositeBuffer.dataSize(), 0u);

    // The marker lines are skipped when it runs: one second of saw, no warning.
    click(widget<ImageButton>(w(), "buildRecipeButton"));
    QCOMPARE(shown().size(), 1);
    QCOMPARE(wb().compositeBuffer.dataSize(), 88200u);

    // A file that cannot be read leaves the editor as it was.
    session_->dialogs.paths.push_back(recipes + QStringLiteral("missing.apr"));
    w().commandAction(12)->trigger();
    QCOMPARE(shown().size(), 3);
    QVERIFY(shown()[2].startsWith(QStringLiteral("message Alert!|")));
    QVERIFY(shown()[2].contains(recipes + QStringLiteral("missing.apr")));
    QCOMPARE(recipe(), savedText);
  }

  // A sound file opened as a recipe, from the command line or dropped on the recipe box, is
  // refused with its name and the editor keeps its text; text with a NUL byte is no recipe
  // either.
  void binaryFileIsNoRecipe_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("dropped");
    const QByteArray wav("RIFF\x24\0\0\0WAVEfmt ", 16);
    QTest::newRow("WAV opened") << wav << false;
    QTest::newRow("WAV dropped") << wav << true;
    QTest::newRow("Ogg opened") << QByteArray("OggS\x00\x02", 6) << false;
    QTest::newRow("FLAC dropped") << QByteArray("fLaC") << true;
    QTest::newRow("MP3 with ID3 tag opened") << QByteArray("ID3\x04") << false;
    QTest::newRow("text with a NUL byte dropped") << QByteArray("Add\0Add", 7) << true;
  }
  void binaryFileIsNoRecipe() {
    QFETCH(QByteArray, content);
    QFETCH(bool, dropped);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("sound.wav"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    typeRecipe({"Add"});
    const std::size_t steps = w().undoHistory().stepCount();
    if (dropped) {
      QWidget* viewport = widget<QTextEdit>(w(), "recipeEditor")->viewport();
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      // As a drag delivers it: the editor takes the drag in, then the drop.
      QDragEnterEvent enter(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &drop);
    } else {
      w().openRecipeFile(path);
    }
    QCOMPARE(shown(), QStringList{QStringLiteral("message Alert!|not a recipe file\r\n") + path});
    QCOMPARE(recipe(), QStringLiteral("Add"));
    QCOMPARE(w().undoHistory().stepCount(), steps);
  }

  void savedDemoRunsWithoutWarnings() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    w().programFolder = program.path();
    const QString path = program.path() + QStringLiteral("/demo12.apr");
    w().commandAction(27)->trigger();
    const std::vector<unsigned char> demoSound = dataBytes(wb().compositeBuffer);

    // No Recipes folder: the question comes first; Yes creates it.
    session_->dialogs.yesNoAnswers.push_back(true);
    session_->dialogs.paths.push_back(path);
    w().commandAction(13)->trigger();
    QCOMPARE(shown().size(), 2);
    QCOMPARE(shown()[0], QStringLiteral("ask Recipe folder Not found.|Would you like to create it?\r\n") +
                             program.path() + QStringLiteral("/Recipes/"));
    QVERIFY(QFileInfo(program.path() + QStringLiteral("/Recipes")).isDir());
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith("< Wobbletone recipe >\r\n< Name: demo12.apr >\r\n< Demo: 12 >\r\nFrequency 250\r\n"));
    QVERIFY(bytes.endsWith("\r\nBuildChord B D G \r\nAppend\r\n"));
    QVERIFY(recipe().startsWith(QStringLiteral("< Wobbletone recipe >\n< Name: demo12.apr >\n< Demo: 12 >\n")));

    // All three "<" lines are skipped: the same sound, no box.
    shown().clear();
    click(widget<ImageButton>(w(), "buildRecipeButton"));
    QCOMPARE(shown(), QStringList());
    QVERIFY(dataBytes(wb().compositeBuffer) == demoSound);
  }

  // ---- recipe files keep their bytes ----

  // Loaded, edited elsewhere and saved under a new name, a file comes back byte for byte.
  // Saving puts the header and the name line of the new name on top, so each file already
  // holds the lines for the name it is saved under: the save then adds nothing.
  void loadedFileKeepsItsBytes_data() {
    QTest::addColumn<QByteArray>("body");  // below the two marker lines
    QTest::addColumn<bool>("utf8");
    // Every byte but NUL (which marks a file as no recipe), CR and LF, 16 to a line. E9 and
    // the C1 bytes make it no UTF-8, so it is read as Latin-1; it holds A0 (no-break space).
    QByteArray latin1;
    for (int byte = 1; byte < 256; ++byte) {
      if (byte != '\r' && byte != '\n') latin1 += static_cast<char>(byte);
      if (byte % 16 == 15 && byte != 255) latin1 += "\r\n";
    }
    QTest::newRow("latin-1, every byte") << latin1 << false;
    QTest::newRow("utf-8") << QByteArray(
                                  "Style caf\xc3\xa9\r\nSend 1\xe2\x82\xac 2\r\n\xf0\x9f\x8e\xb5 and\xc2\xa0no-break")
                           << true;
  }
  void loadedFileKeepsItsBytes() {
    QFETCH(QByteArray, body);
    QFETCH(bool, utf8);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    w().programFolder = program.path();
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Recipes")));
    const QString recipes = program.path() + QStringLiteral("/Recipes/");
    const QByteArray file = "< Wobbletone recipe >\r\n< Name: copy.apr >\r\n" + body;
    QVERIFY(writeFile(recipes + QStringLiteral("original.apr"), file));

    session_->dialogs.paths.push_back(recipes + QStringLiteral("original.apr"));
    w().commandAction(12)->trigger();
    QCOMPARE(shown().size(), 1);  // the open dialog, no Alert

    // A character typed into the third line and deleted again.
    QTest::mouseClick(widget<QTextEdit>(w(), "recipeEditor")->viewport(), Qt::LeftButton);
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_Down);
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_Down);
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_End);
    QTest::keyClicks(widget<QTextEdit>(w(), "recipeEditor"), QStringLiteral("Z"));
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_Backspace);
    QString shownText = utf8 ? QString::fromUtf8(file) : QString::fromLatin1(file);
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(QByteArray::fromStdString(wb().recipeText), shownText.toUtf8());

    session_->dialogs.paths.push_back(recipes + QStringLiteral("copy.apr"));
    w().commandAction(13)->trigger();
    QCOMPARE(shown().size(), 2);
    QCOMPARE(shown()[1],
             QStringLiteral("save Select file to save: recipe|") + recipes + QStringLiteral("copy.apr|") + kFilter);
    QCOMPARE(fileBytes(recipes + QStringLiteral("copy.apr")), file);
  }

  // Latin-1 has no euro sign: typed into a Latin-1 recipe it makes the file UTF-8, and
  // the file stays UTF-8 once it is, with or without the euro.
  void typedEuroMakesALatin1FileUtf8() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    w().programFolder = program.path();
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Recipes")));
    const QString recipes = program.path() + QStringLiteral("/Recipes/");
    const QString copy = recipes + QStringLiteral("copy.apr");
    const QByteArray markers = "< Wobbletone recipe >\r\n< Name: copy.apr >\r\n";
    QVERIFY(writeFile(recipes + QStringLiteral("original.apr"), markers + "Style caf\xe9\r\nSend 1"));
    session_->dialogs.paths.push_back(recipes + QStringLiteral("original.apr"));
    w().commandAction(12)->trigger();

    QTest::mouseClick(widget<QTextEdit>(w(), "recipeEditor")->viewport(), Qt::LeftButton);
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_End, Qt::ControlModifier);
    // keyClicks() takes ASCII only; the euro comes as a keyboard with one sends it.
    QTest::sendKeyEvent(QTest::Click, widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_unknown, QStringLiteral("\u20ac"),
                        Qt::NoModifier);
    session_->dialogs.paths.push_back(copy);
    w().commandAction(13)->trigger();
    QCOMPARE(fileBytes(copy), markers + "Style caf\xc3\xa9\r\nSend 1\xe2\x82\xac");

    // The save put the text in again, and the cursor at its start.
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_Backspace);
    session_->dialogs.yesNoAnswers.push_back(true);  // overwrite
    session_->dialogs.paths.push_back(copy);
    w().commandAction(13)->trigger();
    QCOMPARE(fileBytes(copy), markers + "Style caf\xc3\xa9\r\nSend 1");
    QVERIFY(!shown().join('\n').contains(QStringLiteral("Alert!")));
  }

  // Shift+Enter shows a line break as Enter does, and the recipe gets a new line from it.
  void shiftEnterStartsANewRecipeLine() {
    typeRecipe({"Style saw"});
    QTest::keyClick(widget<QTextEdit>(w(), "recipeEditor"), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(widget<QTextEdit>(w(), "recipeEditor"), QStringLiteral("Add"));
    QCOMPARE(QString::fromStdString(wb().recipeText), QStringLiteral("Style saw\nAdd"));
  }

  // Control bytes of recipe text are spelled out in the Warning! box as on standard error.
  void warningBoxSpellsOutControlBytes() {
    widget<QTextEdit>(w(), "recipeEditor")->setPlainText(QStringLiteral("Style Sin\x1bus\nFr\u009bq 5"));
    click(widget<ImageButton>(w(), "buildRecipeButton"));
    QCOMPARE(shown(),
             (QStringList{QStringLiteral("message Warning!|Unrecognized recipe style\r\n\"sin\\x1bus\""),
                          QStringLiteral("message Warning!|Unrecognized recipe process\r\n\"fr\\xc2\\x9bq\"")}));
  }

  // A file name is quoted in the Alert! box with its control bytes spelled out too.
  void alertSpellsOutControlBytesOfAPath() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    session_->dialogs.paths.push_back(program.path() + QStringLiteral("/no\x1b[2Jsuch.apr"));
    w().commandAction(12)->trigger();
    QCOMPARE(shown().size(), 2);
    QVERIFY2(shown()[1].startsWith(QStringLiteral("message Alert!|Could not read ") + program.path() +
                                   QStringLiteral("/no\\x1b[2Jsuch.apr\r\n")),
             qPrintable(shown()[1]));
    QVERIFY(!shown()[1].contains(QChar(0x1b)));
  }

  // ---- help window ----

  void helpInnerSize_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("inner");
    // clang-format off
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(900, 540);
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(640, 384);
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QSize(853, 512);   // 853.33
    QTest::newRow("odd height 1081") << QSize(1280, 1081) << QSize(900, 540);
    QTest::newRow("602 rounds up") << QSize(1000, 602) << QSize(502, 301);  // 501.67
    QTest::newRow("800 x 600") << QSize(800, 600) << QSize(500, 300);
    // clang-format on
  }
  void helpInnerSize() {
    QFETCH(QSize, screen);
    QFETCH(QSize, inner);
    QCOMPARE(HelpWindow::innerSizeFor(screen), inner);
  }

  void f1OpensOneHelpWindow() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    w().programFolder = program.path();
    QVERIFY(writeHelpPage(program.path(), QStringLiteral("Page One")));

    pressF1();
    QPointer<HelpWindow> help = w().helpWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QCOMPARE(help->windowTitle(), QStringLiteral("Wobbletone Help"));
    QCOMPARE(help->helpView()->documentTitle(), QStringLiteral("Page One"));
    QCOMPARE(help->helpView()->source().toString(),
             QStringLiteral("file://") + program.path() + QStringLiteral("/Rivazovezo_Vezo.html"));
    const QSize size = expectedHelpSize();
    QCOMPARE(help->size(), size);
    QCOMPARE(help->helpView()->geometry(), QRect(QPoint(0, 0), size));
    QVERIFY(isCentred(help));

    // Asked again, from the key and from the menu: the same window to the front, the page
    // not reloaded.
    QVERIFY(writeHelpPage(program.path(), QStringLiteral("Page Two")));
    pressF1();
    QCOMPARE(w().helpWindow(), help.data());
    QVERIFY(QTest::qWaitForWindowActive(help));
    QVERIFY(session_->showActive());
    w().commandAction(14)->trigger();
    QCOMPARE(w().helpWindow(), help.data());
    QVERIFY(QTest::qWaitForWindowActive(help));
    QCOMPARE(openHelpWindows(), 1);
    QCOMPARE(help->helpView()->documentTitle(), QStringLiteral("Page One"));

    // The page fills the window at any size.
    help->resize(size.width() + 120, size.height() + 60);
    QCOMPARE(help->helpView()->geometry(), QRect(0, 0, size.width() + 120, size.height() + 60));
    help->move(10, 10);

    // Closing it leaves the program running; F1 then makes a new window at the computed
    // size, centred, with the page loaded afresh.
    QVERIFY(help->close());
    QTRY_VERIFY(help.isNull());
    QCOMPARE(session_->exitCalls, 0);
    QVERIFY(w().isVisible());
    QCOMPARE(w().helpWindow(), nullptr);
    pressF1();
    HelpWindow* second = w().helpWindow();
    QCOMPARE(second->size(), size);
    QVERIFY(isCentred(second));
    QCOMPARE(second->helpView()->documentTitle(), QStringLiteral("Page Two"));
    QCOMPARE(openHelpWindows(), 1);
  }

  void closingTheMainWindowClosesTheHelpWindow() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    w().programFolder = program.path();
    QVERIFY(writeHelpPage(program.path(), QStringLiteral("Page")));
    pressF1();
    QPointer<HelpWindow> help = w().helpWindow();
    QVERIFY(help->isVisible());

    w().close();
    QCOMPARE(session_->exitCalls, 1);
    QVERIFY(!w().isVisible());
    QVERIFY(help.isNull() || !help->isVisible());
    QCOMPARE(openHelpWindows(), 0);
  }
};

QTEST_MAIN(RecipeWindowTest)
#include "recipe_window_test.moc"
