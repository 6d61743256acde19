#pragma once
// What assistive technology is told about the main window's controls: a name that says what
// each control is and which buffer it belongs to, the caption that labels it (its buddy),
// which buttons are toggles, and the units the canvas sliders' labels show.

class QWidget;

namespace wobble {

// Applies the descriptions to the controls of `window`, found by their object names.
void describeControls(QWidget& window);

}  // namespace wobble
