#pragma once
// The main window's colours and the makers of its simple controls, shared by the window and
// its buffer panes. Every maker paints the control's background as the window shows it, and
// its text in the window's own text colour, so a dark desktop theme changes neither.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include "ui/image_button.h"

namespace wobble {

inline const QColor kWindowColour(0xB1, 0xC9, 0xA9);
inline const QColor kFieldColour(0x96, 0xDB, 0xAF);
// The text on those colours, whatever the desktop theme's text colour is.
inline const QColor kTextColour(0x00, 0x00, 0x00);
// The text of a disabled control: dark enough to read on the field colour (contrast 5.0:1)
// and the window colour (4.5:1), the least that WCAG AA asks of text, lighter than the black
// of an enabled one.
inline const QColor kDisabledFieldText(0x50, 0x50, 0x50);

QColor rgb(unsigned value);
void setBackground(QWidget* widget, const QColor& colour);
// The field colour behind the text, and the disabled text colour, for a field, the spin
// box and the recipe editor.
void setFieldColours(QWidget* widget);

// Gives `widget` the object name by which tests and tools find it.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QLabel* makeCaption(QWidget* parent, int x, int y, int w, int h, const QString& text);
QLabel* makeValueLabel(QWidget* parent, int x, int y, int w, int h, const QString& text);
QLineEdit* makeTitleBox(QWidget* parent, int x, int y, int w, int h, const QString& text);
QLineEdit* makeTextField(QWidget* parent, int x, int y, int w, int h, const QString& text);

// A container with a raised frame; returns the inner widget that holds its children, so
// their positions count from inside the frame.
QWidget* makeContainer(QWidget* parent, int x, int y, int w, int h, QFrame*& frame);

// The faces of the on/off switches (Sweep, Fade, Loop, Capture).
void setSwitchColours(ImageButton* button);
// The generator buttons (Build Waveform, Build Chord, DTMF Send): their on face marks the
// generator that last ran.
void setGeneratorColours(ImageButton* button);
// A blinking generator button's on face, in its lit or its resting phase.
void setBlinkColours(ImageButton* button, bool lit);
// A push button's off face; its on face copies it.
void setPushColours(ImageButton* button, unsigned top, unsigned bottom);

}  // namespace wobble
