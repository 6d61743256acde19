// Renders the main window offscreen into PNG files, for the README and for looking at the
// layout: screenshot OUT_DIR [scenario...], scenarios: startup waveform chord-add stereo8 edit-menu
// sweep-dtmf demoN help menus (every menu and submenu, each in a file of its own).

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"
#include "app/user_dialogs.h"

namespace {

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
  bool askYesNo(const QString&, const QString&) override { return false; }
  QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: screenshot OUT_DIR [startup|waveform|no-sound|chord-add|stereo8|sweep-dtmf]...\n");
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(outDir);
  QStringList scenarios;
  for (int i = 2; i < argc; ++i) scenarios << QString::fromLocal8Bit(argv[i]);
  if (scenarios.isEmpty()) scenarios << "startup";

  for (const QString& scenario : scenarios) {
    SilentSoundSlots sound(scenario == "no-sound");
    QuietDialogs dialogs;
    wobble::MainWindow window(sound, dialogs);
    window.exitProcess = [] {};
    window.show();
    QTest::qWait(50);
    if (scenario == "waveform" || scenario == "no-sound") {
      QTest::mouseClick(control(window, "buildWaveformButton"), Qt::LeftButton);
    } else if (scenario == "chord-add") {
      QTest::mouseClick(control(window, "noteButton0"), Qt::LeftButton);
      QTest::mouseClick(control(window, "noteButton4"), Qt::LeftButton);
      QTest::mouseClick(control(window, "noteButton7"), Qt::LeftButton);
      QTest::mouseClick(control(window, "buildChordButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "addButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "captureButton"), Qt::LeftButton);
      QTest::mouseClick(control(window, "appendButton"), Qt::LeftButton);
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
