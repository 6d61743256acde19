#pragma once
// The help window: a resizable, non-modal window beside the main window showing the local
// help page in a text browser that fills it.

#include <QTextBrowser>
#include <QWidget>

namespace wobble {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows `pagePath` at W x H inside: H = half the primary screen's height, W = H / 0.6
  // rounded, centred on the screen.
  explicit HelpWindow(const QString& pagePath);

  QTextBrowser* helpView() const { return view_; }
  static QSize innerSizeFor(const QSize& screenSize);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTextBrowser* view_;
  bool centred_ = false;
};

}  // namespace wobble
