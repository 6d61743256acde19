/*
 * Builds the window's simple controls at fixed positions and sizes and paints them through
 * setBackground, which fixes both the background roles and the text roles of a palette that
 * children inherit. The ImageButton colour setters turn packed 0xRRGGBB values into colours
 * through rgb.
 */
#include "app/window_controls.h"

#include <QStyle>

#include "ui/fixed_look_style.h"

namespace wobble {
namespace {

// The raised frame of a container; its children are placed inside it.
constexpr int kContainerFrame = 3;

}  // namespace

// Unpacks 0xRRGGBB: 0x6D9447 gives red 0x6D, green 0x94 and blue 0x47, and any bits above the
// lowest 24 are dropped.
QColor rgb(unsigned value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

void setBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  // Window, Base and Button all take the colour, so labels, line edits and frames show it
  // whichever of these roles they paint with.
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::Base, colour);
  palette.setColor(QPalette::Button, colour);
  // A fixed background comes with a fixed text colour: under a dark desktop theme the
  // theme's near-white text would stand on these light colours. Children inherit both.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, kTextColour);
    palette.setColor(QPalette::Inactive, role, kTextColour);
    // A disabled control keeps a dark grey instead of the theme's disabled text, which could be
    // too faint on these backgrounds.
    palette.setColor(QPalette::Disabled, role, kDisabledFieldText);
  }
  QColor placeholder = kTextColour;
  // Placeholder text is the text colour at half opacity, 128 of 255.
  placeholder.setAlpha(128);
  palette.setColor(QPalette::PlaceholderText, placeholder);
  widget->setPalette(palette);
  // Without auto fill, a widget paints no Window background of its own and its parent shows
  // through.
  widget->setAutoFillBackground(true);
}

void setFieldColours(QWidget* widget) {
  setBackground(widget, kFieldColour);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledFieldText);
  widget->setPalette(palette);
}

QLabel* makeCaption(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, h);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackground(label, kWindowColour);
  return label;
}

QLabel* makeValueLabel(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, h);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setLineWidth(1);
  setBackground(label, kWindowColour);
  return label;
}

QLineEdit* makeTitleBox(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* box = new QLineEdit(text, parent);
  box->setGeometry(x, y, w, h);
  // Read-only, without a frame and never focused: the box only shows its text, and Tab passes over
  // it.
  box->setReadOnly(true);
  box->setFrame(false);
  box->setFocusPolicy(Qt::NoFocus);
  // When fixedLookStyle gives no style, the box keeps the application's style.
  if (QStyle* style = fixedLookStyle()) box->setStyle(style);  // no padding the 85 pixels lack
  setBackground(box, kWindowColour);
  return box;
}

QLineEdit* makeTextField(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setGeometry(x, y, w, h);
  setFieldColours(field);
  return field;
}

// `frame` receives the outer raised QFrame so the caller can keep it; the widget returned is that
// frame's child.
QWidget* makeContainer(QWidget* parent, int x, int y, int w, int h, QFrame*& frame) {
  frame = new QFrame(parent);
  frame->setGeometry(x, y, w, h);
  frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
  setBackground(frame, kWindowColour);
  auto* inner = new QWidget(frame);
  // The inner widget is inset by the 3-pixel frame on each side, so a 200 by 100 container gives
  // an inner widget at (3, 3) of 194 by 94.
  inner->setGeometry(kContainerFrame, kContainerFrame, w - 2 * kContainerFrame, h - 2 * kContainerFrame);
  return inner;
}

void setSwitchColours(ImageButton* button) {
  button->setButtonColors(FaceColor::set(rgb(0x6D9447)), FaceColor::set(rgb(0x718547)), FaceColor::set(rgb(0xFDFFD4)),
                          FaceColor::set(rgb(0xF4AA22)));
}

void setGeneratorColours(ImageButton* button) {
  button->setButtonColors(FaceColor::set(rgb(0x15E290)), FaceColor::set(rgb(0x15679B)), FaceColor::set(rgb(0xFFFF68)),
                          FaceColor::set(rgb(0xC9FF14)));
  button->setButtonTextColors(FaceColor::set(rgb(0xFFFFFF)), FaceColor::set(rgb(0x000000)));
}

void setBlinkColours(ImageButton* button, bool lit) {
  if (lit) {
    button->setButtonColors(keepColor, keepColor, FaceColor::set(rgb(0xFF4040)), FaceColor::set(rgb(0xFFFF00)));
  } else {
    // The resting phase uses the same last two colours as setGeneratorColours, so when a blink
    // ends the button shows its generator look again.
    button->setButtonColors(keepColor, keepColor, FaceColor::set(rgb(0xFFFF68)), FaceColor::set(rgb(0xC9FF14)));
  }
}

void setPushColours(ImageButton* button, unsigned top, unsigned bottom) {
  button->setButtonColors(FaceColor::set(rgb(top)), FaceColor::set(rgb(bottom)), copyOffColor, copyOffColor);
}

}  // namespace wobble
