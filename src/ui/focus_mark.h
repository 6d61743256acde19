#pragma once
// The keyboard focus mark every control of the window draws: a black dotted line just inside
// its edge, as the image buttons draw theirs. Black, because the window's own background
// colours are light under every desktop theme.

#include <QPainter>
#include <QRect>

namespace wobble {

inline void drawFocusMark(QPainter& p, const QRect& around) {
  p.save();
  p.setPen(QPen(Qt::black, 1, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(around);
  p.restore();
}

}  // namespace wobble
