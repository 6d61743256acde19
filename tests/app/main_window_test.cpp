#include <QTest>

#include "app/main_window.h"
#include "support/memory_sound_slots.h"
#include "support/scripted_dialogs.h"

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsUp() {
    wobble::test::MemorySoundSlots sound;
    wobble::test::ScriptedDialogs dialogs;
    wobble::MainWindow window(sound, dialogs);
    QCOMPARE(window.windowTitle(), QStringLiteral("Wobbletone 2.00"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
