// The window program, started by `wobbletone` when it is not asked to render.

#include <QApplication>
#include <QIcon>
#include <QStatusBar>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/app_settings.h"
#include "app/display_check.h"
#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "app/window_arguments.h"
#include "audio/sdl_sound_slots.h"
#include "core/fifo_waiting.h"

namespace {

QtMessageHandler toolkitMessageHandler = nullptr;

// While the window system starts, a failure it cannot recover from (a display that does
// not answer, a platform that is not installed) ends the program with status 1 and one line
// after the toolkit's own reasons, instead of an abort and a core dump.
void reportStartFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (toolkitMessageHandler != nullptr) toolkitMessageHandler(type, context, message);
    return;
  }
  const QString firstLine = message.section(QLatin1Char('\n'), 0, 0);
  std::fprintf(stderr, "wobbletone: cannot open the window: %s\n", firstLine.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // Saving into a FIFO whose reader leaves must fail with a message, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  if (!wobble::windowHasSomewhereToOpen(argc, argv, [](const char* name) { return std::getenv(name); })) {
    std::cerr << wobble::kNoDisplayMessage << '\n';
    return 1;
  }
  // The window answers at once: a FIFO with nobody at its other end is a message, not a
  // wait that freezes it.
  wobble::setFifoOpensMayWait(false);
  toolkitMessageHandler = qInstallMessageHandler(reportStartFailure);
  QApplication app(argc, argv);
  qInstallMessageHandler(toolkitMessageHandler);
  QApplication::setApplicationName(QStringLiteral("Wobbletone"));
  QApplication::setDesktopFileName(QStringLiteral(WOBBLE_APP_ID));
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/wobbletone-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  wobble::SdlSoundSlots sound;
  wobble::QtUserDialogs dialogs;
  // The recent recipes and the last folders, kept for the next start.
  wobble::AppSettings settings(wobble::AppSettings::userSettingsPath());
  wobble::MainWindow window(sound, dialogs, &settings);
  dialogs.setParent(&window);
  window.show();
  // A settings file that cannot be read whole is said once, here and in the status bar.
  if (!settings.problem().isEmpty()) {
    std::cerr << "wobbletone: " << settings.problem().toLocal8Bit().constData() << '\n';
    window.statusBar()->showMessage(settings.problem(), 15000);
  }
  // `wobbletone FILE.apr`, as a file manager starts it: the toolkit has taken its own
  // options out of argv, so what is left is the recipe file, in the system's bytes (a name
  // that is not UTF-8 loads as `render` reads it).
  if (const std::optional<std::string> recipeFile = wobble::windowRecipeFile(argc, argv)) {
    window.openRecipeFile(*recipeFile);
  }
  return app.exec();
}
