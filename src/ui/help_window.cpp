#include "ui/help_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

#include "core/number_text.h"
#include "ui/window_placement.h"

namespace wobble {
namespace {

// The page as a read-only document: its role says so (a text field's role would make a
// screen reader announce an edit box), and its text, caret and selection are those of the
// browser, so the page can be read line by line.
class HelpViewInterface : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit HelpViewInterface(HelpView* view) : QAccessibleWidget(view, QAccessible::Document) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Its parts are the scroll bars shown, not the widgets that hold them (nameless fillers
  // to a screen reader).
  int childCount() const override { return static_cast<int>(scrollBars().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QScrollBar*> bars = scrollBars();
    if (index < 0 || index >= bars.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(bars[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    return static_cast<int>(scrollBars().indexOf(qobject_cast<QScrollBar*>(child->object())));
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }

  // Name: the window's title unless the view was given its own; value: nothing, the text
  // is read through the text interface.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && view()->accessibleName().isEmpty()) return view()->window()->windowTitle();
    if (t == QAccessible::Value) return {};
    return QAccessibleWidget::text(t);
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = view()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection()) return;
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
  }
  int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex != 0) return;
    QTextCursor cursor = view()->textCursor();
    cursor.clearSelection();
    view()->setTextCursor(cursor);
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    QTextCursor cursor = view()->textCursor();
    cursor.setPosition(clamped(startOffset));
    cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
    view()->setTextCursor(cursor);
  }
  int cursorPosition() const override { return view()->textCursor().position(); }
  void setCursorPosition(int position) override {
    QTextCursor cursor = view()->textCursor();
    cursor.setPosition(clamped(position));
    view()->setTextCursor(cursor);
  }
  QString text(int startOffset, int endOffset) const override {
    const QString all = plainText();
    const int start = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    const int end = std::clamp(endOffset, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(plainText().size()); }
  QRect characterRect(int offset) const override {
    QTextCursor cursor(view()->document());
    cursor.setPosition(clamped(offset));
    const QRect local = view()->cursorRect(cursor);
    return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    return view()->cursorForPosition(local).position();
  }
  void scrollToSubstring(int startIndex, int) override {
    QTextCursor cursor(view()->document());
    cursor.setPosition(clamped(startIndex));
    view()->setTextCursor(cursor);
    view()->ensureCursorVisible();
  }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

 private:
  HelpView* view() const { return static_cast<HelpView*>(widget()); }
  QList<QScrollBar*> scrollBars() const {
    QList<QScrollBar*> bars;
    for (QScrollBar* bar : {view()->verticalScrollBar(), view()->horizontalScrollBar()}) {
      if (bar->isVisible()) bars << bar;
    }
    return bars;
  }
  // The document's text as offsets count it: blocks joined by line breaks.
  QString plainText() const { return view()->document()->toPlainText(); }
  int clamped(int offset) const { return std::clamp(offset, 0, std::max(0, view()->document()->characterCount() - 1)); }
};

QAccessibleInterface* makeHelpViewInterface(const QString& className, QObject* object) {
  if (className == QLatin1String(HelpView::staticMetaObject.className())) {
    return new HelpViewInterface(static_cast<HelpView*>(object));
  }
  return nullptr;
}

}  // namespace

HelpView::HelpView(QWidget* parent) : QTextBrowser(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(makeHelpViewInterface);
    return true;
  }();
  (void)installed;
  setObjectName(QStringLiteral("helpView"));
}

QSize HelpWindow::innerSizeFor(const QSize& screenSize) {
  const int height = screenSize.height() / 2;
  const int width = roundHalfEvenToInt(height / 0.6);
  return {width, height};
}

HelpWindow::HelpWindow(const QString& pagePath) : QMainWindow(nullptr, Qt::Window), view_(new HelpView(this)) {
  setWindowTitle(QStringLiteral("Wobbletone Help"));
  setObjectName(QStringLiteral("helpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setCentralWidget(view_);  // the page fills the window at any size
  view_->setOpenExternalLinks(true);
  view_->setSource(QUrl::fromLocalFile(pagePath));
  // The keys that close a viewer: Esc, and the platform's Close (Ctrl+W here).
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen != nullptr ? screen->size() : QSize(1024, 768);
  resize(innerSizeFor(screenSize));
  if (screen != nullptr) centreOn(*this, screen->geometry());
}

void HelpWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  // The frame exists only now that the window is about to appear: centre the whole
  // window, frame included, not just its inner area.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) centreOn(*this, screen->geometry());
}

}  // namespace wobble
