#include "ui/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cmath>
#include <string>
#include <utility>

#include "core/number_text.h"
#include "ui/canvas_slider.h"
#include "ui/drop_down_list.h"
#include "ui/image_button.h"
#include "ui/overview_strip.h"
#include "ui/span_bar.h"
#include "ui/view_math.h"
#include "ui/view_start_bar.h"

namespace wobble {
namespace {

// The unseen notification whose name a screen reader speaks as it appears.
const QLatin1String kNoticeName("spokenNotice");

// A button named by the face it shows unless the window gave it a fuller name ("Single
// Loop" for a face that only says "Loop"). A switch is a check box: Qt's bridge to the
// desktop's accessibility bus has no toggle-button role, and a push button's checked state
// is not read aloud by screen readers, while a check box's is, also when it changes.
class ImageButtonInterface : public QAccessibleWidget {
 public:
  explicit ImageButtonInterface(ImageButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::Role role() const override { return button()->isSwitch() ? QAccessible::CheckBox : QAccessible::Button; }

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

// Two sliders of the buffer panes whose steps mean a time the label beside them shows:
// assistive technology gets that time as the value, and as text with its unit.
class TimeBarInterface : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  TimeBarInterface(QAbstractSlider* bar, QAccessible::Role role) : QAccessibleWidget(bar, role) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return valueText(bar()->value());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return timeAt(bar()->value()); }
  QVariant maximumValue() const override { return timeAt(bar()->maximum()); }
  QVariant minimumValue() const override { return timeAt(bar()->minimum()); }

  // Set by assistive technology: the step whose time is nearest.
  void setCurrentValue(const QVariant& value) override {
    if (!widget()->isEnabled()) return;
    const double wanted = value.toDouble();
    int best = bar()->minimum();
    for (int step = bar()->minimum(); step <= bar()->maximum(); ++step) {
      if (std::abs(timeAt(step) - wanted) < std::abs(timeAt(best) - wanted)) best = step;
    }
    bar()->setValue(best);
  }

 protected:
  QAbstractSlider* bar() const { return static_cast<QAbstractSlider*>(widget()); }
  virtual double timeAt(int step) const = 0;
  virtual QString valueText(int step) const = 0;
};

class SpanBarInterface : public TimeBarInterface {
 public:
  explicit SpanBarInterface(SpanBar* bar) : TimeBarInterface(bar, QAccessible::Slider) {}
  // Screen readers print a value with as many decimals as the step size has: the label's.
  QVariant minimumStepSize() const override { return 0.001; }

 private:
  double timeAt(int step) const override { return static_cast<SpanBar*>(widget())->milliseconds(step); }
  // "8.594 milliseconds", as the label says "8.594 mS".
  QString valueText(int step) const override {
    std::string label = spanLabelText(static_cast<SpanBar*>(widget())->milliseconds(step));
    return QString::fromStdString(label.substr(0, label.find(' '))) + QStringLiteral(" milliseconds");
  }
};

class ViewStartBarInterface : public TimeBarInterface {
 public:
  explicit ViewStartBarInterface(ViewStartBar* bar) : TimeBarInterface(bar, QAccessible::ScrollBar) {}
  QVariant minimumStepSize() const override { return 0.000001; }

 private:
  double timeAt(int step) const override { return static_cast<ViewStartBar*>(widget())->seconds(step); }
  // "0.004297 seconds", as the label says "0.004297 Sec".
  QString valueText(int step) const override {
    return QString::fromStdString(formatFixed(timeAt(step), 10).substr(0, 8)) + QStringLiteral(" seconds");
  }
};

// The overview strip: a slider whose value is the start of the part shown, in seconds, and
// whose read-only text (what a screen reader says for the value) is the sentence naming
// the part: "0.20 to 0.30 of 1.50 seconds".
class OverviewStripInterface : public QAccessibleWidget,
                               public QAccessibleValueInterface,
                               public QAccessibleTextInterface {
 public:
  explicit OverviewStripInterface(OverviewStrip* strip) : QAccessibleWidget(strip, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return strip()->shownText();
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return strip()->startSeconds(); }
  QVariant maximumValue() const override { return strip()->lengthSeconds(); }
  QVariant minimumValue() const override { return 0.0; }
  QVariant minimumStepSize() const override { return 0.0001; }
  // Set by assistive technology: the view starts there, as near as the view-start bar goes.
  void setCurrentValue(const QVariant& value) override {
    if (!widget()->isEnabled()) return;
    strip()->requestCentre(value.toDouble() + strip()->spanSeconds() / 2.0);
  }

  QString text(int startOffset, int endOffset) const override {
    return strip()->shownText().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(strip()->shownText().size()); }
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  OverviewStrip* strip() const { return static_cast<OverviewStrip*>(widget()); }
};

// One item of a drop-down list. When the choice changes with the list closed (the arrow
// keys), the new item takes the accessible focus: screen readers say an item that takes the
// focus, while they pass over a closed list's change of value.
class DropDownItemInterface : public QAccessibleInterface {
 public:
  DropDownItemInterface(DropDownList* list, int index) : list_(list), index_(index) {}

  bool isValid() const override { return !list_.isNull() && index_ < list_->count(); }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? list_->itemText(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return isValid() ? QRect(list_->mapToGlobal(QPoint(0, 0)), list_->size()) : QRect(); }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    const bool chosen = list_->currentIndex() == index_;
    s.selectable = true;
    s.selected = chosen;
    s.focusable = true;
    s.focused = chosen && list_->hasFocus();
    s.invisible = !chosen;
    return s;
  }

 private:
  QPointer<DropDownList> list_;
  int index_;
};

// A drop-down list named by its own name, with the chosen item as its value and as its
// read-only text (a screen reader reads a list's value from its text), and its items as
// children.
class DropDownListInterface : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit DropDownListInterface(DropDownList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}
  ~DropDownListInterface() override {
    for (QAccessible::Id id : std::as_const(items_)) QAccessible::deleteAccessibleInterface(id);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return chosen();
    return QAccessibleWidget::text(t);
  }

  int childCount() const override { return list()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= list()->count()) return nullptr;
    while (items_.size() <= index) {
      items_.append(
          QAccessible::registerAccessibleInterface(new DropDownItemInterface(list(), static_cast<int>(items_.size()))));
    }
    return QAccessible::accessibleInterface(items_.at(index));
  }
  int indexOfChild(const QAccessibleInterface* item) const override {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(item));
    return static_cast<int>(items_.indexOf(id));
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    names.prepend(showMenuAction());
    return names;
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction()) {
      if (widget()->isEnabled()) list()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  // The text: the chosen item, read only.
  QString text(int startOffset, int endOffset) const override {
    return chosen().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(chosen().size()); }
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  DropDownList* list() const { return static_cast<DropDownList*>(widget()); }
  QString chosen() const { return list()->currentText(); }

  mutable QList<QAccessible::Id> items_;  // made when first asked for, kept while the list lives
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
  if (object->isWidgetType() && object->objectName() == kNoticeName) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
  }
  if (className == QLatin1String(ImageButton::staticMetaObject.className())) {
    return new ImageButtonInterface(static_cast<ImageButton*>(object));
  }
  if (className == QLatin1String(CanvasSlider::staticMetaObject.className())) {
    return new CanvasSliderInterface(static_cast<CanvasSlider*>(object));
  }
  if (className == QLatin1String(SpanBar::staticMetaObject.className())) {
    return new SpanBarInterface(static_cast<SpanBar*>(object));
  }
  if (className == QLatin1String(ViewStartBar::staticMetaObject.className())) {
    return new ViewStartBarInterface(static_cast<ViewStartBar*>(object));
  }
  if (className == QLatin1String(OverviewStrip::staticMetaObject.className())) {
    return new OverviewStripInterface(static_cast<OverviewStrip*>(object));
  }
  if (className == QLatin1String(DropDownList::staticMetaObject.className())) {
    return new DropDownListInterface(static_cast<DropDownList*>(object));
  }
  return nullptr;
}

}  // namespace

void announceChoice(DropDownList& list) {
  if (!QAccessible::isActive() || !list.hasFocus() || list.currentIndex() < 0) return;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list);
  if (face == nullptr) return;
  QAccessibleInterface* item = face->child(list.currentIndex());
  if (item == nullptr) return;
  QAccessibleEvent event(item, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

void announce(QWidget& inWindow, const QString& words) {
  if (!QAccessible::isActive()) return;
  QWidget* window = inWindow.window();
  auto* notice = window->findChild<QWidget*>(kNoticeName, Qt::FindDirectChildrenOnly);
  if (notice == nullptr) {
    notice = new QWidget(window);
    notice->setObjectName(kNoticeName);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setGeometry(0, 0, 0, 0);
  }
  notice->hide();
  notice->setAccessibleName(words);
  notice->show();
}

void installAccessibleControls() {
  static const bool installed = [] {
    QAccessible::installFactory(makeInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace wobble
