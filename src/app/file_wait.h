#pragma once
// A file that keeps the window waiting (a FIFO whose other end is silent, a device that
// sends nothing): the window goes on painting, and after a moment a "Waiting for NAME…" box
// with Cancel shows, which gives the wait up. Ctrl+Q there gives it up and then quits.

#include <QElapsedTimer>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <string>

#include "core/fifo_waiting.h"

class QProgressDialog;
class QWidget;

namespace wobble {

class FileWaitBox : public SlowFileWatcher {
 public:
  // Watches every slow wait of this process until it is destroyed. `quit` runs once a wait
  // given up by Ctrl+Q is over.
  FileWaitBox(QWidget* window, std::function<void()> quit);
  ~FileWaitBox() override;
  FileWaitBox(const FileWaitBox&) = delete;
  FileWaitBox& operator=(const FileWaitBox&) = delete;

  bool stillWaiting(const std::string& path) override;
  void waitEnded() override;

  // The box while one shows (for tests and tools).
  QProgressDialog* box() const;

 private:
  QWidget* window_;
  std::function<void()> quit_;
  QElapsedTimer since_;
  QPointer<QProgressDialog> box_;
  bool quitAsked_ = false;
};

// A recipe run that takes longer than 0.3 s: a "Building the recipe…" box shows the lines
// done, and Cancel (or Esc) stops the run at its next line; the step it belonged to is then
// taken back whole, so nothing changed.
class RecipeRunBox {
 public:
  explicit RecipeRunBox(QWidget* window);
  ~RecipeRunBox();
  RecipeRunBox(const RecipeRunBox&) = delete;
  RecipeRunBox& operator=(const RecipeRunBox&) = delete;

  // After each line of a run; false stops it. The box goes when the last line is done or
  // the run is stopped.
  bool lineDone(std::size_t done, std::size_t total);
  // Whether a run was stopped since the last time this was asked.
  bool takeGivenUp();

  QProgressDialog* box() const;

 private:
  QWidget* window_;
  QElapsedTimer since_;
  QElapsedTimer lastEvents_;
  QPointer<QProgressDialog> box_;
  bool givenUp_ = false;
};

}  // namespace wobble
