#pragma once
// The style for the controls whose colours the window fixes (its light panels with black
// text): Qt's Fusion, which draws them in the palette they are given. A desktop style may
// draw some controls in colours of its own instead (Adwaita-Dark paints a drop-down list
// dark grey under the window's black text) or with wider padding that the fixed layout
// has no room for.

class QStyle;

namespace wobble {

// One style object for the whole program, made on first use; the application owns it.
QStyle* fixedLookStyle();

}  // namespace wobble
