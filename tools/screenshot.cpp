// Renders the main window offscreen into PNG files, for the README and for looking at the
// layout: screenshot OUT_DIR [scenario...], scenarios: startup waveform chord-add stereo8 edit-menu
// sweep-dtmf demoN help menus (every menu and submenu, each in a file of its own), shape (the
// Shape window, in shape-window.png, beside the main window; the coin it shapes is added to
// the Composite and saved as shape-composite.wav), effects (a square sweep through an echo and
// a low-pass and back by Undo: the Composite view at each step, its sound as WAV files and the
// captured recipe), effect-dialog (the Echo dialog as it opens and with a refused number),
// questions (the boxes before quitting, overwriting and creating the Recipes folder),
// surprise (Recipe > Surprise me > Laser five times through the real sound output, e.g.
// SDL_AUDIODRIVER=disk: each window, sound as WAV and recipe), mutate (two lines of a
// surprise selected with the keyboard and Ctrl+M pressed in the editor five times), recipe
// (the recipe editor's colours: a recipe with a comment and a line that warns, built, and
// its frequency turned up with Alt+Up; the editor alone in recipe-editor.png), dark
// (chord-add under a dark desktop palette, with the Shape window, the Edit menu and the
// help window beside it), dark-recipe (the recipe scene under that palette), large (the
// window enlarged to 1280 x 860 with a demo built, its Composite view moved by a click in the
// middle of its overview strip) and dark-large (that under the dark palette). Run it with
// QT_SCALE_FACTOR=2 to see the window at twice the size.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "audio/sdl_sound_slots.h"
#include "audio/wav_file.h"
#include "ui/view_math.h"
#include "ui/waveform_view.h"

namespace {

// A dark desktop theme's palette: near-white text on dark greys.
QPalette darkPalette() {
  QPalette p;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QColor text = group == QPalette::Disabled ? QColor(0x90, 0x90, 0x90) : QColor(0xee, 0xee, 0xee);
    p.setColor(group, QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(group, QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(group, QPalette::AlternateBase, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(group, QPalette::Button, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(group, QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(group, QPalette::Mid, QColor(0x25, 0x25, 0x25));
    p.setColor(group, QPalette::Dark, QColor(0x15, 0x15, 0x15));
    p.setColor(group, QPalette::Shadow, Qt::black);
    p.setColor(group, QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(group, QPalette::HighlightedText, Qt::white);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::ButtonText, text);
  }
  return p;
}

class SilentSoundSlots : public wobble::SoundSlots {
 public:
  // The "no-sound" scene: the output refuses to open, as on a machine without a device.
  explicit SilentSoundSlots(bool refuseOutput) : refuseOutput_(refuseOutput) {}
  bool useSampleRate(int) override { return !refuseOutput_; }
  bool loadSoundSlot(int slot, const wobble::AudioBuffer&) override { return held_[slot] = true; }
  void playSoundSlot(int, bool) override {}
  void stopSoundSlot(int) override {}
  void freeSoundSlot(int slot) override { held_[slot] = false; }
  bool holdsSound(int slot) const override { return held_[slot]; }

 private:
  bool held_[2] = {false, false};
  bool refuseOutput_ = false;
};

class QuietDialogs : public wobble::UserDialogs {
 public:
  void showMessage(const QString&, const QString&) override {}
  bool askYesNo(const QString&, const QString&, Answer) override { return false; }
  QuitChoice askSaveBeforeQuit(const QString&, const QString&) override { return QuitChoice::Cancel; }
  QString saveFileName(const QString&, const QString&, const QString&) override { return savePath; }
  QString openFileName(const QString&, const QString&, const QString&) override { return {}; }

  QString savePath;  // what a save dialog answers; empty: cancelled
};

// The window's control named `name`; a scene that names a missing control stops.
template <class T = wobble::ImageButton>
T* control(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  if (found == nullptr) {
    std::fprintf(stderr, "no control named %s\n", name);
    std::exit(1);
  }
  return found;
}

// A recipe of every colour in the editor, a line of it warned, built, and its frequency
// turned a semitone up from the keyboard; the editor saved as `name`.
void showRecipeColours(wobble::MainWindow& window, const QString& name) {
  auto* editor = control<QTextEdit>(window, "recipeEditor");
  editor->setPlainText(
      QStringLiteral("< A laser, its cutoff too high >\nStyle sine\nFrequency 2203\nDuration 0.2\n"
                     "LowPass 30000 0.707\nBuildWaveform\nAdd\nEcho 0.065 13"));
  QTest::mouseClick(control(window, "buildRecipeButton"), Qt::LeftButton);
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(static_cast<int>(editor->toPlainText().indexOf(QStringLiteral("2203")) + 4));
  editor->setTextCursor(cursor);
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);
  QTest::qWait(20);
  editor->grab().save(name);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: screenshot OUT_DIR "
        "[startup|waveform|no-sound|chord-add|stereo8|sweep-dtmf|shape|effects|effect-dialog|questions|surprise|mutate|"
        "recipe|dark|dark-recipe]...\n");
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(outDir);
  QStringList scenarios;
  for (int i = 2; i < argc; ++i) scenarios << QString::fromLocal8Bit(argv[i]);
  if (scenarios.isEmpty()) scenarios << "startup";

  const QPalette desktopPalette = QApplication::palette();
  for (const QString& scenario : scenarios) {
    QApplication::setPalette(scenario.startsWith("dark") ? darkPalette() : desktopPalette);
    SilentSoundSlots silent(scenario == "no-sound");
    // The scenes that are listened to play through the real output.
    const bool audible = scenario == "surprise" || scenario == "mutate";
    std::unique_ptr<wobble::SdlSoundSlots> real = audible ? std::make_unique<wobble::SdlSoundSlots>() : nullptr;
    wobble::SoundSlots& sound = audible ? static_cast<wobble::SoundSlots&>(*real) : silent;
    QuietDialogs dialogs;
    wobble::MainWindow window(sound, dialogs);
    window.exitProcess = [] {};
    window.show();
    QTest::qWait(50);
    if (scenario == "waveform" || scenario == "no-sound") {
      QTest::mouseClick(control(window, "buildWaveformButton"), Qt::LeftButton);
    } else if (scenario == "chord-add" || scenario == "dark") {
      QTest::mouseClick(control(window, "noteButton0"), Qt::LeftButton);
      QTest::mouseClick(control(window, "noteButton4"), Qt::LeftButton);
      QTest::mouseClick(control(window, "noteButton7"), Qt::LeftButton);
      QTest::mouseClick(control(window, "buildChordButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "addButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "captureButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "appendButton"), Qt::LeftButton);
      if (scenario == "dark") {
        window.runCommand(wobble::MainWindow::kShape);
        QTest::qWait(50);
        window.shapeWindow()->grab().save(outDir + "/dark-shape-window.png");
        QMenu* edit = window.menuBar()->actions().at(1)->menu();
        edit->popup(window.mapToGlobal(QPoint(40, 20)));
        QTest::qWait(50);
        edit->grab().save(outDir + "/dark-edit-menu.png");
        edit->hide();
        window.programFolder = QCoreApplication::applicationDirPath() + "/../src/app";
        window.runCommand(wobble::MainWindow::kHelpKey);
        QTest::qWait(100);
        window.helpWindow()->grab().save(outDir + "/dark-help-window.png");
      }
    } else if (scenario == "stereo8") {
      window.runCommand(1);
      window.runCommand(2);
      control<QComboBox>(window, "styleCombo")->setCurrentIndex(3);
      QTest::mouseClick(control(window, "buildWaveformButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "appendButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "mirrorButton"), Qt::LeftButton);
    } else if (scenario.startsWith("demo")) {
      window.runCommand(wobble::MainWindow::kFirstDemo + scenario.mid(4).toInt() - 1);
    } else if (scenario == "help") {
      window.programFolder = QCoreApplication::applicationDirPath() + "/../src/app";
      window.runCommand(wobble::MainWindow::kHelpKey);
      QTest::qWait(100);
      window.helpWindow()->grab().save(outDir + "/help-window.png");
    } else if (scenario == "edit-menu") {
      // Four steps, one taken back: the menu names the step to undo and the one to redo.
      QTest::mouseClick(control(window, "noteButton0"), Qt::LeftButton);
      QTest::mouseClick(control(window, "buildChordButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "addButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "appendButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "mirrorButton"), Qt::LeftButton);
      window.undo();
      QMenu* edit = window.menuBar()->actions().at(1)->menu();
      edit->popup(window.mapToGlobal(QPoint(40, 20)));
      QTest::qWait(50);
      edit->grab().save(outDir + "/edit-menu-popup.png");
      edit->hide();
    } else if (scenario == "menus") {
      // Each menu of the bar, and each submenu, opened where the user would see it.
      int index = 0;
      for (QAction* title : window.menuBar()->actions()) {
        QMenu* menu = title->menu();
        menu->popup(window.mapToGlobal(window.menuBar()->actionGeometry(title).bottomLeft()));
        QTest::qWait(50);
        menu->grab().save(QStringLiteral("%1/menu-%2.png").arg(outDir).arg(index));
        int sub = 0;
        for (QAction* item : menu->actions()) {
          if (item->menu() == nullptr) continue;
          item->menu()->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
          QTest::qWait(50);
          item->menu()->grab().save(QStringLiteral("%1/menu-%2-%3.png").arg(outDir).arg(index).arg(sub++));
          item->menu()->hide();
        }
        menu->hide();
        ++index;
      }
    } else if (scenario == "shape") {
      // A coin: a square at 880 Hz with a quick attack, a decay to silence and a step up a
      // fourth after 0.1 s, set in the Shape window as a user types and slides it.
      control<QComboBox>(window, "styleCombo")->setCurrentIndex(3);
      auto* frequency = control<QLineEdit>(window, "frequencyField");
      frequency->selectAll();
      QTest::keyClicks(frequency, "880");
      QTest::keyClick(frequency, Qt::Key_Return);
      QTest::mouseClick(control(window, "buildWaveformButton"), Qt::LeftButton);
      window.runCommand(wobble::MainWindow::kShape);
      QTest::qWait(50);
      auto type = [&window](const char* field, const char* text) {
        auto* edit = control<QLineEdit>(window, field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
      };
      type("attackField", "0.01");
      type("decayField", "0.2");
      type("stepTimeField", "0.1");
      control<wobble::CanvasSlider>(window, "sustainSlider")->setValueAsUser(1);     // 0 %
      control<wobble::CanvasSlider>(window, "pitchStepSlider")->setValueAsUser(30);  // +5 semitones
      QTest::qWait(20);
      window.shapeWindow()->grab().save(outDir + "/shape-window.png");
      // Into the Composite, shown at the widest span so the blip's fall is in view, and saved
      // as the user would with SaveComposite, to be measured.
      QTest::mouseClick(control(window, "addButton"), Qt::LeftButton);
      control<QSlider>(window, "compositeSpanBar")->setValue(17);
      dialogs.savePath = outDir + "/shape-composite.wav";
      QFile::remove(dialogs.savePath);
      window.runCommand(wobble::MainWindow::kSaveComposite);
    } else if (scenario == "effects") {
      // Each step's Composite view and sound, named by the step; Edit > Undo twice at the end.
      // The view is zoomed out as far as it goes (0.1 s across) and grabbed twice: from the
      // start, and from 0.95 s, where the sweep ends and its repeats go on alone.
      auto* scroll = control<QScrollBar>(window, "compositeScrollBar");
      control<QSlider>(window, "compositeSpanBar")->setValue(17);
      const float halfSpanMs = wobble::spanMilliseconds(17, window.workbench().format.sampleRate) / 2.0f;
      auto keep = [&](const char* step) {
        QTest::qWait(20);
        auto* view = control<wobble::WaveformView>(window, "compositeView");
        scroll->setValue(0);
        view->grab().save(outDir + "/effects-" + step + ".png");
        scroll->setValue(static_cast<int>(std::lround(950.0f / halfSpanMs)));
        view->grab().save(outDir + "/effects-" + step + "-at-0.95s.png");
        wobble::writeWavFile(window.workbench().compositeBuffer,
                             (outDir + "/effects-" + step + ".wav").toLocal8Bit().toStdString());
        std::printf("%s: Edit menu says \"%s\"\n", step,
                    qPrintable(window.commandAction(wobble::MainWindow::kUndo)->text()));
      };
      control<QComboBox>(window, "styleCombo")->setCurrentIndex(3);  // square
      QTest::mouseClick(control(window, "sweepButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "captureButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "buildWaveformButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "addButton"), Qt::LeftButton);
      keep("1-sweep");
      // Through the Effects menu's dialogs as a user would: the numbers typed, then Enter.
      auto applyTyped = [&](wobble::Effect effect, std::vector<QString> texts) {
        QTimer::singleShot(100, [&window, texts] {
          auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          if (dialog == nullptr) return;
          for (std::size_t i = 0; i < texts.size(); ++i) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("effectField%1").arg(i));
            if (field == nullptr) return;
            field->selectAll();
            QTest::keyClicks(field, texts[i]);
          }
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        window.commandAction(wobble::MainWindow::kFirstEffect + static_cast<int>(effect))->trigger();
      };
      applyTyped(wobble::Effect::Echo, {"0.15", "50"});
      keep("2-echo");
      applyTyped(wobble::Effect::LowPass, {"800"});
      keep("3-lowpass");
      std::printf("recipe:\n%s\n", qPrintable(control<QTextEdit>(window, "recipeEditor")->toPlainText()));
      window.commandAction(wobble::MainWindow::kUndo)->trigger();
      keep("4-undo-lowpass");
      window.commandAction(wobble::MainWindow::kUndo)->trigger();
      keep("5-undo-echo");
    } else if (scenario == "effect-dialog") {
      // The dialog is modal: it is grabbed from inside its own event loop.
      QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->grab().save(outDir + "/effect-dialog-open.png");
        auto* delay = control<QLineEdit>(*dialog, "effectField0");
        delay->setText(QStringLiteral("5"));
        QTest::keyClick(delay, Qt::Key_Return);
        QTest::qWait(20);
        dialog->grab().save(outDir + "/effect-dialog-refused.png");
        dialog->reject();
      });
      window.runCommand(wobble::MainWindow::kFirstEffect + static_cast<int>(wobble::Effect::Echo));
    } else if (scenario == "questions") {
      // The real boxes, each grabbed from inside its own event loop and answered so that
      // nothing happens: the question before quitting with work unsaved (Cancel), before
      // overwriting a file (No) and before creating the Recipes folder (No).
      wobble::QtUserDialogs real(&window);
      const auto grabNext = [&](const QString& name) {
        QTimer::singleShot(200, [&, name] {
          QWidget* box = QApplication::activeModalWidget();
          if (box == nullptr) return;
          box->grab().save(outDir + "/" + name + ".png");
          QTest::keyClick(box, Qt::Key_Escape);
        });
      };
      grabNext(QStringLiteral("quit-question"));
      real.askSaveBeforeQuit(
          QStringLiteral("Quit Wobbletone?"),
          QStringLiteral("The Composite sound and the recipe are not saved.\r\nSave before quitting?"));
      grabNext(QStringLiteral("overwrite-question"));
      real.askYesNo(QStringLiteral("File Exists!"),
                    QStringLiteral("Do you wish to overwrite?\r\n/home/user/sounds/rising-alarm.wav"),
                    wobble::UserDialogs::Answer::No);
      grabNext(QStringLiteral("folder-question"));
      real.askYesNo(QStringLiteral("Recipe folder Not found."),
                    QStringLiteral("Would you like to create it?\r\n/home/user/.local/share/wobbletone/Recipes/"));
    } else if (scenario == "surprise") {
      // As a user picks it from the menu, five times, each played to its end.
      QAction* laser =
          window.commandAction(wobble::MainWindow::kFirstSurprise + static_cast<int>(wobble::SurpriseKind::Laser));
      auto* editor = control<QTextEdit>(window, "recipeEditor");
      for (int i = 1; i <= 5; ++i) {
        laser->trigger();
        QTest::qWait(1200);
        const QString step = QStringLiteral("%1/surprise-laser-%2").arg(outDir).arg(i);
        window.grab().save(step + ".png");
        wobble::writeWavFile(window.workbench().compositeBuffer, (step + ".wav").toLocal8Bit().toStdString());
        QFile recipe(step + ".apr");
        if (recipe.open(QIODevice::WriteOnly)) recipe.write(editor->toPlainText().toUtf8());
        std::printf("%d: %s; Edit menu says \"%s\"\n", i, qPrintable(editor->toPlainText().section('\n', 0, 0)),
                    qPrintable(window.commandAction(wobble::MainWindow::kUndo)->text()));
      }
    } else if (scenario == "mutate") {
      // A surprise, lines 3 and 4 selected with Shift+Down, Ctrl+M in the editor five times.
      window.commandAction(wobble::MainWindow::kFirstSurprise + static_cast<int>(wobble::SurpriseKind::Pickup))
          ->trigger();
      QTest::qWait(1000);
      auto* editor = control<QTextEdit>(window, "recipeEditor");
      const QString before = editor->toPlainText();
      editor->setFocus();
      QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
      QTest::keyClick(editor, Qt::Key_Down);
      QTest::keyClick(editor, Qt::Key_Down);
      QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
      QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
      std::printf("before:\n%s\n", qPrintable(before));
      QString previous = before;
      for (int i = 1; i <= 5; ++i) {
        QTest::keyClick(editor, Qt::Key_M, Qt::ControlModifier);
        QTest::qWait(1000);
        // Each line that differs from the text before this press, and from the first text.
        const QStringList first = before.split('\n');
        const QStringList was = previous.split('\n');
        const QStringList now = editor->toPlainText().split('\n');
        std::printf("Ctrl+M %d (%s; %d lines, selection on lines %d-%d):", i,
                    qPrintable(window.commandAction(wobble::MainWindow::kUndo)->text()), static_cast<int>(now.size()),
                    editor->document()->findBlock(editor->textCursor().selectionStart()).blockNumber() + 1,
                    editor->document()->findBlock(editor->textCursor().selectionEnd()).blockNumber() + 1);
        for (int line = 0; line < now.size(); ++line) {
          if (line >= was.size() || was[line] != now[line]) {
            std::printf(" line %d \"%s\" -> \"%s\";", line + 1, qPrintable(was.value(line)), qPrintable(now[line]));
          }
        }
        int fromFirst = 0;
        for (int line = 0; line < now.size(); ++line) fromFirst += line >= first.size() || first[line] != now[line];
        std::printf(" lines differing from the first text: %d\n", fromFirst);
        previous = editor->toPlainText();
        window.grab().save(QStringLiteral("%1/mutate-%2.png").arg(outDir).arg(i));
        wobble::writeWavFile(window.workbench().compositeBuffer,
                             QStringLiteral("%1/mutate-%2.wav").arg(outDir).arg(i).toLocal8Bit().toStdString());
      }
    } else if (scenario == "recipe" || scenario == "dark-recipe") {
      showRecipeColours(window, outDir + "/" + scenario + "-editor.png");
    } else if (scenario == "large" || scenario == "dark-large") {
      window.resize(1280, 860);
      QTest::qWait(50);
      window.runCommand(wobble::MainWindow::kFirstDemo + 4);
      QWidget* strip = control<QWidget>(window, "compositeOverview");
      QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, strip->height() / 2));
    } else if (scenario == "sweep-dtmf") {
      QTest::mouseClick(control(window, "sweepButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "fadeOutButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "dtmfSendButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "appendButton"), Qt::LeftButton);
    }
    QTest::qWait(20);
    const QString path = outDir + "/" + scenario + ".png";
    window.grab().save(path);
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
