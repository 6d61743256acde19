// The window program, started by `wobbletone` when it is not asked to render.

#include <QApplication>
#include <QIcon>
#include <csignal>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "audio/sdl_sound_slots.h"

int main(int argc, char** argv) {
  // Saving into a FIFO whose reader leaves must fail with a message, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Wobbletone"));
  QApplication::setDesktopFileName(QStringLiteral("wobbletone"));
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/wobbletone-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  wobble::SdlSoundSlots sound;
  wobble::QtUserDialogs dialogs;
  wobble::MainWindow window(sound, dialogs);
  dialogs.setParent(&window);
  window.show();
  return app.exec();
}
