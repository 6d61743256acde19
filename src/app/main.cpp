#include <QApplication>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "audio/sdl_sound_slots.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  wobble::SdlSoundSlots sound;
  wobble::QtUserDialogs dialogs;
  wobble::MainWindow window(sound, dialogs);
  dialogs.setParent(&window);
  window.show();
  return app.exec();
}
