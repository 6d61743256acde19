#pragma once
// What assistive technology (a screen reader, the AT-SPI bus) learns about the window's own
// controls. Qt knows nothing of an image button's faces or a canvas slider's value, so each
// gets its own accessible interface: the button's name follows the face it shows, a toggle
// reports its on state as checked and a switch is a check box; the slider is a slider with
// a value, a minimum and a maximum in the units its label shows. The span and view-start
// bars give milliseconds and seconds instead of their step numbers, the overview strips say
// which part of the buffer their view shows, and the drop-down list
// gives its own name, its chosen item as value and text, and its items as children.

class QString;
class QWidget;

namespace wobble {

class DropDownList;

// Registers the interfaces with Qt. Safe to call any number of times; the controls call it
// when they are made.
void installAccessibleControls();

// Tells assistive technology that a drop-down list with the keyboard focus now shows another
// item, so a screen reader says it.
void announceChoice(DropDownList& list);

// Has a screen reader say `words` now, when nothing the controls tell the bus would be
// spoken (Qt of this version has no announcement event, and the description and name
// changes it sends carry no text). The words are the name of a notification that appears,
// unseen, in the window of `inWindow`: screen readers speak a notification as it appears.
void announce(QWidget& inWindow, const QString& words);

}  // namespace wobble
