// Options > Play on change, and the one rule of what plays after a user action: the
// Composite when the action changed it, else the Single when it changed, each only while it
// holds a sound. Surprise me and Mutate play the Composite whatever the setting says, as
// they always did; with the setting off nothing else plays until Play is clicked.

#include <QMenu>
#include <utility>

#include "app/main_window.h"

namespace wobble {

void MainWindow::createPlayOnChangeItem(QMenu* options) {
  QAction* item = addCommand(options, kPlayOnChange, QStringLiteral("&Play on change"),
                             [this] { settings_->setPlayOnChange(commandAction(kPlayOnChange)->isChecked()); });
  item->setCheckable(true);
  item->setChecked(settings_->playOnChange());
  undo_->buffersChanged = [this](const BufferChanges& changed) { playChangedBuffer(changed); };
}

void MainWindow::playChangedBuffer(const BufferChanges& changed) {
  const bool asked = std::exchange(playCompositeAfterStep_, false);
  const bool live = settings_->playOnChange();
  if (!live && !asked) return;
  auto holdsSound = [this](BufferId id) { return wb_.buffer(id).dataSize() > 0; };
  BufferId play = BufferId::Composite;
  if (!asked) {
    if (changed.composite && holdsSound(BufferId::Composite)) {
      play = BufferId::Composite;
    } else if (changed.single && holdsSound(BufferId::Single)) {
      play = BufferId::Single;
    } else {
      return;
    }
  }
  // A new sound replaces the one before, so quick changes never pile up: the other buffer's
  // sound stops too (playBuffer restarts its own).
  if (live) stopSoundSlot(play == BufferId::Single ? BufferId::Composite : BufferId::Single);
  playBuffer(play);
}

}  // namespace wobble
