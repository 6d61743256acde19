// What assistive technology is told about the owner-drawn controls, read through Qt's own
// accessibility interfaces (the AT-SPI test reads the same over the bus).

#include "ui/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

#include "ui/canvas_slider.h"
#include "ui/drop_down_list.h"
#include "ui/image_button.h"
#include "ui/span_bar.h"
#include "ui/view_start_bar.h"

using wobble::CanvasSlider;
using wobble::ImageButton;

class AccessibleControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void toggleNameAndStateFollowTheFace() {
    QWidget parent;
    ImageButton sweep(&parent, 0, 0, 85, 30, QStringLiteral("Sweep Off"), QStringLiteral("Sweep On"), QFont());
    sweep.setToggle(true);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&sweep);
    QVERIFY(face != nullptr);
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Sweep Off"));
    QVERIFY(face->state().checkable);
    QVERIFY(!face->state().checked);

    sweep.setToggleState(true);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Sweep On"));
    QVERIFY(face->state().checked);

    // A fuller name given by the window wins over the face.
    sweep.setAccessibleName(QStringLiteral("Sweep"));
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Sweep"));
  }

  void plainButtonIsNotCheckable() {
    QWidget parent;
    ImageButton add(&parent, 0, 0, 60, 25, QStringLiteral("Add"), QString(), QFont());
    add.setToggleState(true);  // a generator's "current" look is not a checked state unless asked
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&add);
    QVERIFY(!face->state().checkable);
    QVERIFY(!face->state().checked);
    QCOMPARE(face->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
  }

  void pressingThroughTheInterfaceClicks_data() {
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    QTest::newRow("toggle") << true << true << 1;
    QTest::newRow("plain") << false << true << 1;
    QTest::newRow("disabled") << true << false << 0;
  }
  void pressingThroughTheInterfaceClicks() {
    QFETCH(bool, toggle);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);
    QWidget parent;
    ImageButton loop(&parent, 0, 0, 50, 25, QStringLiteral("Loop"), QString(), QFont());
    loop.setToggle(toggle);
    loop.setEnabled(enabled);
    QSignalSpy clicked(&loop, &QAbstractButton::clicked);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(&loop)->actionInterface();
    actions->doAction(actions->actionNames().constFirst());
    QCOMPARE(clicked.count(), clicks);
    // The on state is the owner's to change on the click, never the button's own.
    QVERIFY(!loop.getToggleState());
  }

  void sliderIsASliderInItsLabelsUnits() {
    QWidget parent;
    CanvasSlider duration(&parent, 0, 0, 145, 20, 10, 100, Qt::white);
    duration.setShownUnits(0.1, 0.0, 1);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&duration);
    QCOMPARE(face->role(), QAccessible::Slider);
    QAccessibleValueInterface* value = face->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->currentValue().toDouble(), 1.0);
    QCOMPARE(value->minimumValue().toDouble(), 0.1);
    QCOMPARE(value->maximumValue().toDouble(), 10.0);
    QCOMPARE(value->minimumStepSize().toDouble(), 0.1);
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("1.0"));

    CanvasSlider amplitude(&parent, 0, 30, 145, 20, 21, 101, Qt::white);
    amplitude.setShownUnits(1.0, -1.0, 0);
    QAccessibleValueInterface* percent = QAccessible::queryAccessibleInterface(&amplitude)->valueInterface();
    QCOMPARE(percent->currentValue().toDouble(), 20.0);
    QCOMPARE(percent->minimumValue().toDouble(), 0.0);
    QCOMPARE(percent->maximumValue().toDouble(), 100.0);
  }

  void settingTheValueActsAsAKey() {
    QWidget parent;
    CanvasSlider duration(&parent, 0, 0, 145, 20, 10, 100, Qt::white);
    duration.setShownUnits(0.1, 0.0, 1);
    QSignalSpy set(&duration, &CanvasSlider::valueSet);
    QSignalSpy released(&duration, &CanvasSlider::released);
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(&duration)->valueInterface();

    // 2.5 s is value 25: one press and one release, as a click there.
    value->setCurrentValue(2.5);
    QCOMPARE(duration.value(), 25);
    QCOMPARE(set.count(), 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.at(0).at(0).toInt(), 25);
    // Beyond the end: the maximum. The same value again: nothing.
    value->setCurrentValue(99.0);
    QCOMPARE(duration.value(), 100);
    value->setCurrentValue(10.0);
    QCOMPARE(released.count(), 2);
    // Disabled, it takes nothing.
    duration.setEnabled(false);
    value->setCurrentValue(0.1);
    QCOMPARE(duration.value(), 100);
    QCOMPARE(released.count(), 2);
  }

  // A switch only turns a setting on and off: a check box, its on state checked, and its
  // change of state told.
  void switchIsACheckBox() {
    QWidget parent;
    ImageButton note(&parent, 0, 0, 30, 25, QStringLiteral("A"), QString(), QFont());
    note.setSwitch(true);
    note.setAccessibleName(QStringLiteral("Note A"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&note);
    QCOMPARE(face->role(), QAccessible::CheckBox);
    QVERIFY(!face->state().checked);
    note.setToggleState(true);
    QVERIFY(face->state().checked);
    QCOMPARE(face->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());
  }

  // The span bar's steps as the time across the view: at 8000/s the view's 379 pixels are
  // 379 / 8 = 47.375 ms at span 6, a sixth of that at span 1, twelve times it at span 17.
  // A time set from outside lands on the nearest span: 100 ms is nearest span 7 (94.75 ms).
  void spanBarIsInMilliseconds() {
    QWidget parent;
    wobble::SpanBar span(&parent);
    span.setRange(1, 17);
    span.setValue(6);
    span.setSampleRate(8000);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&span);
    QCOMPARE(face->role(), QAccessible::Slider);
    QAccessibleValueInterface* value = face->valueInterface();
    QVERIFY(value != nullptr);
    QVERIFY(std::abs(value->currentValue().toDouble() - 47.375) < 1e-4);
    QVERIFY(std::abs(value->minimumValue().toDouble() - 47.375 / 6) < 1e-4);
    QVERIFY(std::abs(value->maximumValue().toDouble() - 47.375 * 12) < 1e-3);
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("47.37 milliseconds"));
    value->setCurrentValue(100.0);
    QCOMPARE(span.value(), 7);
  }

  // Each step of the view-start bar moves half a span: 47.375 ms / 2 a step at span 6.
  void viewStartBarIsInSeconds() {
    QWidget parent;
    wobble::ViewStartBar start(&parent);
    start.setRange(0, 40);
    start.setSecondsPerStep(0.0236875);
    start.setValue(4);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&start);
    QCOMPARE(face->role(), QAccessible::ScrollBar);
    QVERIFY(std::abs(face->valueInterface()->currentValue().toDouble() - 0.09475) < 1e-9);
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("0.094750 seconds"));
  }

  // The list is named by its own name, not by its item; the item is its value and text.
  void dropDownListSaysItsNameAndItem() {
    QWidget parent;
    wobble::DropDownList list(&parent);
    list.addItems({QStringLiteral("sine"), QStringLiteral("saw"), QStringLiteral("square")});
    list.setAccessibleName(QStringLiteral("Style"));
    list.setCurrentIndex(1);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list);
    QCOMPARE(face->role(), QAccessible::ComboBox);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Style"));
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("saw"));
    QAccessibleTextInterface* text = face->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("saw"));
    QCOMPARE(face->childCount(), 3);
    QCOMPARE(face->child(2)->text(QAccessible::Name), QStringLiteral("square"));
    QVERIFY(face->child(1)->state().selected);
    QVERIFY(!face->child(2)->state().selected);
    QCOMPARE(face->indexOfChild(face->child(2)), 2);
  }
};

QTEST_MAIN(AccessibleControlsTest)
#include "accessible_controls_test.moc"
