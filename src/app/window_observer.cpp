// What the Workbench's actions do to the window (the WorkbenchObserver interface): the sound
// slots, the blinking buttons, the views, the format menu and status fields, the recipe
// editor and the events still queued.

#include <QApplication>
#include <QTimerEvent>

#include "app/main_window.h"
#include "app/window_controls.h"
#include "workbench/output_format_change.h"

namespace wobble {
namespace {

constexpr int kBlinkPeriodMs = 350;

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu: return true;
    default: return false;
  }
}

// Eats user input while pending events are taken from the queue.
class InputDropper : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override { return isUserInput(event->type()); }
};

}  // namespace

void MainWindow::freeSoundSlot(BufferId id) {
  const int slot = static_cast<int>(id);
  if (sound_.holdsSound(slot)) sound_.freeSoundSlot(slot);
}

void MainWindow::stopSoundSlot(BufferId id) {
  const int slot = static_cast<int>(id);
  if (sound_.holdsSound(slot)) sound_.stopSoundSlot(slot);
}

void MainWindow::startBlink(BlinkButton) { blinkTimer_.start(kBlinkPeriodMs, this); }

void MainWindow::stopBlink(BlinkButton button) {
  blinkTimer_.stop();
  if (ImageButton* target = blinkTarget(button)) setBlinkColours(target, false);
}

void MainWindow::setPlayButtonLook(BufferId id, bool hasData) {
  pane(id).playButton->setEmptyLook(!hasData);
  if (soundOff_) pane(id).playButton->setEnabled(false);
}

void MainWindow::resetScrollPosition(BufferId id) { pane(id).resetScrollPosition(); }

void MainWindow::updateViewStart(BufferId id) { pane(id).refreshViewStart(wb_.buffer(id), wb_.format); }

void MainWindow::drawBufferView(BufferId id) { pane(id).draw(wb_); }

void MainWindow::drawEmptyView(BufferId id) { pane(id).drawEmpty(); }

void MainWindow::outputFormatRestored() {
  // The item of each setting of the format is checked; its group unchecks the others.
  for (int id = kFirstFormatCommand; id <= kLastFormatCommand; ++id) {
    if (formatAfterCommand(wb_.format, id) == wb_.format) commandAction(id)->setChecked(true);
  }
  showFormatStatus();
  openSoundOutput(wb_.format.sampleRate);
}

void MainWindow::showFormatStatus() {
  for (std::size_t i = 0; i < statusFields_.size(); ++i) {
    statusFields_[i]->setText(QString::fromStdString(wb_.formatStatusTexts[i]));
  }
}

void MainWindow::updateSpanLabels() {
  for (BufferId id : {BufferId::Single, BufferId::Composite}) pane(id).updateSpanLabel(wb_.format.sampleRate);
}

void MainWindow::panelChanged() { faces_.showAll(wb_); }

void MainWindow::recipeTextAppended(const std::string& inserted) { recipe_->append(inserted); }

void MainWindow::recipeTextReplaced() { recipe_->replace(wb_.recipeText); }

void MainWindow::discardPendingEvents() {
  // Change events of the program's own control changes never reach the dispatcher (the
  // controls are set with their signals blocked); what is still queued is user input
  // made during the long action, which is dropped here.
  InputDropper dropper;
  qApp->installEventFilter(&dropper);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&dropper);
}

void MainWindow::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blinkTimer_.timerId()) {
    QMainWindow::timerEvent(event);
    return;
  }
  ImageButton* target = blinkTarget(wb_.blinkingButton);
  if (target == nullptr) return;
  setBlinkColours(target, blinkPhase_ != 0);
  blinkPhase_ ^= 1;
}

ImageButton* MainWindow::blinkTarget(BlinkButton button) const {
  switch (button) {
    case BlinkButton::BuildChord: return music_->buildChordButton;
    case BlinkButton::DtmfSend: return dtmf_->sendButton;
    case BlinkButton::None: return nullptr;
  }
  return nullptr;
}

}  // namespace wobble
