#pragma once
// A file that keeps the window waiting (a FIFO whose other end is silent, a device that
// sends nothing): the window goes on painting, and after a moment a "Waiting for NAME…" box
// with Cancel shows, which gives the wait up. Ctrl+Q there gives it up and then quits.

#include <QElapsedTimer>
#include <QPointer>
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

}  // namespace wobble
