#include "ui/window_placement.h"

namespace wobble {

void centreOn(QWidget& window, const QRect& area) {
  // pos() is the frame's corner.
  window.move(area.center() - window.frameGeometry().center() + window.pos());
}

}  // namespace wobble
