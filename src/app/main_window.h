#pragma once
// The main window: it composes the panels, the menus, the keys and the status bar, and holds
// the document's life (load, save, the title, quit). It shows the Workbench and runs the
// user's input as its actions; what an action does to the window comes back through the
// WorkbenchObserver interface. Its parts live in files of their own: the menu bar in
// main_menus.cpp, the Effects menu in effects_menu.cpp, Surprise me and Mutate in
// discover_menu.cpp, Options > Play on change and what plays after an action in
// play_on_change.cpp, the keys in window_keys.cpp, the observer in window_observer.cpp,
// File > Save a set... in set_saving.cpp, and Recipe > Recent is a RecentMenu.

#include <QAction>
#include <QBasicTimer>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/app_settings.h"
#include "app/buffer_pane.h"
#include "app/dtmf_panel.h"
#include "app/format_menu.h"
#include "app/generator_panel.h"
#include "app/music_panel.h"
#include "app/operations_panel.h"
#include "app/recent_menu.h"
#include "app/recipe_panel.h"
#include "app/set_dialog.h"
#include "app/setting_faces.h"
#include "app/shape_panel.h"
#include "app/undo_controller.h"
#include "app/unsaved_work.h"
#include "app/user_dialogs.h"
#include "audio/sound_slots.h"
#include "recipe/demos.h"
#include "recipe/surprise.h"
#include "sets/make_set.h"
#include "ui/help_window.h"
#include "workbench/effect_settings.h"
#include "workbench/undo_history.h"
#include "workbench/workbench.h"

namespace wobble {

class FileWaitBox;
class RecipeRunBox;

class MainWindow : public QMainWindow, public WorkbenchObserver {
  Q_OBJECT

 public:
  // Builds the window and runs the start-up sequence. `sound`, `dialogs` and `settings`
  // must outlive the window. Without `settings` the recent files and last folders are
  // kept for this window only.
  MainWindow(SoundSlots& sound, UserDialogs& dialogs, AppSettings* settings = nullptr);
  ~MainWindow() override;

  Workbench& workbench() { return wb_; }
  UndoHistory& undoHistory() { return undo_->history(); }
  // Edit > Undo and Redo: what the menu items and their keys do.
  void undo() { undo_->undo(); }
  void redo() { undo_->redo(); }
  // Loads a recipe file as Recipe > load recipe does after its dialog: from the command
  // line or dropped on the window. One undoable step. The name as the system gives it
  // (any bytes), or as text.
  void openRecipeFile(const std::string& systemPath);
  void openRecipeFile(const QString& path);
  // Runs `action` as one undoable step named `stepName` (nested calls are part of the
  // outer one); an empty name makes it a setting change named after the generator. Steps of
  // one non-empty `run` in a row are one step.
  void undoableStep(const std::string& stepName, const std::function<void()>& action, const std::string& run = {});

  // The ids of the commands, by which tests and tools reach them: the format items are
  // 0 to kLastFormatCommand (format_menu.h), then these.
  enum Command {
    kSaveSingle = 9,
    kSaveComposite = 10,
    kExit = 11,
    kLoadRecipe = 12,
    kSaveRecipe = 13,
    kHelp = 14,
    kFirstDemo = 16,
    kLastDemo = kFirstDemo + kDemoCount - 1,
    kAbout = 28,
    kHelpKey = 29,
    kEnterKey = 30,
    kUndo = 31,
    kRedo = 32,
    kShape = 33,
    kFirstEffect = 34,  // the Effects menu's items in the order of kEffectKeywords
    kLastEffect = kFirstEffect + kEffectCount - 1,
    kFirstSurprise = kLastEffect + 1,  // Recipe > Surprise me's kinds in the order of kSurpriseKinds
    kLastSurprise = kFirstSurprise + kSurpriseKindCount - 1,
    kSurpriseAgain = kLastSurprise + 1,
    kMutate = kSurpriseAgain + 1,
    kPlayOnChange = kMutate + 1,
    kSaveSet = kPlayOnChange + 1,
  };
  // Surprise me: a new recipe of `kind` in the editor, built as Build Recipe builds it and
  // played (with Play on change off too); one undoable step. Its seed comes from
  // `surpriseSeed`.
  void surprise(SurpriseKind kind);
  // Mutate: the recipe's numbers moved a little, on the lines the selection touches when
  // there is one, then built and played (with Play on change off too); one undoable step.
  // Its seed comes from `surpriseSeed` too.
  void mutateRecipeInEditor();
  // Where Surprise me and Mutate take their seeds: a new one each time. Tests replace it.
  std::function<std::uint64_t()> surpriseSeed;
  // An Effects menu item once its dialog gave the numbers: one undoable step named after
  // the effect, captured with Capture on; the numbers are what its dialog shows next.
  void applyEffectToComposite(const EffectSettings& settings);
  // The numbers an effect's dialog shows when it opens: its initial ones until an effect
  // was applied, then the last applied, for the rest of the session.
  const EffectSettings& lastEffectSettings(Effect effect) const {
    return lastEffectSettings_[static_cast<std::size_t>(effect)];
  }

  // File > Save a set...: how the files are made, makeSet itself; a test may wrap it to hold
  // the work at a point of its choosing.
  std::function<SetResult(const std::vector<SetItem>&, const SetOptions&, const std::atomic<bool>&,
                          const SetCallbacks&)>
      setMaker;

  // Does what the command's menu item or key does.
  void runCommand(int id);
  // The command's action: a menu item, or for the keys one that no menu shows.
  QAction* commandAction(int id) const;

  // Ends the program: what the platform holds is released and the process ends with
  // exit code 0. Tests replace the last step.
  void shutdown();
  // Asked by Exit and by a close request before the program ends: with unsaved work, a
  // question naming it (Save... / Discard / Cancel). True when the program may end; Save...
  // runs the save commands and ends only once all of it is saved.
  bool mayQuit();
  UnsavedParts unsavedWork() const { return unsaved_.unsaved(wb_); }

  // The file last loaded or saved, as the title shows it; empty before any.
  QString shownFile() const { return shownFile_; }
  AppSettings& settings() { return *settings_; }
  // Recipe > Recent: the recent recipe files, newest first, then Clear list.
  QMenu* recentMenu() const { return recent_->menu(); }
  std::function<void()> exitProcess;

  // The one check for resources the program cannot run without: a result of 0 shows
  // "<name> failed To initialize." in an "Error!" box and shuts down.
  int checkInit(int result, const QString& name);

  bool enterShortcutActive() const { return enterShortcutActive_; }
  HelpWindow* helpWindow() const { return helpWindow_; }
  // The Shape window: made with the main window, shown by Options > Shape...
  QWidget* shapeWindow() const { return shape_->window; }
  // The folder of the program file: the help page and the Recipes folder live there.
  QString programFolder;
  QLabel* statusField(int index) const { return statusFields_[static_cast<std::size_t>(index)]; }
  // Without a sound output the window still builds, saves and runs recipes; Play and Loop
  // are disabled and this status field says why. Hidden while sound works.
  bool soundOff() const { return soundOff_; }
  QLabel* soundStatusField() const { return soundStatusField_; }
  // The settings that no control shows; empty in a whole window.
  std::vector<std::string_view> settingsWithoutFace() const { return faces_.settingsWithoutFace(); }
  // The controls are reached by their object names, e.g.
  // findChild<ImageButton*>("singlePlayButton"); the note buttons are "noteButton0" to
  // "noteButton11".

  // WorkbenchObserver: what the actions do to the window.
  void freeSoundSlot(BufferId id) override;
  void stopSoundSlot(BufferId id) override;
  void startBlink(BlinkButton button) override;
  void stopBlink(BlinkButton button) override;
  void setPlayButtonLook(BufferId id, bool hasData) override;
  void resetScrollPosition(BufferId id) override;
  void updateViewStart(BufferId id) override;
  void drawBufferView(BufferId id) override;
  void drawEmptyView(BufferId id) override;
  void outputFormatRestored() override;
  void updateSpanLabels() override;
  void panelChanged() override;
  void recipeTextAppended(const std::string& inserted) override;
  void recipeTextReplaced() override;
  void discardPendingEvents() override;
  void recipeRunStarted() override;
  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  // The client area's resizes: the controls follow the window's size.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startUp();
  void createFonts();
  void createKeys();
  void createMenus();
  void createStatusBar();
  void createControls();
  void setTabChain();
  // Notes where each control below the buffer panes stands at the window's smallest size.
  void noteLowerControls();
  // Places the controls for the client area's size: the two views and the recipe editor
  // take the room beyond the smallest size, the other controls keep theirs.
  void fitControls();
  QAction* addCommand(QMenu* menu, int id, const QString& text, std::function<void()> handler);

  // Runs one control event: the Enter shortcut follows the focus first, then the action,
  // then the window shows what the action changed. Events of one non-empty `run` in a row
  // are one undo step.
  void controlEvent(const std::function<void()>& action, const std::string& stepName = "", const std::string& run = {});
  void showFormatStatus();
  void maintainEnterShortcut();
  void enterAction();
  void playBuffer(BufferId id);
  // Opens the sound output for `sampleRate`; a failure turns sound off instead of ending
  // the program, and a later success turns it back on.
  void openSoundOutput(int sampleRate);
  void showSoundState();
  void changeOutputFormat(int id);
  void showAbout();
  void openHelpWindow();
  void createEffectsMenu();
  // What the commands that touch files do besides their work: the title names the file,
  // the dialogs start in its folder next time, a recipe goes to Recipe > Recent.
  void soundFileSaved(const QString& path);
  void recipeFileUsed(const QString& path);
  void showFileInTitle(const QString& path);
  void openRecentRecipe(const QString& path);
  // The File and Recipe commands; true when a file was written.
  bool saveComposite();
  bool saveRecipe();
  // File > Save a set... (set_saving.cpp): its dialog, then the variations made off the
  // window's thread while a progress box with Cancel shows how far they are.
  void saveSet();
  void createDiscoverItems(QMenu* recipe);
  // Puts `text` into the editor as the recipe, with its lines first..last selected when
  // first > 0, and builds it as Build Recipe does; the Composite plays once the step ends.
  void buildAndPlay(const std::string& text, int firstSelected = 0, int lastSelected = 0);
  void createPlayOnChangeItem(QMenu* options);
  // After a user action, Undo or Redo: plays what it changed while Options > Play on
  // change is on, and the Composite after Surprise me and Mutate.
  void playChangedBuffer(const BufferChanges& changed);
  void openEffect(Effect effect);
  BufferPane& pane(BufferId id) { return *panes_[static_cast<std::size_t>(id)]; }
  ImageButton* blinkTarget(BlinkButton button) const;

  Workbench wb_;
  SoundSlots& sound_;
  UserDialogs& dialogs_;
  QFont controlFont_;
  QFont buttonFont_;
  QFont viewFont_;
  QWidget* client_ = nullptr;
  std::array<QLabel*, 3> statusFields_{};
  QLabel* soundStatusField_ = nullptr;
  bool soundOff_ = false;
  std::array<QString, 2> playTips_;
  std::array<QString, 2> loopTips_;
  std::map<int, QAction*> commands_;
  std::array<std::unique_ptr<QAction>, 2> keyCommands_;  // F1 and Enter: in no menu
  std::unique_ptr<UndoController> undo_;
  std::unique_ptr<QShortcut> enterShortcut_;
  std::unique_ptr<QShortcut> enterKeypadShortcut_;
  bool enterShortcutActive_ = false;
  QPointer<HelpWindow> helpWindow_;
  AppSettings sessionSettings_;
  AppSettings* settings_;
  UnsavedWork unsaved_;
  QString shownFile_;
  // The recipe file the editor's recipe was last loaded from or saved to; empty once
  // Surprise me or a demo put another recipe there. A set's files are named after it.
  QString recipeFile_;
  // What the Save a set dialog shows next: the choices it last gave, for the session.
  SetChoices lastSetChoices_;
  std::unique_ptr<RecentMenu> recent_;
  std::unique_ptr<FileWaitBox> fileWait_;
  std::unique_ptr<RecipeRunBox> recipeRun_;
  QBasicTimer blinkTimer_;
  int blinkPhase_ = 0;
  bool shuttingDown_ = false;
  bool centred_ = false;
  std::array<EffectSettings, kEffectCount> lastEffectSettings_{};
  // The kind Surprise me again (Ctrl+R) makes: the last one asked for, Any at first.
  SurpriseKind lastSurpriseKind_ = SurpriseKind::Any;
  QAction* surpriseAgain_ = nullptr;
  // Set by Surprise me and Mutate during their step: the Composite plays after it.
  bool playCompositeAfterStep_ = false;

  // A control below the panes, where it stands at the smallest size, and how it follows
  // the extra room: moved right with the editor's right edge, moved down with its bottom.
  struct LowerFit {
    QWidget* control;
    QRect smallest;
    bool right;
    bool down;
  };
  std::vector<LowerFit> lowerFits_;
  QSize fittedExtra_{0, 0};
  int smallestClientHeight_ = 0;

  SettingFaces faces_;
  std::array<std::unique_ptr<BufferPane>, 2> panes_;
  std::unique_ptr<GeneratorPanel> generator_;
  ImageButton* captureButton_ = nullptr;
  std::unique_ptr<MusicPanel> music_;
  std::unique_ptr<DtmfPanel> dtmf_;
  std::unique_ptr<RecipePanel> recipe_;
  std::unique_ptr<OperationsPanel> operations_;
  std::unique_ptr<ShapePanel> shape_;
};

}  // namespace wobble
