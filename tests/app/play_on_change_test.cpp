// Options > Play on change in the real main window: which buffer each action plays with the
// setting on and with it off, the sound before it stopped, nothing else changed by the
// playing (no recipe line, no undo step, no unsaved work), the setting kept across a restart,
// and the sound the device really receives on SDL's disk driver.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/window_session.h"
#include "audio/sdl_sound_slots.h"
#include "support/temp_folder.h"

using wobble::AppSettings;
using wobble::BufferId;
using wobble::Effect;
using wobble::ImageButton;
using wobble::MainWindow;
using wobble::test::click;
using wobble::test::noteButton;
using wobble::test::typeInto;
using wobble::test::widget;
using wobble::test::WindowSession;

namespace {

std::vector<unsigned char> dataBytes(const wobble::AudioBuffer& buffer) {
  return {buffer.samples(), buffer.samples() + buffer.dataSize()};
}

void clickButton(WindowSession& s, const char* name) { click(widget<ImageButton>(s.window, name)); }

void build(WindowSession& s) { clickButton(s, "buildWaveformButton"); }
void buildAndAdd(WindowSession& s) {
  build(s);
  clickButton(s, "addButton");
}
void putRecipe(WindowSession& s, const char* text) {
  widget<QTextEdit>(s.window, "recipeEditor")->setPlainText(QString::fromUtf8(text));
}

using Step = std::function<void(WindowSession&)>;

// What an action plays: "Single", "Composite" or "nothing".
struct Row {
  const char* name;
  Step setup;
  Step action;
  const char* playsWhenOn;
  const char* playsWhenOff;
};

const Step kNothing = [](WindowSession&) {};

Step effect(Effect e) {
  return [e](WindowSession& s) { s.window.applyEffectToComposite(wobble::initialEffectSettings(e)); };
}

// A tone with silence before and after it in the Composite, so that every effect changes it
// (Trim cuts the silence, Normalize and Loudness lift the 20 % tone).
void quietToneBetweenSilences(WindowSession& s) {
  putRecipe(s,
            "Frequency 440\nDuration 0.2\nStyle Sine\nAmplitude 20\nBuildWaveform\nAdd\nAmplitude 1\n"
            "BuildWaveform\nAppend\nMirror\nAppend");
  clickButton(s, "buildRecipeButton");
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"Build Waveform", kNothing, build, "Single", "nothing"},
      {"a new frequency, Enter", build,
       [](WindowSession& s) {
         typeInto(widget<QLineEdit>(s.window, "frequencyField"), QStringLiteral("330"));
         QTest::keyClick(widget<QLineEdit>(s.window, "frequencyField"), Qt::Key_Return);
       },
       "Single", "nothing"},
      // Leaving the field reruns the generator with what it ran with: the same sound.
      {"Enter in an unchanged frequency", build,
       [](WindowSession& s) {
         widget<QLineEdit>(s.window, "frequencyField")->setFocus();
         QTest::keyClick(widget<QLineEdit>(s.window, "frequencyField"), Qt::Key_Return);
       },
       "nothing", "nothing"},
      {"another style", build,
       [](WindowSession& s) { QTest::keyClick(widget<QComboBox>(s.window, "styleCombo"), Qt::Key_Down); }, "Single",
       "nothing"},
      {"Sweep", build, [](WindowSession& s) { clickButton(s, "sweepButton"); }, "Single", "nothing"},
      // A note only makes Build Chord blink; nothing is rebuilt.
      {"a note", build, [](WindowSession& s) { click(noteButton(s.window, 4)); }, "nothing", "nothing"},
      {"Build Chord", [](WindowSession& s) { click(noteButton(s.window, 4)); },
       [](WindowSession& s) { clickButton(s, "buildChordButton"); }, "Single", "nothing"},
      {"DTMF Send", kNothing, [](WindowSession& s) { clickButton(s, "dtmfSendButton"); }, "Single", "nothing"},
      {"Add", build, [](WindowSession& s) { clickButton(s, "addButton"); }, "Composite", "nothing"},
      {"Append", buildAndAdd, [](WindowSession& s) { clickButton(s, "appendButton"); }, "Composite", "nothing"},
      {"Mult", buildAndAdd, [](WindowSession& s) { clickButton(s, "multButton"); }, "Composite", "nothing"},
      {"Mirror", buildAndAdd, [](WindowSession& s) { clickButton(s, "mirrorButton"); }, "Composite", "nothing"},
      {"+3dB", buildAndAdd, [](WindowSession& s) { clickButton(s, "plus3dBButton"); }, "Composite", "nothing"},
      {"-3dB", buildAndAdd, [](WindowSession& s) { clickButton(s, "minus3dBButton"); }, "Composite", "nothing"},
      {"Low-pass", quietToneBetweenSilences, effect(Effect::LowPass), "Composite", "nothing"},
      {"High-pass", quietToneBetweenSilences, effect(Effect::HighPass), "Composite", "nothing"},
      {"Echo", quietToneBetweenSilences, effect(Effect::Echo), "Composite", "nothing"},
      {"Bit crush", quietToneBetweenSilences, effect(Effect::Crush), "Composite", "nothing"},
      {"Normalize", quietToneBetweenSilences, effect(Effect::Normalize), "Composite", "nothing"},
      {"Trim", quietToneBetweenSilences, effect(Effect::Trim), "Composite", "nothing"},
      {"Loudness", quietToneBetweenSilences, effect(Effect::Loudness), "Composite", "nothing"},
      // Build Recipe ends with the panel's defaults and an empty Single: the Composite plays.
      {"Build Recipe", [](WindowSession& s) { putRecipe(s, "Frequency 330\nBuildWaveform\nAdd"); },
       [](WindowSession& s) { clickButton(s, "buildRecipeButton"); }, "Composite", "nothing"},
      {"a demo", kNothing, [](WindowSession& s) { s.window.runCommand(MainWindow::kFirstDemo); }, "Composite",
       "nothing"},
      // These two always played the sound they made, and still do with the setting off.
      {"Surprise me", kNothing, [](WindowSession& s) { s.window.runCommand(MainWindow::kFirstSurprise); }, "Composite",
       "Composite"},
      {"Mutate", [](WindowSession& s) { putRecipe(s, "Frequency 330\nBuildWaveform\nAdd"); },
       [](WindowSession& s) { s.window.runCommand(MainWindow::kMutate); }, "Composite", "Composite"},
      {"Undo of an Append",
       [](WindowSession& s) {
         buildAndAdd(s);
         clickButton(s, "appendButton");
       },
       [](WindowSession& s) { s.window.undo(); }, "Composite", "nothing"},
      {"Undo of a Sweep",
       [](WindowSession& s) {
         build(s);
         clickButton(s, "sweepButton");
       },
       [](WindowSession& s) { s.window.undo(); }, "Single", "nothing"},
      {"Redo of an Add",
       [](WindowSession& s) {
         buildAndAdd(s);
         s.window.undo();
       },
       [](WindowSession& s) { s.window.redo(); }, "Composite", "nothing"},
      // Both buffers come back with a sound: the Composite, the one that sums the work, plays.
      {"Undo of a new sample rate",
       [](WindowSession& s) {
         buildAndAdd(s);
         s.window.runCommand(wobble::kFirstRateCommand + 2);
       },
       [](WindowSession& s) { s.window.undo(); }, "Composite", "nothing"},
      // Undo back to an empty Composite leaves nothing to play.
      {"Undo of the first Add", buildAndAdd, [](WindowSession& s) { s.window.undo(); }, "nothing", "nothing"},
      // A new rate rebuilds the Single and empties the Composite.
      {"another sample rate", build, [](WindowSession& s) { s.window.runCommand(wobble::kFirstRateCommand + 2); },
       "Single", "nothing"},
      {"Clear", buildAndAdd, [](WindowSession& s) { clickButton(s, "clearButton"); }, "nothing", "nothing"},
      {"Reset", build, [](WindowSession& s) { clickButton(s, "resetButton"); }, "nothing", "nothing"},
      {"Loop", build, [](WindowSession& s) { clickButton(s, "singleLoopButton"); }, "nothing", "nothing"},
      {"Erase Recipe", [](WindowSession& s) { putRecipe(s, "Add"); },
       [](WindowSession& s) { clickButton(s, "eraseRecipeButton"); }, "nothing", "nothing"},
  };
  return table;
}

// What one run of a row left behind, beside the sound.
struct Outcome {
  QString played = QStringLiteral("nothing");
  bool playedTheNewSound = false;
  bool otherStillPlaying = false;
  std::string recipe;
  std::size_t steps = 0;
  std::string undoName;
  bool unsavedComposite = false;
  bool unsavedRecipe = false;
};

}  // namespace

class PlayOnChangeTest : public QObject {
  Q_OBJECT

  // A window whose settings start with Play on change `on`, nothing kept past it.
  struct Session {
    explicit Session(bool on) {
      settings.setPlayOnChange(on);
      window = std::make_unique<WindowSession>(&settings);
    }
    AppSettings settings;
    std::unique_ptr<WindowSession> window;
  };

  // Capture on, the row's setup, both buffers sounding when they hold a sound, then the
  // row's action with the slot calls recorded from there.
  static Outcome run(const Row& row, bool on) {
    Session session(on);
    WindowSession& s = *session.window;
    if (!s.showActive()) qFatal("the window did not become active");
    s.window.surpriseSeed = [] { return std::uint64_t{7}; };
    clickButton(s, "captureButton");
    row.setup(s);
    for (BufferId id : {BufferId::Single, BufferId::Composite}) {
      if (s.window.workbench().buffer(id).dataSize() > 0) {
        clickButton(s, id == BufferId::Single ? "singlePlayButton" : "compositePlayButton");
      }
    }
    s.sound.calls.clear();
    row.action(s);

    Outcome outcome;
    int plays = 0;
    for (const std::string& call : s.sound.calls) {
      if (call.rfind("play ", 0) != 0) continue;
      ++plays;
      outcome.played = call[5] == '0' ? QStringLiteral("Single") : QStringLiteral("Composite");
    }
    if (plays > 1) outcome.played = QStringLiteral("more than one");
    if (plays == 1) {
      const int slot = outcome.played == QStringLiteral("Single") ? 0 : 1;
      const BufferId id = slot == 0 ? BufferId::Single : BufferId::Composite;
      outcome.playedTheNewSound =
          s.sound.playing[slot] && s.sound.copies[slot] == dataBytes(s.window.workbench().buffer(id));
      outcome.otherStillPlaying = s.sound.playing[1 - slot];
    }
    outcome.recipe = s.window.workbench().recipeText;
    outcome.steps = s.window.undoHistory().stepCount();
    outcome.undoName = s.window.undoHistory().undoName();
    outcome.unsavedComposite = s.window.unsavedWork().composite;
    outcome.unsavedRecipe = s.window.unsavedWork().recipe;
    return outcome;
  }

 private slots:
  void eachActionPlaysWhatItChanged_data() {
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < rows().size(); ++i) QTest::newRow(rows()[i].name) << static_cast<int>(i);
  }
  void eachActionPlaysWhatItChanged() {
    QFETCH(int, index);
    const Row& row = rows()[static_cast<std::size_t>(index)];
    const Outcome on = run(row, true);
    const Outcome off = run(row, false);
    QCOMPARE(on.played, QString::fromUtf8(row.playsWhenOn));
    QCOMPARE(off.played, QString::fromUtf8(row.playsWhenOff));
    if (on.played != QStringLiteral("nothing")) {
      QVERIFY2(on.playedTheNewSound, "the slot plays the buffer as the action left it");
      // A new sound replaces the one before.
      QVERIFY(!on.otherStillPlaying);
    }
    // Playing is not part of the work: capture writes the same lines, undo keeps the same
    // steps, and the same things count as unsaved, whether the sound played or not.
    QCOMPARE(on.recipe, off.recipe);
    QCOMPARE(on.steps, off.steps);
    QCOMPARE(on.undoName, off.undoName);
    QCOMPARE(on.unsavedComposite, off.unsavedComposite);
    QCOMPARE(on.unsavedRecipe, off.unsavedRecipe);
  }

  // The sound saved, changed, and the change undone: Undo plays the saved sound again, and
  // quitting has nothing to ask about.
  void undoPlaysAndLeavesNothingUnsaved() {
    wobble::test::TempFolder folder;
    Session session(true);
    WindowSession& s = *session.window;
    QVERIFY(s.showActive());
    buildAndAdd(s);
    s.dialogs.paths.push_back(QString::fromStdString(folder.file("saved.wav")));
    s.window.runCommand(MainWindow::kSaveComposite);
    QVERIFY(!s.window.unsavedWork().any());
    clickButton(s, "appendButton");
    QVERIFY(s.window.unsavedWork().composite);
    const std::size_t steps = s.window.undoHistory().stepCount();
    s.sound.calls.clear();
    s.window.undo();
    QCOMPARE(s.sound.calls.back(), std::string("play 1 once"));
    QVERIFY(s.sound.copies[1] == dataBytes(s.window.workbench().compositeBuffer));
    QVERIFY(!s.window.unsavedWork().any());
    QCOMPARE(s.window.undoHistory().stepCount(), steps);
    QVERIFY(s.window.commandAction(MainWindow::kRedo)->isEnabled());
    QCOMPARE(s.window.undoHistory().redoName(), std::string("Append"));
  }

  void theItemTurnsItOffAndARestartKeepsIt() {
    wobble::test::TempFolder folder;
    const QString file = QString::fromStdString(folder.file("config/wobbletone.conf"));
    {
      // A new user: no file yet, and the setting is on.
      AppSettings settings(file);
      QVERIFY(settings.playOnChange());
      WindowSession first(&settings);
      QAction* item = first.window.commandAction(MainWindow::kPlayOnChange);
      QVERIFY(item->isCheckable());
      QVERIFY(item->isChecked());
      item->trigger();
      QVERIFY(!item->isChecked());
      QVERIFY(!settings.playOnChange());
    }
    {
      AppSettings settings(file);
      QVERIFY(!settings.playOnChange());
      WindowSession second(&settings);
      QVERIFY(second.showActive());
      QVERIFY(!second.window.commandAction(MainWindow::kPlayOnChange)->isChecked());
      build(second);
      QCOMPARE(second.sound.calls, std::vector<std::string>{});
      second.window.commandAction(MainWindow::kPlayOnChange)->trigger();
      QVERIFY(second.window.commandAction(MainWindow::kPlayOnChange)->isChecked());
    }
    QVERIFY(AppSettings(file).playOnChange());
  }

  // Reached from the keyboard as its neighbours are: Alt+O opens Options, P chooses it.
  void theItemHasItsAccessLetter() {
    Session session(true);
    QAction* item = session.window->window.commandAction(MainWindow::kPlayOnChange);
    QCOMPARE(QKeySequence::mnemonic(item->text()), QKeySequence(Qt::ALT | Qt::Key_P));
  }

  // Through the real mixer on SDL's disk driver: a Build Waveform click with the setting on
  // hands the tone to the device; with it off the device gets silence only.
  void theDeviceReceivesTheChangedSound_data() {
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }
  void theDeviceReceivesTheChangedSound() {
    QFETCH(bool, on);
    wobble::test::TempFolder folder;
    const std::string output = folder.file("device.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QByteArray::fromStdString(output));
    qputenv("SDL_DISKAUDIODELAY", "1");
    std::vector<std::int16_t> written;
    std::vector<unsigned char> tone;
    {
      wobble::SdlSoundSlots sound;
      wobble::test::ScriptedDialogs dialogs;
      AppSettings settings;
      settings.setPlayOnChange(on);
      MainWindow window(sound, dialogs, &settings);
      window.exitProcess = [] {};
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QVERIFY(!window.soundOff());
      // A short tone, so that it is written whole within moments.
      window.workbench().panel.setDurationSlider(1);
      click(widget<ImageButton>(window, "buildWaveformButton"));
      tone = dataBytes(window.workbench().singleBuffer);
      QVERIFY(!tone.empty());
      for (int i = 0; i < 2000 && sound.isPlaying(0); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sound.close();
      std::ifstream in(output, std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      written.resize(bytes.size() / 2);
      std::memcpy(written.data(), bytes.data(), written.size() * 2);
    }
    qunsetenv("SDL_AUDIODRIVER");
    qunsetenv("SDL_DISKAUDIOFILE");
    qunsetenv("SDL_DISKAUDIODELAY");
    QVERIFY(!written.empty());
    std::size_t first = 0;
    while (first < written.size() && written[first] == 0) ++first;
    if (!on) {
      QCOMPARE(first, written.size());
      return;
    }
    QVERIFY2(first < written.size(), "the device received only silence");
    // 16-bit stereo from the mono tone: both channels carry each sample. The sine starts at
    // 0, so its sound starts one frame before the first sample that is not.
    const std::size_t frames = tone.size() / 2;
    const std::size_t start = first / 2 - 1;
    QVERIFY(2 * (start + frames) <= written.size());
    for (std::size_t i = 0; i < frames; ++i) {
      const auto expected = static_cast<std::int16_t>(tone[2 * i] | (tone[2 * i + 1] << 8));
      QCOMPARE(written[2 * (start + i)], expected);
      QCOMPARE(written[2 * (start + i) + 1], expected);
    }
  }

  // A Surprise, then five Alt+Up presses on its first frequency, through the real mixer on the
  // disk driver: six sounds each a semitone above the one before, and the one Undo that takes
  // the five turns back plays the first pitch again.
  void turnsOfASurpriseAreHeardRisingBySemitones() {
    wobble::test::TempFolder folder;
    const std::string output = folder.file("device.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QByteArray::fromStdString(output));
    qputenv("SDL_DISKAUDIODELAY", "1");
    QString surprised;
    {
      wobble::SdlSoundSlots sound;
      wobble::test::ScriptedDialogs dialogs;
      AppSettings settings;
      MainWindow window(sound, dialogs, &settings);
      window.exitProcess = [] {};
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QVERIFY(!window.soundOff());
      // A blip: a steady triangle for its first 34 ms, so its pitch reads cleanly there.
      window.surpriseSeed = [] { return std::uint64_t{3}; };
      auto waitForQuiet = [&sound] {
        for (int i = 0; i < 4000 && (sound.isPlaying(0) || sound.isPlaying(1)); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Room of silence between two sounds, so they are told apart in what was written.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      };
      window.surprise(wobble::SurpriseKind::Blip);
      waitForQuiet();
      auto* editor = widget<QTextEdit>(window, "recipeEditor");
      surprised = editor->toPlainText();
      QVERIFY2(surprised.contains(QStringLiteral("\nFrequency 1053\n")), qPrintable(surprised));
      QTextCursor at = editor->textCursor();
      at.setPosition(static_cast<int>(surprised.indexOf(QStringLiteral("Frequency 1053")) + 11));
      editor->setTextCursor(at);
      editor->setFocus();
      for (int press = 0; press < 5; ++press) {
        QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);
        waitForQuiet();
      }
      QVERIFY2(editor->toPlainText().contains(QStringLiteral("\nFrequency 1405\n")), qPrintable(editor->toPlainText()));
      window.commandAction(MainWindow::kUndo)->trigger();
      waitForQuiet();
      QCOMPARE(editor->toPlainText(), surprised);
      sound.close();
    }
    qunsetenv("SDL_AUDIODRIVER");
    qunsetenv("SDL_DISKAUDIOFILE");
    qunsetenv("SDL_DISKAUDIODELAY");

    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The left channel of the 16-bit stereo the device received.
    std::vector<double> left(bytes.size() / 4);
    for (std::size_t i = 0; i < left.size(); ++i) {
      std::int16_t sample;
      std::memcpy(&sample, bytes.data() + 4 * i, 2);
      left[i] = sample;
    }
    const std::vector<double> pitches = pitchesOfSounds(left, 44100.0);
    for (const double hz : pitches) qInfo("a sound at %.2f Hz", hz);
    QCOMPARE(pitches.size(), std::size_t{7});
    // Each turn writes the frequency a semitone up, rounded to a whole hertz; the tone then
    // sounds at the nearest whole number of cycles in its 0.2 s, so at a multiple of 5 Hz.
    double written = 1053.0;
    for (std::size_t i = 0; i < 7; ++i) {
      const double heard = std::round(written * 0.2) / 0.2;
      QVERIFY2(std::abs(pitches[i] - heard) < 0.5,
               qPrintable(QStringLiteral("sound %1 is %2 Hz, not %3 Hz").arg(i).arg(pitches[i]).arg(heard)));
      written = i < 5 ? std::round(written * std::pow(2.0, 1.0 / 12.0)) : 1053.0;
    }
  }

 private:
  // The sounds in what the device received, told apart by at least 5 ms of exact silence,
  // and each one's pitch over its first steady stretch (from 3 ms to 30 ms), read from the
  // rising zero crossings placed between samples.
  static std::vector<double> pitchesOfSounds(const std::vector<double>& left, double rate) {
    const auto gap = static_cast<std::size_t>(0.005 * rate);
    std::vector<double> pitches;
    std::size_t i = 0;
    while (i < left.size()) {
      while (i < left.size() && left[i] == 0.0) ++i;
      if (i == left.size()) break;
      const std::size_t start = i;
      std::size_t zeros = 0;
      while (i < left.size() && zeros < gap) zeros = left[i++] == 0.0 ? zeros + 1 : 0;
      const auto from = start + static_cast<std::size_t>(0.003 * rate);
      const auto to = std::min(i, start + static_cast<std::size_t>(0.030 * rate));
      double first = -1.0;
      double last = -1.0;
      int crossings = 0;
      for (std::size_t k = from + 1; k < to; ++k) {
        if (left[k - 1] < 0.0 && left[k] >= 0.0) {
          const double at = static_cast<double>(k - 1) + left[k - 1] / (left[k - 1] - left[k]);
          if (first < 0.0) first = at;
          last = at;
          ++crossings;
        }
      }
      if (crossings >= 2) pitches.push_back(rate * (crossings - 1) / (last - first));
    }
    return pitches;
  }
};

QTEST_MAIN(PlayOnChangeTest)
#include "play_on_change_test.moc"
