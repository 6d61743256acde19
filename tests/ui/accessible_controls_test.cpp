// What assistive technology is told about the owner-drawn controls, read through Qt's own
// accessibility interfaces (the AT-SPI test reads the same over the bus).

#include "ui/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include "ui/canvas_slider.h"
#include "ui/image_button.h"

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
};

QTEST_MAIN(AccessibleControlsTest)
#include "accessible_controls_test.moc"
