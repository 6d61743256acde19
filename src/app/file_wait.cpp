#include "app/file_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <utility>

namespace wobble {
namespace {

// A wait shorter than this (a FIFO's writer a moment late) shows nothing.
constexpr int kQuietMs = 300;

// Ctrl+Q on the box or any of its buttons: the key the window quits with.
class QuitKey : public QObject {
 public:
  QuitKey(QObject* parent, std::function<void()> pressed) : QObject(parent), pressed_(std::move(pressed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
        pressed_();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> pressed_;
};

}  // namespace

FileWaitBox::FileWaitBox(QWidget* window, std::function<void()> quit) : window_(window), quit_(std::move(quit)) {
  setSlowFileWatcher(this);
}

FileWaitBox::~FileWaitBox() {
  setSlowFileWatcher(nullptr);
  delete box_;
}

QProgressDialog* FileWaitBox::box() const { return box_; }

bool FileWaitBox::stillWaiting(const std::string& path) {
  if (!since_.isValid()) since_.start();
  if (box_ == nullptr && since_.elapsed() >= kQuietMs) {
    QString name = QFile::decodeName(QByteArray::fromStdString(path));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    box_ = new QProgressDialog(QStringLiteral("Waiting for \u201C%1\u201D\u2026").arg(name), QStringLiteral("Cancel"),
                               0, 0, window_);
    box_->setObjectName(QStringLiteral("fileWaitBox"));
    box_->setWindowTitle(QStringLiteral("Wobbletone"));
    box_->setWindowModality(Qt::WindowModal);
    box_->setMinimumDuration(0);
    QObject::connect(box_, &QDialog::rejected, box_, &QProgressDialog::cancel);
    box_->installEventFilter(new QuitKey(box_, [this] {
      quitAsked_ = true;
      box_->cancel();
    }));
    box_->show();
  }
  // Until the box shows, the window paints but takes no clicks or keys, so nothing starts
  // while this file is still on its way; then the box keeps them from the window.
  QCoreApplication::processEvents(box_ != nullptr ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 50);
  return !quitAsked_ && (box_ == nullptr || !box_->wasCanceled());
}

void FileWaitBox::waitEnded() {
  since_.invalidate();
  delete box_;
  if (std::exchange(quitAsked_, false)) QTimer::singleShot(0, window_, quit_);
}

RecipeRunBox::RecipeRunBox(QWidget* window) : window_(window) {}

RecipeRunBox::~RecipeRunBox() { delete box_; }

QProgressDialog* RecipeRunBox::box() const { return box_; }

bool RecipeRunBox::lineDone(std::size_t done, std::size_t total) {
  if (!since_.isValid()) since_.start();
  if (box_ == nullptr) {
    if (since_.elapsed() < kQuietMs || done >= total) {
      if (done >= total) since_.invalidate();
      return true;
    }
    box_ = new QProgressDialog(QStringLiteral("Building the recipe\u2026"), QStringLiteral("Cancel"), 0,
                               static_cast<int>(total), window_);
    box_->setObjectName(QStringLiteral("recipeRunBox"));
    box_->setWindowTitle(QStringLiteral("Wobbletone"));
    box_->setWindowModality(Qt::WindowModal);
    box_->setMinimumDuration(0);
    box_->setAutoReset(false);
    box_->setAutoClose(false);
    // Esc closes the box as a dialog; it gives the run up as Cancel does.
    QObject::connect(box_, &QDialog::rejected, box_, &QProgressDialog::cancel);
    box_->show();
    lastEvents_.invalidate();
  }
  // A few times a second: the window paints and the box takes its Cancel; the box keeps
  // every other click and key from the window meanwhile.
  if (!lastEvents_.isValid() || lastEvents_.elapsed() >= 50) {
    box_->setValue(static_cast<int>(done));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    lastEvents_.start();
  }
  if (box_->wasCanceled()) givenUp_ = true;
  const bool goOn = !givenUp_;
  if (!goOn || done >= total) {
    since_.invalidate();
    delete box_;
  }
  return goOn;
}

bool RecipeRunBox::takeGivenUp() { return std::exchange(givenUp_, false); }

}  // namespace wobble
