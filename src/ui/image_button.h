#pragma once
// A push button that shows one of two pre-painted faces: vertical gradients with the
// button's text centred. Toggle buttons, the generator selector and the Play buttons'
// empty look are all made by choosing and repainting these faces.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace wobble {

// Colour arguments of setButtonColors / setButtonTextColors.
struct FaceColor {
  enum class Kind { Set, Keep, CopyOff };
  Kind kind = Kind::Keep;
  QColor color;
  static FaceColor set(QColor c) { return {Kind::Set, c}; }
  static FaceColor keep() { return {Kind::Keep, {}}; }
  static FaceColor copyOff() { return {Kind::CopyOff, {}}; }
};
inline const FaceColor keepColor = FaceColor::keep();
inline const FaceColor copyOffColor = FaceColor::copyOff();

class ImageButton : public QAbstractButton {
  Q_OBJECT

 public:
  // `onText` empty means the same as `offText`. The button starts off and not empty.
  ImageButton(QWidget* parent, int x, int y, int width, int height, const QString& offText, const QString& onText,
              const QFont& font);

  void setButtonColors(const FaceColor& offTop, const FaceColor& offBottom, const FaceColor& onTop,
                       const FaceColor& onBottom);
  void setButtonTextColors(const FaceColor& offText, const FaceColor& onText);

  void setToggleState(bool on);
  bool getToggleState() const { return isOn_; }
  // A toggle tells assistive technology its on state as "checked"; a plain button does not.
  void setToggle(bool toggle) { isToggle_ = toggle; }
  bool isToggle() const { return isToggle_; }
  // A switch is a toggle that only turns a setting on or off (Fade In, Loop, a note), unlike
  // a generator button, which runs its generator: assistive technology hears it as a check
  // box, checked while on, and hears the new state when it changes.
  void setSwitch(bool isSwitch) {
    isSwitch_ = isSwitch;
    if (isSwitch) isToggle_ = true;
  }
  bool isSwitch() const { return isSwitch_; }
  QString getFaceText(bool onFace) const { return onFace ? onText_ : offText_; }

  // The empty look: grey faces, and the button is disabled while it lasts.
  void setEmptyLook(bool empty);
  bool isEmptyLook() const { return isEmpty_; }

  const QImage& onImage() const { return onImage_; }
  const QImage& offImage() const { return offImage_; }

  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawButtonFaces();
  void paintFace(QImage& image, QColor top, QColor bottom, QColor text, const QString& caption) const;

  QString onText_;
  QString offText_;
  bool isOn_ = false;
  bool isToggle_ = false;
  bool isSwitch_ = false;
  bool isEmpty_ = false;
  QFont font_;
  QSize faceSize_;  // in the button's own pixels; the images hold it at the screen's ratio
  QColor onTop_{0xFF, 0xFF, 0x68};
  QColor onBottom_{0xC9, 0xFF, 0x14};
  QColor offTop_{0xA2, 0xB3, 0xC5};
  QColor offBottom_{0x5B, 0x76, 0x93};
  QColor onTextColor_{Qt::black};
  QColor offTextColor_{Qt::black};
  QImage onImage_;
  QImage offImage_;
};

}  // namespace wobble
