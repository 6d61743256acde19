#pragma once
// Where the program's windows appear.

#include <QRect>
#include <QWidget>

namespace wobble {

// Moves `window` so that its frame's centre is `area`'s centre. Before the window is first
// shown it has no frame yet and its inner area is centred; call it again from showEvent,
// when the frame exists, to centre the whole window.
void centreOn(QWidget& window, const QRect& area);

}  // namespace wobble
