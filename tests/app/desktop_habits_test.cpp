// The habits of a desktop editor, on the real window: quitting asks before unsaved work is
// lost, the title names the file last loaded or saved, the file dialogs start in the folder
// used last, Recipe > Recent keeps the recipes used (across a restart, in a settings file of
// the test's own), the help window closes with Esc and Ctrl+W, and every menu item has an
// access letter of its own.

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>

#include "app/window_session.h"

using wobble::AppSettings;
using wobble::HelpWindow;
using wobble::ImageButton;
using wobble::MainWindow;
using wobble::UserDialogs;
using wobble::test::click;
using wobble::test::widget;
using wobble::test::WindowSession;
using wobble::test::WindowTestBase;

namespace {

// The title shown while no file is named, and the tail of every title that names one.
const QString kProgram = QStringLiteral("Wobbletone 2.00");

// Builds the title for a named file, e.g. titleFor("alarm.wav") gives "alarm.wav — Wobbletone
// 2.00", with an em dash between spaces.
QString titleFor(const QString& fileName) { return fileName + QStringLiteral(" \u2014 ") + kProgram; }

// True only when the file opened for writing and every byte went in; WriteOnly truncates, so
// writing an existing name replaces its text, which the Recent tests rely on when they rewrite
// r9.apr before choosing it.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the parts unsaved make the question say.
const QString kCompositeUnsaved = QStringLiteral(
    "quit Quit Wobbletone?|The Composite sound is not saved.\r\n"
    "Save before quitting?");
// The tests compare whole recorded lines, so any change to the question's wording or its \r\n
// break fails every row that expects one of these.
const QString kRecipeUnsaved =
    QStringLiteral("quit Quit Wobbletone?|The recipe is not saved.\r\nSave before quitting?");
// One question names both parts; unsaved Composite and recipe together never make two questions.
const QString kBothUnsaved = QStringLiteral(
    "quit Quit Wobbletone?|The Composite sound and the recipe are not "
    "saved.\r\nSave before quitting?");

}  // namespace

// Each test gets a fresh window session from the base class and a temporary folder of its own,
// made in init.
class DesktopHabitsTest : public WindowTestBase {
  Q_OBJECT

  // A folder of each test's own, which is also the program's folder (with its Recipes
  // folder), so nothing is written beside the test program.
  std::unique_ptr<QTemporaryDir> folder_;

  // Returns a reference, so clear() here empties the dialogs' record itself; tests clear it after
  // setting up so only the dialogs of the step under test are counted.
  QStringList& shown() { return session_->dialogs.shown; }
  QString folder() const { return folder_->path(); }
  // Joins with a slash, e.g. file("tone.wav") gives "<folder>/tone.wav"; a name may carry a
  // subfolder, as "settings/wobbletone.conf" does.
  QString file(const QString& name) const { return folder() + QLatin1Char('/') + name; }

  // Clicks the editor's viewport first so it takes focus, then types the lines joined by Return
  // with none after the last, so {"BuildWaveform", "Add"} makes two lines.
  void typeRecipe(const QStringList& lines) {
    auto* editor = widget<QTextEdit>(w(), "recipeEditor");
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(editor, Qt::Key_Return);
      QTest::keyClicks(editor, lines[i]);
    }
  }
  // A failed QVERIFY here returns only from this helper; the failure is recorded but the calling
  // test runs on.
  void buildAndAdd() {
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "addButton"));
    QVERIFY(wb().compositeBuffer.dataSize() > 0);
  }
  // The path is queued before the command so the scripted file dialog answers with it; paths are
  // taken in the order queued, and with none queued the dialog counts as cancelled.
  void loadThroughMenu(const QString& path) {
    session_->dialogs.paths.push_back(path);
    w().runCommand(MainWindow::kLoadRecipe);
  }
  void saveRecipeThroughMenu(const QString& path) {
    session_->dialogs.paths.push_back(path);
    w().runCommand(MainWindow::kSaveRecipe);
  }
  void saveCompositeThroughMenu(const QString& path) {
    session_->dialogs.paths.push_back(path);
    w().runCommand(MainWindow::kSaveComposite);
  }

  // The ways the user makes work, each leaving what it names unsaved or not.
  enum class Work {
    Nothing,
    Composite,
    Recipe,
    Both,
    CompositeSaved,
    Demo,
    RecipeLoaded,
    LoadedThenEdited,
    LoadedThenErased,
    RecipeSavedAfterItsRun
  };
  // Leaves the window in the state each quitting row expects, using only the same menu commands,
  // buttons and keys a user would.
  void make(Work work) {
    switch (work) {
      case Work::Nothing: break;
      case Work::Composite: buildAndAdd(); break;
      case Work::Recipe: typeRecipe({"Add"}); break;
      case Work::Both:
        buildAndAdd();
        typeRecipe({"Add"});
        break;
      case Work::CompositeSaved:
        buildAndAdd();
        saveCompositeThroughMenu(file(QStringLiteral("tone.wav")));
        QVERIFY(QFileInfo::exists(file(QStringLiteral("tone.wav"))));
        break;
      // Runs the third demo; its row expects no question, so a demo's sound and recipe count as
      // nothing to lose.
      case Work::Demo: w().runCommand(MainWindow::kFirstDemo + 2); break;
      case Work::RecipeLoaded:
      case Work::LoadedThenEdited:
      case Work::LoadedThenErased:
        // Written with \r\n line ends; loading it should leave nothing unsaved until the editor's
        // text changes.
        QVERIFY(writeFile(file(QStringLiteral("bells.apr")), "Frequency 660\r\nBuildWaveform\r\nAdd"));
        loadThroughMenu(file(QStringLiteral("bells.apr")));
        // Any typed character makes the recipe differ from the file, so the question about the
        // recipe returns.
        if (work == Work::LoadedThenEdited) typeRecipe({"x"});
        if (work == Work::LoadedThenErased) {
          // All of it selected and deleted, as the user clears the editor.
          auto* editor = widget<QTextEdit>(w(), "recipeEditor");
          // Select-all then Delete, and the QCOMPARE confirms the editor is empty before the quit
          // is tried.
          QTest::mouseClick(editor->viewport(), Qt::LeftButton);
          QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClick(editor, Qt::Key_Delete);
          QCOMPARE(recipe(), QString());
        }
        break;
      case Work::RecipeSavedAfterItsRun:
        // Typed, run, then saved: the saved recipe makes this Composite again (its marker
        // lines are skipped by a run).
        typeRecipe({"BuildWaveform", "Add"});
        // The recipe is run before it is saved; the row expects no question, so saving the recipe
        // after its run also counts for the Composite it made.
        click(widget<ImageButton>(w(), "buildRecipeButton"));
        saveRecipeThroughMenu(file(QStringLiteral("made.apr")));
        QVERIFY(QFileInfo::exists(file(QStringLiteral("made.apr"))));
        break;
    }
  }

 private slots:
  // The base init runs first; the new QTemporaryDir replaces the last test's, deleting that folder
  // and its files, and the Recipes folder is made because save dialogs fall back to it.
  void init() {
    WindowTestBase::init();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("Recipes")));
    w().programFolder = folder();
  }

  // ---- quitting ----

  void quitAsksOnlyAboutUnsavedWork_data() {
    // Work is carried as an int and cast back in the test; an empty question means quitting must
    // show no dialog at all.
    QTest::addColumn<int>("work");
    QTest::addColumn<QString>("question");
    QTest::newRow("nothing done") << int(Work::Nothing) << QString();
    QTest::newRow("a Composite built") << int(Work::Composite) << kCompositeUnsaved;
    QTest::newRow("a recipe typed") << int(Work::Recipe) << kRecipeUnsaved;
    QTest::newRow("both") << int(Work::Both) << kBothUnsaved;
    QTest::newRow("the Composite saved") << int(Work::CompositeSaved) << QString();
    QTest::newRow("a demo run") << int(Work::Demo) << QString();
    QTest::newRow("a recipe loaded and run by nobody") << int(Work::RecipeLoaded) << QString();
    QTest::newRow("a loaded recipe edited") << int(Work::LoadedThenEdited) << kRecipeUnsaved;
    // An empty editor holds nothing to lose, though it differs from the file loaded.
    QTest::newRow("a loaded recipe erased") << int(Work::LoadedThenErased) << QString();
    QTest::newRow("a recipe saved after its run") << int(Work::RecipeSavedAfterItsRun) << QString();
  }
  void quitAsksOnlyAboutUnsavedWork() {
    QFETCH(int, work);
    QFETCH(QString, question);
    make(static_cast<Work>(work));
    // Cleared after make, whose own loads and saves record dialogs too, so only what quitting
    // shows is compared.
    shown().clear();
    // Ctrl+Q, as the user quits; Cancel (the scripted answer) keeps the window.
    QTest::keyClick(&w(), Qt::Key_Q, Qt::ControlModifier);
    // Nothing to ask: no dialog, and the exit runs exactly once.
    if (question.isEmpty()) {
      QCOMPARE(shown(), QStringList());
      QCOMPARE(session_->exitCalls, 1);
      return;
    }
    // Exactly one question and no exit: the window stays up.
    QCOMPARE(shown(), QStringList{question});
    QCOMPARE(session_->exitCalls, 0);
    QVERIFY(w().isVisible());
  }

  // QWidget::close returns false when the close is refused, which is what a Cancel answer must
  // cause.
  void closeBoxAsksTooAndCancelKeepsTheWindow() {
    buildAndAdd();
    session_->dialogs.quitAnswers.push_back(UserDialogs::QuitChoice::Cancel);
    QVERIFY(!w().close());
    QCOMPARE(shown(), QStringList{kCompositeUnsaved});
    QCOMPARE(session_->exitCalls, 0);
    QVERIFY(w().isVisible());
    // Still a working window: the next step is taken.
    click(widget<ImageButton>(w(), "appendButton"));
    QVERIFY(w().unsavedWork().composite);
  }

  // Discard quits at once: close succeeds, exit runs once, and neither the folder nor its Recipes
  // folder gains a file.
  void discardQuitsWithoutSaving() {
    buildAndAdd();
    typeRecipe({"Add"});
    session_->dialogs.quitAnswers.push_back(UserDialogs::QuitChoice::Discard);
    QVERIFY(w().close());
    QCOMPARE(shown(), QStringList{kBothUnsaved});
    QCOMPARE(session_->exitCalls, 1);
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(file(QStringLiteral("Recipes"))).entryList(QDir::Files), QStringList());
  }

  // Two paths are queued in the order the save dialogs come: recipe first, then Composite, so
  // three dialogs are recorded in all, the question and two saves.
  void saveSavesEachUnsavedPartThenQuits() {
    buildAndAdd();
    typeRecipe({"Add"});
    session_->dialogs.quitAnswers.push_back(UserDialogs::QuitChoice::Save);
    session_->dialogs.paths.push_back(file(QStringLiteral("mine.apr")));
    session_->dialogs.paths.push_back(file(QStringLiteral("mine.wav")));
    w().runCommand(MainWindow::kExit);
    QCOMPARE(shown().size(), 3);
    QCOMPARE(shown()[0], kBothUnsaved);
    QVERIFY2(shown()[1].startsWith(QStringLiteral("save Select file to save: recipe|")), qPrintable(shown()[1]));
    QVERIFY2(shown()[2].startsWith(QStringLiteral("save Select file to save: Composite sound|")),
             qPrintable(shown()[2]));
    QVERIFY(QFileInfo::exists(file(QStringLiteral("mine.apr"))));
    QVERIFY(QFileInfo::exists(file(QStringLiteral("mine.wav"))));
    QCOMPARE(session_->exitCalls, 1);
  }

  // Two dialogs, the question and the save whose cancel leaves the Composite unsaved and stops the
  // quit.
  void saveWithADialogCancelledKeepsTheWindow() {
    buildAndAdd();
    session_->dialogs.quitAnswers.push_back(UserDialogs::QuitChoice::Save);
    w().runCommand(MainWindow::kExit);  // no path queued: the save dialog is cancelled
    QCOMPARE(shown().size(), 2);
    QCOMPARE(session_->exitCalls, 0);
    QVERIFY(w().unsavedWork().composite);
  }

  // The unsaved mark follows the sound itself: undoing the append back to the saved sound clears
  // it.
  void undoBackToTheSavedSoundAsksNothing() {
    buildAndAdd();
    saveCompositeThroughMenu(file(QStringLiteral("tone.wav")));
    click(widget<ImageButton>(w(), "appendButton"));
    QVERIFY(w().unsavedWork().composite);
    w().undo();
    QVERIFY(!w().unsavedWork().any());
  }

  // ---- the title ----

  void titleNamesTheFileLastLoadedOrSaved() {
    // A fresh window names no file.
    QCOMPARE(w().windowTitle(), kProgram);
    QVERIFY(writeFile(file(QStringLiteral("rising-alarm.apr")), "Add"));
    loadThroughMenu(file(QStringLiteral("rising-alarm.apr")));
    QCOMPARE(w().windowTitle(), titleFor(QStringLiteral("rising-alarm.apr")));

    buildAndAdd();
    saveCompositeThroughMenu(file(QStringLiteral("alarm.wav")));
    QCOMPARE(w().windowTitle(), titleFor(QStringLiteral("alarm.wav")));

    saveRecipeThroughMenu(file(QStringLiteral("copy.apr")));
    QCOMPARE(w().windowTitle(), titleFor(QStringLiteral("copy.apr")));

    // A cancelled dialog changes nothing; a demo's recipe is no file.
    w().runCommand(MainWindow::kSaveSingle);
    // kSaveSingle with no queued path is a cancelled dialog, so the title still names copy.apr.
    QCOMPARE(w().windowTitle(), titleFor(QStringLiteral("copy.apr")));
    // Running a demo drops the file name from the title.
    w().runCommand(MainWindow::kFirstDemo);
    QCOMPARE(w().windowTitle(), kProgram);

    // Opened as from the command line or a drop, by a relative name.
    QVERIFY(QDir::setCurrent(folder()));
    // The relative name is resolved against the current folder set just above; shownFile holds the
    // full path.
    w().openRecipeFile(QStringLiteral("rising-alarm.apr"));
    QCOMPARE(w().windowTitle(), titleFor(QStringLiteral("rising-alarm.apr")));
    QCOMPARE(w().shownFile(), file(QStringLiteral("rising-alarm.apr")));
  }

  // ---- the folders the dialogs start in ----

  void dialogsStartInTheFolderUsedLast() {
    // Separate folders for sounds and recipes, to show each kind of dialog keeps its own last
    // folder.
    QVERIFY(QDir(folder()).mkpath(QStringLiteral("sounds")));
    QVERIFY(QDir(folder()).mkpath(QStringLiteral("recipes")));
    const QString sounds = file(QStringLiteral("sounds"));
    const QString recipes = file(QStringLiteral("recipes"));

    buildAndAdd();
    // Saving the Composite into sounds makes the Single sound dialog start there too, suggesting
    // single.wav.
    saveCompositeThroughMenu(sounds + QStringLiteral("/one.wav"));
    shown().clear();
    w().runCommand(MainWindow::kSaveSingle);
    QCOMPARE(shown().size(), 1);
    QVERIFY2(shown()[0].startsWith(QStringLiteral("save Select file to save: Single sound|") + sounds +
                                   QStringLiteral("/single.wav|")),
             qPrintable(shown()[0]));

    QVERIFY(writeFile(recipes + QStringLiteral("/a.apr"), "Add"));
    // After loading from recipes, both the open and the save dialogs for recipes start in that
    // folder.
    loadThroughMenu(recipes + QStringLiteral("/a.apr"));
    shown().clear();
    w().runCommand(MainWindow::kLoadRecipe);
    QCOMPARE(shown().size(), 1);
    QVERIFY2(shown()[0].startsWith(QStringLiteral("open Select recipe file to load|") + recipes + QLatin1Char('|')),
             qPrintable(shown()[0]));
    shown().clear();
    w().runCommand(MainWindow::kSaveRecipe);
    QCOMPARE(shown().size(), 1);
    QVERIFY2(shown()[0].startsWith(QStringLiteral("save Select file to save: recipe|") + recipes +
                                   QStringLiteral("/recipe.apr|")),
             qPrintable(shown()[0]));
    // The sound dialogs kept their own folder.
    QCOMPARE(w().settings().lastFolder(AppSettings::Folder::Sounds), sounds);

    // A folder gone since: the save starts in the Recipes folder again.
    QVERIFY(QDir(recipes).removeRecursively());
    shown().clear();
    // With the last recipe folder deleted, the save falls back to <folder>/Recipes, the folder
    // init made under programFolder.
    w().runCommand(MainWindow::kSaveRecipe);
    QCOMPARE(shown().size(), 1);
    QVERIFY2(shown()[0].startsWith(QStringLiteral("save Select file to save: recipe|") + folder() +
                                   QStringLiteral("/Recipes/recipe.apr|")),
             qPrintable(shown()[0]));
  }

  // ---- Recipe > Recent ----

  void recentRecipesNewestFirstAtMostEight() {
    // Nine loads against a list of eight: after them it holds r9 down to r2, and r1 has fallen
    // off.
    for (int i = 1; i <= 9; ++i) {
      const QString path = file(QStringLiteral("r%1.apr").arg(i));
      QVERIFY(writeFile(path, "Add"));
      loadThroughMenu(path);
    }
    // Loading r4 again moves it to the front, giving r4, r9, r8, r7, r6, r5, r3, r2, with no
    // second r4.
    loadThroughMenu(file(QStringLiteral("r4.apr")));  // again: moves to the top, not in twice
    QStringList items;
    for (QAction* a : w().recentMenu()->actions()) items << a->text();
    // Items show "&n" plus the bare file name, then a separator (empty text) and Clear list.
    QCOMPARE(items, (QStringList{"&1 r4.apr", "&2 r9.apr", "&3 r8.apr", "&4 r7.apr", "&5 r6.apr", "&6 r5.apr",
                                 "&7 r3.apr", "&8 r2.apr", "", "&Clear list"}));
    // The item's tooltip keeps the full path that its text leaves out.
    QCOMPARE(w().recentMenu()->actions().at(1)->toolTip(), file(QStringLiteral("r9.apr")));

    // Choosing one loads it.
    QVERIFY(writeFile(file(QStringLiteral("r9.apr")), "Frequency 330"));
    // r9's text was rewritten just before, so the recipe shown proves choosing the item reads the
    // file anew.
    w().recentMenu()->actions().at(1)->trigger();
    QCOMPARE(recipe(), QStringLiteral("Frequency 330"));
    QCOMPARE(w().windowTitle(), titleFor(QStringLiteral("r9.apr")));
  }

  void aRecentFileGoneIsReportedAndForgotten() {
    const QString path = file(QStringLiteral("gone.apr"));
    QVERIFY(writeFile(path, "Add"));
    loadThroughMenu(path);
    QVERIFY(QFile::remove(path));
    // Typed after the load so a failed reload has text of its own that must survive.
    typeRecipe({"kept"});
    const QString before = recipe();
    shown().clear();
    w().recentMenu()->actions().at(0)->trigger();
    QCOMPARE(shown().size(), 1);
    // One alert; the editor keeps its text, the path leaves the settings, and the menu shrinks to
    // its disabled Clear list with no separator.
    QVERIFY2(shown()[0].startsWith(QStringLiteral("message Alert!|Could not read ")), qPrintable(shown()[0]));
    QCOMPARE(recipe(), before);
    QCOMPARE(w().settings().recentRecipes(), QStringList());
    QCOMPARE(w().recentMenu()->actions().size(), 1);  // only Clear list, disabled
    QVERIFY(!w().recentMenu()->actions().at(0)->isEnabled());
  }

  void aRecentNameShowsItsAmpersand() {
    // The "&" of a file name is shown as one, not taken for the item's access letter.
    const QString path = file(QStringLiteral("salt & pepper.apr"));
    QVERIFY(writeFile(path, "Frequency 440"));
    loadThroughMenu(path);
    QAction* item = w().recentMenu()->actions().at(0);
    // The "&" in the name is doubled in the item text so it shows as itself.
    QCOMPARE(item->text(), QStringLiteral("&1 salt && pepper.apr"));
    // The only access letter left is the 1 of "&1", i.e. Alt+1.
    QCOMPARE(QKeySequence::mnemonic(item->text()), QKeySequence(Qt::ALT | Qt::Key_1));
    QVERIFY(writeFile(path, "Frequency 550"));
    item->trigger();
    QCOMPARE(recipe(), QStringLiteral("Frequency 550"));
  }

  void recentListAndFoldersSurviveARestart() {
    const QString ini = file(QStringLiteral("settings/wobbletone.conf"));
    const QString recipePath = file(QStringLiteral("kept.apr"));
    // A name with a line break and a "%" is kept whole too.
    const QString oddPath = file(QStringLiteral("50% odd\nname.apr"));
    QVERIFY(writeFile(recipePath, "Add"));
    QVERIFY(writeFile(oddPath, "Add"));
    {
      // Scoped so the first settings and session are destroyed before the file is read again
      // below.
      AppSettings settings(ini);
      WindowSession first(&settings);
      first.dialogs.paths.push_back(oddPath);
      first.window.runCommand(MainWindow::kLoadRecipe);
      first.dialogs.paths.push_back(recipePath);
      first.window.runCommand(MainWindow::kLoadRecipe);
      QCOMPARE(settings.recentRecipes(), (QStringList{recipePath, oddPath}));
    }
    // A fresh reader of the same file sees the list newest first, the odd name unchanged.
    QCOMPARE(AppSettings(ini).recentRecipes(), (QStringList{recipePath, oddPath}));
    QVERIFY(QFileInfo::exists(ini));
    // A new start reads the file again.
    AppSettings settings(ini);
    WindowSession second(&settings);
    // The second session builds its Recent menu from the file.
    QCOMPARE(second.window.recentMenu()->actions().at(0)->text(), QStringLiteral("&1 kept.apr"));
    // The open dialog starts in the folder used last by the first session, which also survived the
    // restart.
    second.window.runCommand(MainWindow::kLoadRecipe);
    QCOMPARE(second.dialogs.shown.size(), 1);
    QVERIFY2(second.dialogs.shown[0].startsWith(QStringLiteral("open Select recipe file to load|") + folder() +
                                                QLatin1Char('|')),
             qPrintable(second.dialogs.shown[0]));
    // Clear list empties the file's list too.
    second.window.recentMenu()->actions().last()->trigger();
    // Clear list writes the empty list back to the file, as a fresh reader shows.
    QCOMPARE(AppSettings(ini).recentRecipes(), QStringList());
  }

  // ---- the help window ----

  void helpWindowClosesWithEscAndCtrlW_data() {
    // Keys and modifiers are stored as ints and cast back at the keyClick.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
  }
  void helpWindowClosesWithEscAndCtrlW() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QTest::keyClick(&w(), Qt::Key_F1);
    // The QPointer turns null once the help window is deleted, which the QTRY_VERIFY below waits
    // for.
    QPointer<HelpWindow> help = w().helpWindow();
    QVERIFY(help != nullptr);
    // Waits until the help window is active so the keys reach it rather than the main window.
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help->helpView(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(help == nullptr);  // closed and deleted
    // The keys close only the help window; the program does not exit.
    QCOMPARE(session_->exitCalls, 0);
    QVERIFY(w().isVisible());
  }

  void helpWindowIsANamedWindowWithADocument() {
    w().runCommand(MainWindow::kHelp);
    HelpWindow* help = w().helpWindow();
    QVERIFY(help != nullptr);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(help);
    QVERIFY(window != nullptr);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Wobbletone Help"));
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(help->helpView());
    QVERIFY(page != nullptr);
    QCOMPARE(page->role(), QAccessible::Document);
    QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Wobbletone Help"));
    QVERIFY(page->state().readOnly);
    // The page's words are read through the text interface.
    help->helpView()->setPlainText(QStringLiteral("Build Waveform makes one tone."));
    QAccessibleTextInterface* text = page->textInterface();
    QVERIFY(text != nullptr);
    // "Build Waveform makes one tone." is 30 characters, and characters 0 to 14 are its first two
    // words.
    QCOMPARE(text->characterCount(), 30);
    QCOMPARE(text->text(0, 14), QStringLiteral("Build Waveform"));
    // Not closed through the interface, so it is deleted here.
    delete help;
  }

  void helpItemShowsF1InTheKeyColumn() {
    QAction* item = w().commandAction(MainWindow::kHelp);
    QCOMPARE(item->text(), QStringLiteral("&Help..."));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F1));
    QAccessibleInterface* menuItem = QAccessible::queryAccessibleInterface(item);
    // The accessible name is checked only when an interface exists; F1 belongs in the shortcut
    // column, not in the name.
    if (menuItem != nullptr) QVERIFY(!menuItem->text(QAccessible::Name).contains(QStringLiteral("F1")));
    QTest::keyClick(&w(), Qt::Key_F1);
    QVERIFY(w().helpWindow() != nullptr);
    delete w().helpWindow();
  }

  // ---- access letters ----

  void everyMenuItemHasAnAccessLetterOfItsOwn() {
    // With an Undo step named, recent files listed and a format submenu in the walk.
    buildAndAdd();
    QVERIFY(writeFile(file(QStringLiteral("a.apr")), "Add"));
    loadThroughMenu(file(QStringLiteral("a.apr")));
    QStringList problems;
    // A std::function so the lambda can call itself for submenus.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
      QSet<QChar> letters;
      for (QAction* item : menu->actions()) {
        if (item->isSeparator()) continue;
        const QString text = item->text();
        // Escaped "&&" pairs are removed before counting, e.g. "&1 salt && pepper.apr" keeps one
        // mark, the letter 1.
        QString plain = text;
        plain.replace(QStringLiteral("&&"), QString());
        const int marks = static_cast<int>(plain.count(QLatin1Char('&')));
        const int at = static_cast<int>(plain.indexOf(QLatin1Char('&')));
        // No mark, several marks, or a mark as the last character all fail.
        if (marks != 1 || at + 1 >= plain.size()) {
          problems << path + QStringLiteral(" > ") + text + QStringLiteral(": no single access letter");
        } else {
          // Lowercased so "&A" and "&a" clash; letters are collected per menu, so one letter may
          // recur in different menus.
          const QChar letter = plain.at(at + 1).toLower();
          if (letters.contains(letter)) problems << path + QStringLiteral(": ") + letter + QStringLiteral(" twice");
          letters.insert(letter);
        }
        // Submenus are walked too, each path extended by the item's raw text.
        if (item->menu() != nullptr) walk(item->menu(), path + QStringLiteral(" > ") + text);
      }
    };
    // Each menu-bar title starts a walk of its own menu.
    for (QAction* title : w().menuBar()->actions()) walk(title->menu(), title->text());
    QCOMPARE(problems, QStringList());
  }
};

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(DesktopHabitsTest)
#include "desktop_habits_test.moc"
