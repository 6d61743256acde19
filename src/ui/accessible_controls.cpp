#include "ui/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <cmath>

#include "ui/canvas_slider.h"
#include "ui/image_button.h"

namespace wobble {
namespace {

// A button named by the face it shows unless the window gave it a fuller name ("Single
// Loop" for a face that only says "Loop").
class ImageButtonInterface : public QAccessibleWidget {
 public:
  explicit ImageButtonInterface(ImageButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
      return button()->getFaceText(button()->getToggleState());
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (button()->isToggle()) {
      s.checkable = true;
      s.checked = button()->getToggleState();
    }
    s.pressed = button()->isDown();
    return s;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    names.prepend(button()->isToggle() ? toggleAction() : pressAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (!widget()->isEnabled()) return;
    // A click, as from the mouse: the window's dispatch turns a toggle on or off.
    if (action == pressAction() || action == toggleAction()) {
      button()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction() || action == toggleAction()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  ImageButton* button() const { return static_cast<ImageButton*>(widget()); }
};

// A slider whose value, minimum and maximum are in the units of its label (seconds,
// percent), so a screen reader says what the label says.
class CanvasSliderInterface : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit CanvasSliderInterface(CanvasSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return slider()->shownText(slider()->value());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return slider()->shownValue(slider()->value()); }
  QVariant maximumValue() const override { return slider()->shownValue(slider()->maximum()); }
  QVariant minimumValue() const override { return slider()->shownValue(1); }
  QVariant minimumStepSize() const override { return slider()->shownValue(2) - slider()->shownValue(1); }

  // Set by assistive technology: the same as setting it with the keyboard.
  void setCurrentValue(const QVariant& value) override {
    if (!widget()->isEnabled()) return;
    const double step = slider()->shownValue(2) - slider()->shownValue(1);
    const double steps = (value.toDouble() - slider()->shownValue(0)) / step;
    slider()->setValueAsUser(static_cast<int>(std::lround(steps)));
  }

 private:
  CanvasSlider* slider() const { return static_cast<CanvasSlider*>(widget()); }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
  if (className == QLatin1String(ImageButton::staticMetaObject.className())) {
    return new ImageButtonInterface(static_cast<ImageButton*>(object));
  }
  if (className == QLatin1String(CanvasSlider::staticMetaObject.className())) {
    return new CanvasSliderInterface(static_cast<CanvasSlider*>(object));
  }
  return nullptr;
}

}  // namespace

void installAccessibleControls() {
  static const bool installed = [] {
    QAccessible::installFactory(makeInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace wobble
