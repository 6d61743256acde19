// A long random session in the real main window, watching the process's memory:
//   wobble_memory_session MINUTES [SEED]
//   wobble_memory_session --effect-rounds N [--keep]
//   wobble_memory_session --level-clicks N
// Clicks the window's buttons, presses its keys, takes every menu's items (the Effects
// menu's dialogs answered with typed numbers or cancelled, Surprise, Mutate, the demos,
// saves and loads into a folder of its own), and Undo and Redo, at random, for MINUTES
// minutes. Once a minute, and at the end, it prints the resident memory of the process,
// so a slow rise shows. Files it saves go to a temporary folder that is removed at the
// end; the user's settings are not read or written. With --effect-rounds it does one
// thing only, N times over a full 20 s stereo Composite with Capture on: an effect through
// its dialog, then Undo (with --keep, no Undo: every effect stays a step), printing the
// memory every 50 rounds. With --level-clicks it clicks +3dB and -3dB in turn N times over
// that Composite and prints the memory before and after. Run it offscreen
// (QT_QPA_PLATFORM=offscreen) or on a display server such as Xvfb.

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "audio/sdl_sound_slots.h"
#include "ui/image_button.h"

namespace {

double residentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The dialogs answered without a person: questions with No (or Cancel before quitting),
// file names in the session's own folder, among a few names so that loads find saves.
class SessionDialogs : public wobble::UserDialogs {
 public:
  SessionDialogs(const QString& folder, std::mt19937& random) : folder_(folder), random_(random) {}
  void showMessage(const QString&, const QString&) override { ++messages; }
  bool askYesNo(const QString&, const QString&, Answer) override { return random_() % 2 == 0; }
  QuitChoice askSaveBeforeQuit(const QString&, const QString&) override { return QuitChoice::Cancel; }
  QString saveFileName(const QString&, const QString&, const QString& filter) override { return nameFor(filter); }
  QString openFileName(const QString&, const QString&, const QString& filter) override { return nameFor(filter); }

  int messages = 0;

 private:
  QString nameFor(const QString& filter) {
    if (random_() % 5 == 0) return {};  // cancelled
    if (filter.contains(QStringLiteral("apr"))) return folder_ + QStringLiteral("/recipe%1.apr").arg(random_() % 3);
    static const char* const kEndings[] = {"wav", "flac", "ogg", "opus", "mp3"};
    return folder_ + QStringLiteral("/sound%1.%2").arg(random_() % 3).arg(QLatin1String(kEndings[random_() % 5]));
  }

  QString folder_;
  std::mt19937& random_;
};

void collectActions(QMenu* menu, std::vector<QAction*>& actions) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (action->menu() != nullptr) {
      collectActions(action->menu(), actions);
    } else {
      actions.push_back(action);
    }
  }
}

// Effect and Undo, `rounds` times, over a full Composite.
// A full 20 s Composite at 48000/s stereo: 10 s of the tone, appended twice.
void fillComposite(wobble::MainWindow& window) {
  window.runCommand(1);  // stereo
  window.runCommand(8);  // 48000
  window.workbench().panel.setDurationSlider(100);
  auto* build = window.findChild<wobble::ImageButton*>(QStringLiteral("buildWaveformButton"));
  auto* append = window.findChild<wobble::ImageButton*>(QStringLiteral("appendButton"));
  QTest::mouseClick(build, Qt::LeftButton);
  QTest::mouseClick(append, Qt::LeftButton);
  QTest::mouseClick(append, Qt::LeftButton);
}

// +3dB and -3dB in turn, `clicks` times, each an undo step.
int levelClicks(wobble::MainWindow& window, int clicks) {
  fillComposite(window);
  auto* plus = window.findChild<wobble::ImageButton*>(QStringLiteral("plus3dBButton"));
  auto* minus = window.findChild<wobble::ImageButton*>(QStringLiteral("minus3dBButton"));
  std::printf("before   resident %7.1f MB\n", residentMegabytes());
  for (int i = 0; i < clicks; ++i) {
    QTest::mouseClick(i % 2 == 0 ? plus : minus, Qt::LeftButton);
    QTest::qWait(1);
  }
  std::printf("after %d +3dB/-3dB clicks  resident %7.1f MB  undo %6.1f MB held in %3zu steps\n", clicks,
              residentMegabytes(), static_cast<double>(window.undoHistory().heldBytes()) / (1 << 20),
              window.undoHistory().stepCount());
  window.shutdown();
  return 0;
}

int effectRounds(wobble::MainWindow& window, int rounds, bool undo) {
  fillComposite(window);
  // With Capture on, as a user recording a recipe: each effect writes its line, and each
  // Undo takes it out again.
  QTest::mouseClick(window.findChild<wobble::ImageButton*>(QStringLiteral("captureButton")), Qt::LeftButton);
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
  });
  answerer.start();
  for (int round = 0; round <= rounds; ++round) {
    if (round % 50 == 0) {
      std::printf("round %4d  resident %7.1f MB  undo %6.1f MB held in %3zu steps\n", round, residentMegabytes(),
                  static_cast<double>(window.undoHistory().heldBytes()) / (1 << 20), window.undoHistory().stepCount());
      std::fflush(stdout);
    }
    if (round == rounds) break;
    const int effect = wobble::MainWindow::kFirstEffect +
                       round % (wobble::MainWindow::kLastEffect - wobble::MainWindow::kFirstEffect + 1);
    window.commandAction(effect)->trigger();
    QTest::qWait(1);
    if (undo) window.commandAction(wobble::MainWindow::kUndo)->trigger();
    QTest::qWait(1);
  }
  window.shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: wobble_memory_session MINUTES [SEED] | --effect-rounds N [--keep] | --level-clicks N\n");
    return 2;
  }
  const bool roundsOnly = std::string_view(argv[1]) == "--effect-rounds";
  const double minutes = roundsOnly ? 0.0 : std::atof(argv[1]);
  const unsigned seed = argc > 2 && !roundsOnly ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  QApplication app(argc, argv);
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "wobble_memory_session: no temporary folder\n");
    return 1;
  }
  std::mt19937 random(seed);
  wobble::SdlSoundSlots sound;
  SessionDialogs dialogs(folder.path(), random);
  wobble::MainWindow window(sound, dialogs, nullptr);
  window.exitProcess = [] {};
  window.surpriseSeed = [&random] { return static_cast<std::uint64_t>(random()); };
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fprintf(stderr, "wobble_memory_session: the window was never shown\n");
    return 1;
  }
  if (std::string_view(argv[1]) == "--level-clicks") return levelClicks(window, argc > 2 ? std::atoi(argv[2]) : 50);
  if (roundsOnly)
    return effectRounds(window, argc > 2 ? std::atoi(argv[2]) : 400,
                        argc <= 3 || argv[3] != std::string_view("--keep"));

  const auto pick = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  QAction* exitAction = window.commandAction(wobble::MainWindow::kExit);
  // Gathered anew for each action: the Recent menu's items come and go with saves and loads.
  const auto menuItems = [&] {
    std::vector<QAction*> items;
    for (QAction* title : window.menuBar()->actions()) {
      if (title->menu() != nullptr) collectActions(title->menu(), items);
    }
    std::erase(items, exitAction);
    return items;
  };
  auto* editor = window.findChild<QTextEdit*>(QStringLiteral("recipeEditor"));

  // A modal dialog (an effect's numbers) is answered from inside its own event loop: numbers
  // typed and Enter, or Escape.
  QTimer answerer;
  answerer.setInterval(30);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (random() % 4 == 0) {
      QTest::keyClick(modal, Qt::Key_Escape);
      return;
    }
    for (QLineEdit* field : modal->findChildren<QLineEdit*>()) {
      field->selectAll();
      QTest::keyClicks(field, QString::number(static_cast<int>(random() % 2000) + 1));
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && random() % 3 == 0) {
      dialog->accept();
    } else {
      QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : modal, Qt::Key_Return);
    }
    if (QApplication::activeModalWidget() == modal && random() % 2 == 0) QTest::keyClick(modal, Qt::Key_Escape);
  });
  answerer.start();

  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const std::vector<Key> keys = {
      {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
      {Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_Tab, Qt::NoModifier},
      {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Up, Qt::AltModifier},
      {Qt::Key_Down, Qt::AltModifier},  {Qt::Key_M, Qt::ControlModifier},
      {Qt::Key_Space, Qt::NoModifier},  {Qt::Key_5, Qt::NoModifier},
  };

  QElapsedTimer clock;
  clock.start();
  const auto limitMs = static_cast<qint64>(minutes * 60000.0);
  long actions = 0;
  int nextReport = 0;
  const auto report = [&] {
    std::printf("minute %5.1f  actions %7ld  resident %7.1f MB  undo %6.1f MB held in %3zu steps\n",
                static_cast<double>(clock.elapsed()) / 60000.0, actions, residentMegabytes(),
                static_cast<double>(window.undoHistory().heldBytes()) / (1 << 20), window.undoHistory().stepCount());
    std::fflush(stdout);
  };
  report();
  while (clock.elapsed() < limitMs) {
    switch (pick(10)) {
      case 0:
      case 1:
      case 2: {
        const QList<wobble::ImageButton*> buttons = window.findChildren<wobble::ImageButton*>();
        wobble::ImageButton* button = buttons[static_cast<qsizetype>(pick(static_cast<std::size_t>(buttons.size())))];
        if (button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        break;
      }
      case 3:
      case 4: {
        const std::vector<QAction*> items = menuItems();
        QAction* item = items[pick(items.size())];
        if (item->isEnabled()) item->trigger();
        break;
      }
      case 5: {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        const Key& key = keys[pick(keys.size())];
        QTest::keyClick(target, key.key, key.modifiers);
        break;
      }
      case 6: {
        // An effect, then Undo now and then: the round the memory once rose on.
        const int effect =
            wobble::MainWindow::kFirstEffect +
            static_cast<int>(pick(wobble::MainWindow::kLastEffect - wobble::MainWindow::kFirstEffect + 1));
        window.commandAction(effect)->trigger();
        if (random() % 2 == 0) window.commandAction(wobble::MainWindow::kUndo)->trigger();
        break;
      }
      case 7:
        window.commandAction(random() % 2 == 0 ? wobble::MainWindow::kUndo : wobble::MainWindow::kRedo)->trigger();
        break;
      case 8: {
        const int kind =
            wobble::MainWindow::kFirstSurprise +
            static_cast<int>(pick(wobble::MainWindow::kLastSurprise - wobble::MainWindow::kFirstSurprise + 1));
        window.commandAction(random() % 3 == 0 ? wobble::MainWindow::kMutate : kind)->trigger();
        break;
      }
      default:
        if (editor != nullptr && editor->isVisible()) {
          editor->setFocus();
          QTest::keyClick(editor, Qt::Key_Return);
          QTest::keyClicks(editor, random() % 2 == 0 ? QStringLiteral("Frequency 330") : QStringLiteral("+3dB"));
        }
        break;
    }
    ++actions;
    QTest::qWait(5);
    if (clock.elapsed() >= static_cast<qint64>(nextReport + 1) * 60000) {
      ++nextReport;
      report();
    }
  }
  report();
  std::printf("done: %ld actions, %d messages\n", actions, dialogs.messages);
  window.shutdown();
  return 0;
}
