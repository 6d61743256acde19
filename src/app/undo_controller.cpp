#include "app/undo_controller.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace wobble {
namespace {

// The name of a step that reran the last generator after a setting changed.
std::string generatorStepName(Generator generator) {
  switch (generator) {
    case Generator::Waveform: return "Build Waveform";
    case Generator::Chord: return "Build Chord";
    case Generator::Dtmf: return "DTMF Send";
    case Generator::None: break;
  }
  return "Reset";
}

// Whether Ctrl+Z or a redo key pressed in `field` is for the typing there: only while it
// has typing to undo or redo.
bool fieldTakesUndoKey(QObject* field, const QKeyEvent& key) {
  const bool undoKey = key.matches(QKeySequence::Undo);
  const bool redoKey = key.matches(QKeySequence::Redo) ||
                       key.keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z) ||
                       key.keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
  if (!undoKey && !redoKey) return true;
  if (const auto* editor = qobject_cast<const QTextEdit*>(field)) {
    const QTextDocument* text = editor->document();
    return undoKey ? text->isUndoAvailable() : text->isRedoAvailable();
  }
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
    return undoKey ? line->isUndoAvailable() : line->isRedoAvailable();
  }
  return true;
}

}  // namespace

UndoController::UndoController(Workbench& wb, QMenu* editMenu) : QObject(editMenu), wb_(wb) {
  // The items act on the sound always; their keys do so except where a text field has the
  // keyboard, which takes them for its own text as any text editor does.
  undoAction_ = editMenu->addAction(QStringLiteral("&Undo"));
  undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction_ = editMenu->addAction(QStringLiteral("&Redo"));
  redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(undoAction_, &QAction::triggered, this, [this] { undo(); });
  connect(redoAction_, &QAction::triggered, this, [this] { redo(); });
}

void UndoController::reset() {
  history_.reset(wb_);
  updateEditMenu();
}

void UndoController::step(const std::string& stepName, const std::function<void()>& action, const std::string& run) {
  if (depth_++ == 0) {
    (void)givenUp();
    history_.begin(wb_);
  }
  action();
  if (--depth_ > 0) return;
  if (givenUp()) {
    history_.abandon(wb_);
    updateEditMenu();
    return;
  }
  const bool named = !stepName.empty();
  if (history_.finish(wb_, named ? stepName : generatorStepName(wb_.lastGenerator),
                      named ? UndoHistory::ActionKind::Command : UndoHistory::ActionKind::Setting, run)) {
    updateEditMenu();
  }
  buffersChanged(history_.changedBuffers());
}

void UndoController::undo() {
  // Not while a step runs (a recipe run lets queued events through).
  if (depth_ > 0 || !history_.canUndo()) return;
  history_.undo(wb_);
  updateEditMenu();
  buffersChanged(history_.changedBuffers());
}

void UndoController::redo() {
  if (depth_ > 0 || !history_.canRedo()) return;
  history_.redo(wb_);
  updateEditMenu();
  buffersChanged(history_.changedBuffers());
}

void UndoController::updateEditMenu() {
  // A "&" in a step's name is shown as one, not taken for an access letter.
  const QString undoName = QString::fromStdString(history_.undoName()).replace(QLatin1Char('&'), QStringLiteral("&&"));
  const QString redoName = QString::fromStdString(history_.redoName()).replace(QLatin1Char('&'), QStringLiteral("&&"));
  undoAction_->setText(undoName.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo ") + undoName);
  redoAction_->setText(redoName.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + redoName);
  undoAction_->setEnabled(history_.canUndo());
  redoAction_->setEnabled(history_.canRedo());
}

void UndoController::routeUndoKeys(QWidget* field) { field->installEventFilter(this); }

bool UndoController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && !fieldTakesUndoKey(watched, *static_cast<QKeyEvent*>(event))) {
    // Nothing typed there to undo or redo: the keys go on to Edit > Undo and Redo.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace wobble
