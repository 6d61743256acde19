#include "ui/overview_strip.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/accessible_controls.h"
#include "ui/focus_mark.h"
#include "ui/view_start_bar.h"

namespace wobble {
namespace {

// The view's own green inside the part it shows, a darker one for the rest, the view's
// wave colour for the levels and the "Buffer Full" yellow for the part's edges: legible
// whatever the desktop's palette, as the strip draws every pixel of its area itself.
const QColor kShownBackground(0x17, 0x71, 0x0B);
const QColor kBackground(0x0C, 0x3D, 0x06);
const QColor kLevel(0x17, 0xF4, 0x0B);
const QColor kEdge(0xFF, 0xFF, 0x00);

}  // namespace

OverviewStrip::OverviewStrip(QWidget* parent) : QWidget(parent) {
  installAccessibleControls();  // before Qt could make a plain widget's interface for it
  // As the view-start bar: Tab reaches it, a click does not take the focus from a field.
  setFocusPolicy(Qt::TabFocus);
}

void OverviewStrip::showBuffer(const AudioBuffer& buffer) {
  const int columns = drawingArea().width();
  if (buffer.isAbsent() || buffer.dataSize() == 0) {
    showEmpty();
    return;
  }
  if (buffer.block() == block_ && buffer.version() == version_ && buffer.dataSize() == dataSize_ &&
      static_cast<int>(extremes_.size()) == columns) {
    return;
  }
  block_ = buffer.block();
  version_ = buffer.version();
  dataSize_ = buffer.dataSize();
  fullScale_ = buffer.bytesPerSample() == 1 ? 127 : 32767;
  extremes_ = columnExtremes(buffer, columns);
  length_ = bufferSeconds(buffer);
  update();
}

void OverviewStrip::showEmpty() {
  if (block_ == nullptr && extremes_.empty() && length_ == 0.0) return;
  const QString before = shownText();
  extremes_.clear();
  block_ = nullptr;
  version_ = 0;
  dataSize_ = 0;
  length_ = 0.0;
  tellChange(before);
  update();
}

void OverviewStrip::setShownPart(double startSeconds, double spanSeconds) {
  const QString before = shownText();
  start_ = startSeconds;
  span_ = spanSeconds;
  tellChange(before);
  update();
}

QString OverviewStrip::shownText() const { return QString::fromStdString(shownPartText(start_, span_, length_)); }

void OverviewStrip::tellChange(const QString& before) {
  if (!QAccessible::isActive()) return;
  const QString now = shownText();
  if (now == before) return;
  QAccessibleValueChangeEvent value(this, start_);
  QAccessible::updateAccessibility(&value);
  // The sentence is also the strip's text: a screen reader says the text that replaced it.
  QAccessibleTextUpdateEvent text(this, 0, before, now);
  QAccessible::updateAccessibility(&text);
  // Neither is read aloud by a screen reader; the user moving the view from here hears the
  // sentence as an announcement.
  if (hasFocus()) announce(*this, now);
}

void OverviewStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect area = drawingArea();
  p.fillRect(area, kBackground);
  const int columns = static_cast<int>(extremes_.size());
  if (columns > 0) {
    const ShownColumns shown = shownColumns(start_, span_, length_, columns);
    p.fillRect(area.left() + shown.first, area.top(), shown.last - shown.first + 1, area.height(), kShownBackground);
    // Rows as the view draws samples: larger values lower, silence on the middle row.
    const double middle = (area.height() - 1) / 2.0;
    const double scale = middle / fullScale_;
    const auto row = [&](int value) { return area.top() + static_cast<int>(std::lround(middle + value * scale)); };
    p.setPen(kLevel);
    for (int c = 0; c < columns; ++c) {
      const int x = area.left() + c;
      p.drawLine(x, row(extremes_[static_cast<std::size_t>(c)].low), x,
                 row(extremes_[static_cast<std::size_t>(c)].high));
    }
    p.setPen(kEdge);
    p.drawLine(area.left() + shown.first, area.top(), area.left() + shown.first, area.bottom());
    p.drawLine(area.left() + shown.last, area.top(), area.left() + shown.last, area.bottom());
  }
  if (hasFocus()) drawFocusMark(p, rect().adjusted(0, 0, -1, -1));
}

void OverviewStrip::centreOnPointer(int x) {
  const int columns = drawingArea().width();
  if (length_ <= 0.0 || columns <= 0) return;
  const int column = std::clamp(x - drawingArea().left(), 0, columns - 1);
  requestCentre((column + 0.5) * length_ / columns);
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  centreOnPointer(event->position().toPoint().x());
}

void OverviewStrip::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) == 0) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  centreOnPointer(event->position().toPoint().x());
}

void OverviewStrip::keyPressEvent(QKeyEvent* event) {
  const QAbstractSlider::SliderAction action = viewStartKeyAction(event->key());
  if (action == QAbstractSlider::SliderNoAction) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  emit stepRequested(action);
}

void OverviewStrip::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void OverviewStrip::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace wobble
