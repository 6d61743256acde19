#include <QApplication>
#include <iostream>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "audio/sdl_sound_slots.h"

int main(int argc, char** argv) {
  // The command line needs no display and no sound device: decide before either starts.
  if (const auto status = wobble::runCommandLine(argc, argv, std::cin, std::cout, std::cerr)) return *status;

  QApplication app(argc, argv);
  wobble::SdlSoundSlots sound;
  wobble::QtUserDialogs dialogs;
  wobble::MainWindow window(sound, dialogs);
  dialogs.setParent(&window);
  window.show();
  return app.exec();
}
