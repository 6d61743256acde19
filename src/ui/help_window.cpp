#include "ui/help_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "core/number_text.h"
#include "ui/window_placement.h"

namespace wobble {

QSize HelpWindow::innerSizeFor(const QSize& screenSize) {
  const int height = screenSize.height() / 2;
  const int width = roundHalfEvenToInt(height / 0.6);
  return {width, height};
}

HelpWindow::HelpWindow(const QString& pagePath) : QWidget(nullptr, Qt::Window), view_(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Wobbletone Help"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);  // the page fills the window at any size
  view_->setOpenExternalLinks(true);
  view_->setSource(QUrl::fromLocalFile(pagePath));

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen != nullptr ? screen->size() : QSize(1024, 768);
  resize(innerSizeFor(screenSize));
  if (screen != nullptr) centreOn(*this, screen->geometry());
}

void HelpWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (centred_) return;
  centred_ = true;
  // The frame exists only now that the window is about to appear: centre the whole
  // window, frame included, not just its inner area.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) centreOn(*this, screen->geometry());
}

}  // namespace wobble
