#pragma once
// Answers a real modal box or file dialog from a test, and sees that none stays open. The
// code under test waits in the dialog's own event loop until it closes: a failed check
// inside the answer returns before the answer closes it, and a box nobody expected is never
// answered at all. Either would hold the test until CTest kills it, saying nothing of why.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

namespace wobble::test {

class ModalAnswer {
 public:
  // `answer` runs on the first modal widget shown while this object lives. Whatever modal
  // is still open `limitMs` after construction is closed and the test failed.
  explicit ModalAnswer(std::function<void(QWidget*)> answer, int limitMs = kDefaultLimitMs)
      : answer_(std::move(answer)) {
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { answerShownModal(); });
    poll_.start();
    watchdog_.setSingleShot(true);
    QObject::connect(&watchdog_, &QTimer::timeout, &watchdog_, [this] {
      poll_.stop();
      if (closeEveryModal()) {
        QTest::qFail("a modal box was still open when its time ran out", __FILE__, __LINE__);
      }
    });
    watchdog_.start(limitMs);
  }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  // Whether a modal was shown and given to the answer.
  bool answered() const { return answered_; }

 private:
  // A box or file dialog appears within milliseconds offscreen; the limit only ends a test
  // that would otherwise hang, so it is generous for slow sanitizer builds.
  static constexpr int kPollMs = 10;
  static constexpr int kDefaultLimitMs = 15000;

  void answerShownModal() {
    QWidget* shown = QApplication::activeModalWidget();
    if (shown == nullptr) return;
    poll_.stop();
    answered_ = true;
    const QPointer<QWidget> modal(shown);
    answer_(shown);
    if (QTest::currentTestFailed()) {
      // The checks already failed: close what is up so the code under test returns.
      closeEveryModal();
    } else if (modal != nullptr && modal->isVisible()) {
      close(modal);
      QTest::qFail("the answer left the modal box open", __FILE__, __LINE__);
    }
  }

  // True if anything had to be closed.
  static bool closeEveryModal() {
    bool closedAny = false;
    // Bounded: a box that refuses to close must not keep the test spinning here.
    for (int i = 0; i < 8; ++i) {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) break;
      close(modal);
      closedAny = true;
    }
    return closedAny;
  }

  static void close(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }

  std::function<void(QWidget*)> answer_;
  QTimer poll_;
  QTimer watchdog_;
  bool answered_ = false;
};

}  // namespace wobble::test
