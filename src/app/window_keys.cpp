// The window's keys that no menu item carries: F1's command and Enter, which follows the
// focus and gives way to the fields that take Enter themselves.

#include <QApplication>

#include "app/main_window.h"
#include "workbench/user_actions.h"

namespace wobble {

void MainWindow::createKeys() {
  // F1's command without its menu item (the item carries the key itself), and Enter while
  // the recipe editor does not have the focus. Their actions are in no menu.
  keyCommands_[0] = std::make_unique<QAction>();
  connect(keyCommands_[0].get(), &QAction::triggered, this, [this] { openHelpWindow(); });
  commands_[kHelpKey] = keyCommands_[0].get();
  keyCommands_[1] = std::make_unique<QAction>();
  connect(keyCommands_[1].get(), &QAction::triggered, this, [this] { enterAction(); });
  commands_[kEnterKey] = keyCommands_[1].get();

  enterShortcut_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Return), this);
  enterKeypadShortcut_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Enter), this);
  for (QShortcut* shortcut : {enterShortcut_.get(), enterKeypadShortcut_.get()}) {
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this] { runCommand(kEnterKey); });
  }
  enterShortcutActive_ = true;
}

void MainWindow::maintainEnterShortcut() {
  // The recipe editor takes Enter for its line breaks, the Shape window for its fields. The
  // window's keys reach into the Shape window, a tool window of its own.
  const QWidget* focus = QApplication::focusWidget();
  const bool takesEnter = focus != nullptr && (focus == recipe_->editor || focus->window() == shape_->window);
  if (takesEnter == enterShortcutActive_) {
    enterShortcut_->setEnabled(!takesEnter);
    enterKeypadShortcut_->setEnabled(!takesEnter);
    enterShortcutActive_ = !takesEnter;
  }
}

void MainWindow::enterAction() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == generator_->frequencyField || focus == generator_->freqStopField) {
    // Leaving the field reruns the generator and captures it, as any focus loss does.
    pane(BufferId::Single).stopButton->setFocus(Qt::OtherFocusReason);
  } else if (focus == pane(BufferId::Single).playButton) {
    controlEvent([this] { playBuffer(BufferId::Single); });
  } else if (focus == pane(BufferId::Single).stopButton) {
    controlEvent([this] { stopSoundSlot(BufferId::Single); });
  } else if (focus == dtmf_->durationSpin || (focus != nullptr && focus->parentWidget() == dtmf_->durationSpin)) {
    controlEvent([this] { confirmDtmfSpin(wb_); });
  }
}

}  // namespace wobble
