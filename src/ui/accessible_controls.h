#pragma once
// What assistive technology (a screen reader, the AT-SPI bus) learns about the owner-drawn
// controls. Qt knows nothing of an image button's faces or a canvas slider's value, so each
// gets its own accessible interface: the button's name follows the face it shows and a
// toggle reports its on state as checked; the slider is a slider with a value, a minimum
// and a maximum in the units its label shows.

namespace wobble {

class DropDownList;

// Registers the interfaces with Qt. Safe to call any number of times; the controls call it
// when they are made.
void installAccessibleControls();

// Tells assistive technology that a drop-down list with the keyboard focus now shows another
// item, so a screen reader says it.
void announceChoice(DropDownList& list);

}  // namespace wobble
