#pragma once
// The shown main window on the real SDL slots and SDL's disk driver, which writes into a
// temporary folder at the device's own pace, with Play on change on.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "app/app_settings.h"
#include "app/main_window.h"
#include "audio/sdl_sound_slots.h"
#include "window_fixtures.h"

namespace wobble::bench {

struct DiskSoundWindow {
  DiskSoundWindow() {
    window.exitProcess = [] {};
    window.show();
    QCoreApplication::processEvents();
  }

  // Before the slots open the device: its driver and its file.
  static bool chooseDiskDriver(const QTemporaryDir& folder) {
    const QByteArray output = (folder.path() + QStringLiteral("/device.raw")).toLocal8Bit();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.constData(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    return true;
  }
  struct PlayingOnChange : AppSettings {
    PlayingOnChange() { setPlayOnChange(true); }
  };

  QTemporaryDir folder;
  bool driverChosen = chooseDiskDriver(folder);
  SdlSoundSlots sound;
  NoDialogs dialogs;
  PlayingOnChange settings;
  MainWindow window{sound, dialogs, &settings};
};

}  // namespace wobble::bench
