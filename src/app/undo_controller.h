#pragma once
// Undo in the window: every user action runs as one step of the history, Edit > Undo and
// Redo name the steps they act on, and Ctrl+Z in a text field undoes the typing there while
// it has typing to undo, the sound otherwise. Every step, Undo and Redo then says which
// buffers it changed.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <functional>
#include <string>

#include "workbench/undo_history.h"
#include "workbench/workbench.h"

namespace wobble {

class UndoController : public QObject {
 public:
  // Adds Undo and Redo to `editMenu`.
  UndoController(Workbench& wb, QMenu* editMenu);

  // Runs `action` as one undoable step named `stepName` (nested calls are part of the outer
  // one); an empty name makes it a setting change named after the generator. Steps of one
  // non-empty `run` in a row are one step (UndoHistory::finish).
  void step(const std::string& stepName, const std::function<void()>& action, const std::string& run = {});
  void undo();
  void redo();
  // Starts the history at the Workbench's state now: nothing to undo.
  void reset();
  // Sends the undo and redo keys pressed in `field` on to Edit > Undo and Redo whenever
  // the field has no typing of its own to undo or redo.
  void routeUndoKeys(QWidget* field);

  // Called after each outermost step, and after each Undo and Redo, with the buffers it
  // changed: where the window learns that a user action changed a sound.
  std::function<void(const BufferChanges&)> buffersChanged = [](const BufferChanges&) {};
  // Whether the user gave the step's work up (Cancel on a long recipe run), asked once as a
  // step begins (to forget an earlier answer) and once as it ends: then the step is taken
  // back whole instead of recorded.
  std::function<bool()> givenUp = [] { return false; };

  UndoHistory& history() { return history_; }
  QAction* undoAction() const { return undoAction_; }
  QAction* redoAction() const { return redoAction_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateEditMenu();

  Workbench& wb_;
  UndoHistory history_;
  int depth_ = 0;
  QAction* undoAction_;
  QAction* redoAction_;
};

}  // namespace wobble
