#pragma once
// The help window: a resizable, non-modal window beside the main window showing the local
// help page in a text browser that fills it. Esc and Ctrl+W close it, as they close other
// viewers; a screen reader meets a window named by its title holding a document.

#include <QMainWindow>
#include <QTextBrowser>

namespace wobble {

// The page itself, read by assistive technology as a document of text rather than as an
// edit field.
class HelpView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HelpView(QWidget* parent);
};

class HelpWindow : public QMainWindow {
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
  HelpView* view_;
  bool centred_ = false;
};

}  // namespace wobble
