// The real Qt boxes and file dialogs behind the window's dialog interface, answered by
// finding the modal widget and working it as a user would. A failed check while answering
// closes the box, so the test fails instead of waiting for a user.

#include "app/user_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/modal_answer.h"

using wobble::test::ModalAnswer;

// Each private slot is one test. It makes a QtUserDialogs, arms a ModalAnswer with a callback that
// receives the modal widget, then calls the blocking dialog method. The callback runs while that
// call waits and ends the dialog. The test checks answered() afterwards, so a dialog that never
// appeared still fails.
class UserDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void saveDialogHasTitleFilterAndGivesTheNameAsTyped() {
    QTemporaryDir folder;
    wobble::QtUserDialogs dialogs;
    QString title;
    QStringList filters;
    // A QVERIFY inside this lambda returns from the lambda, not from the test function. So the
    // captured title and filters are compared only after saveFileName has returned.
    const ModalAnswer answer([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      // Type the name as a user would and press Save.
      auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(nameEdit != nullptr);
      // A full path is typed rather than a bare name, so the chosen text does not depend on the
      // dialog's current folder.
      nameEdit->setText(folder.path() + "/mysound");
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      QVERIFY(buttons != nullptr);
      buttons->button(QDialogButtonBox::Save)->click();
    });
    const QString chosen = dialogs.saveFileName(QStringLiteral("Select file to save"), folder.path() + "/single.wav",
                                                QStringLiteral("Audio (*.wav)|*.wav|All files (*.*)|*.*"));
    QVERIFY(answer.answered());
    QCOMPARE(title, QStringLiteral("Select file to save"));
    QCOMPARE(filters, (QStringList{QStringLiteral("Audio (*.wav)"), QStringLiteral("All files (*.*)")}));
    QCOMPARE(chosen, folder.path() + "/mysound");  // no extension added
  }

  // The filter the user picks comes back with the name, for the save to choose its format.
  void saveChoiceTellsTheSelectedFilter() {
    QTemporaryDir folder;
    wobble::QtUserDialogs dialogs;
    QString nameAfterPick;
    const ModalAnswer answer([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      // Pick the second filter with the keyboard, as a user would, then type a bare name.
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(types != nullptr);
      types->setFocus();
      QTest::keyClick(types, Qt::Key_Down);
      auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(nameEdit != nullptr);
      // The name is read before it is typed over, to see what the dialog did to the offered
      // "composite.wav" when the filter changed.
      nameAfterPick = nameEdit->text();
      nameEdit->setText(folder.path() + "/mysound");
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    });
    // The three pairs give filter indexes 0 Audio, 1 FLAC and 2 All files.
    const wobble::UserDialogs::SaveChoice choice =
        dialogs.saveFileChoice(QStringLiteral("Select file to save"), folder.path() + "/composite.wav",
                               QStringLiteral("Audio (*.wav)|*.wav|FLAC (*.flac)|*.flac|All files (*.*)|*.*"));
    QVERIFY(answer.answered());
    QCOMPARE(choice.path, folder.path() + "/mysound");
    QCOMPARE(choice.filterIndex, 1);
    // Qt itself gives the offered name the picked filter's extension.
    QCOMPARE(nameAfterPick, QStringLiteral("composite.flac"));
  }

  void aCancelledDialogGivesAnEmptyText() {
    wobble::QtUserDialogs dialogs;
    const ModalAnswer answer([](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      // reject() is what Cancel or Esc would do, and openFileName then returns an empty text.
      dialog->reject();
    });
    QVERIFY(dialogs
                .openFileName(QStringLiteral("Select recipe file to load"), QDir::tempPath(),
                              QStringLiteral("Recipe (*.apr)|*.apr|All files (*.*)|*.*"))
                .isEmpty());
    QVERIFY(answer.answered());
  }

  void loadDialogListsThePlacesInItsSidebar() {
    QTemporaryDir own;
    QTemporaryDir bundled;
    wobble::QtUserDialogs dialogs;
    QList<QUrl> sidebar;
    QString startedIn;
    const ModalAnswer answer([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      // The sidebar and the starting folder are read while the dialog is open, since nothing is
      // chosen and the call returns only after reject().
      sidebar = dialog->sidebarUrls();
      startedIn = dialog->directory().absolutePath();
      dialog->reject();
    });
    dialogs.openFileNameWithPlaces(QStringLiteral("Select recipe file to load"), own.path(),
                                   QStringLiteral("Recipe (*.apr)|*.apr|All files (*.*)|*.*"),
                                   {own.path(), bundled.path()});
    QVERIFY(answer.answered());
    QCOMPARE(startedIn, own.path());
    // The checks use contains, not equality, so entries the dialog adds to the sidebar by itself
    // do not fail the test.
    QVERIFY(sidebar.contains(QUrl::fromLocalFile(own.path())));
    QVERIFY(sidebar.contains(QUrl::fromLocalFile(bundled.path())));
  }

  // The enum is passed as int because the data columns are typed. Each row names the default
  // button and what Return should answer: No gives false, Yes gives true.
  void questionsPressTheirDefaultOnEnter_data() {
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<bool>("answer");
    QTest::newRow("overwrite: No") << int(wobble::UserDialogs::Answer::No) << false;
    QTest::newRow("create a folder: Yes") << int(wobble::UserDialogs::Answer::Yes) << true;
  }
  void questionsPressTheirDefaultOnEnter() {
    QFETCH(int, defaultAnswer);
    QFETCH(bool, answer);
    wobble::QtUserDialogs dialogs;
    QString shownText;
    const ModalAnswer enter([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      shownText = box->text();
      // Return presses whichever button askYesNo made the default, so this one key covers both
      // rows.
      QTest::keyClick(box, Qt::Key_Return);
    });
    const bool yes = dialogs.askYesNo(QStringLiteral("File Exists!"),
                                      QStringLiteral("Do you wish to overwrite?\r\n/home/u/alarm.wav"),
                                      static_cast<wobble::UserDialogs::Answer>(defaultAnswer));
    QVERIFY(enter.answered());
    QCOMPARE(yes, answer);
    // The question was passed with CR LF, and the box shows it with a single LF.
    QCOMPARE(shownText, QStringLiteral("Do you wish to overwrite?\n/home/u/alarm.wav"));
  }

  void aLongTitleFitsItsBox() {
    // "Recipe folder Not found." over a short question: the box is made wide enough for the
    // whole title beside the title bar's buttons.
    wobble::QtUserDialogs dialogs;
    int boxWidth = 0;
    int titleWidth = 0;
    const ModalAnswer yes([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      boxWidth = box->width();
      // The title is measured with the box's own font metrics, so the required width follows the
      // font in use.
      titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
      box->button(QMessageBox::Yes)->click();
    });
    // With no default answer given, this overload is only expected to return true when Yes is
    // clicked.
    QVERIFY(dialogs.askYesNo(QStringLiteral("Recipe folder Not found."), QStringLiteral("Create?")));
    QVERIFY(yes.answered());
    // On failure the message gives both numbers, for example "180 for 150" when 180 < 150 + 100.
    QVERIFY2(boxWidth >= titleWidth + 100, qPrintable(QStringLiteral("%1 for %2").arg(boxWidth).arg(titleWidth)));
  }

  // press is "Enter", "Esc" or a button's exact text with its & mnemonic. Enter must give Save,
  // Esc must give Cancel, and each button must give its own choice.
  void quitQuestionOffersSaveDiscardCancel_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("choice");
    QTest::newRow("Enter") << "Enter" << int(wobble::UserDialogs::QuitChoice::Save);
    QTest::newRow("Esc") << "Esc" << int(wobble::UserDialogs::QuitChoice::Cancel);
    QTest::newRow("Discard") << "&Discard" << int(wobble::UserDialogs::QuitChoice::Discard);
    QTest::newRow("Save...") << "&Save..." << int(wobble::UserDialogs::QuitChoice::Save);
    QTest::newRow("Cancel") << "&Cancel" << int(wobble::UserDialogs::QuitChoice::Cancel);
  }
  void quitQuestionOffersSaveDiscardCancel() {
    QFETCH(QString, press);
    QFETCH(int, choice);
    wobble::QtUserDialogs dialogs;
    QStringList buttons;
    const ModalAnswer answer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      // Every button text is recorded before any press, so the button set is checked in all five
      // rows.
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      if (press == QLatin1String("Enter")) {
        QTest::keyClick(box, Qt::Key_Return);
      } else if (press == QLatin1String("Esc")) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        for (QAbstractButton* button : box->buttons()) {
          // The match is on the full text including the ampersand, so "&Discard" clicks only the
          // Discard button.
          if (button->text() == press) button->click();
        }
      }
    });
    const auto got = dialogs.askSaveBeforeQuit(QStringLiteral("Quit Wobbletone?"),
                                               QStringLiteral("The recipe is not saved.\r\nSave before quitting?"));
    QVERIFY(answer.answered());
    QCOMPARE(int(got), choice);
    // Sorting makes the check independent of the order the platform lays the buttons out in.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"&Cancel", "&Discard", "&Save..."}));
  }

  void messageBoxesShowTheirTextsAndAnswers() {
    wobble::QtUserDialogs dialogs;
    QString shownText;
    QString shownTitle;
    {
      const ModalAnswer yes([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        shownTitle = box->windowTitle();
        shownText = box->text();
        box->button(QMessageBox::Yes)->click();
      });
      QVERIFY(dialogs.askYesNo(QStringLiteral("File Exists!"), QStringLiteral("Do you wish to overwrite?")));
      QVERIFY(yes.answered());
      QCOMPARE(shownTitle, QStringLiteral("File Exists!"));
      QCOMPARE(shownText, QStringLiteral("Do you wish to overwrite?"));
    }
    {
      const ModalAnswer no([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        box->button(QMessageBox::No)->click();
      });
      QVERIFY(!dialogs.askYesNo(QStringLiteral("File Exists!"), QStringLiteral("Do you wish to overwrite?")));
      QVERIFY(no.answered());
    }
    // This answerer stays alive to the end of the function and answers only the showMessage box.
    const ModalAnswer ok([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      shownText = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    // showMessage returns nothing, so only the shown text and answered() show that the box
    // appeared and was closed with Ok.
    dialogs.showMessage(QStringLiteral("Warning!"), QStringLiteral("Unrecognized recipe style\r\n\"sinus\""));
    QVERIFY(ok.answered());
    // Lines joined with CR LF are shown as lines.
    QCOMPARE(shownText, QStringLiteral("Unrecognized recipe style\n\"sinus\""));
  }
};

// QTEST_MAIN builds the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(UserDialogsTest)
#include "user_dialogs_test.moc"
