#pragma once
// The main window: every control of the panel, the views, the menus, the shortcuts and
// the status bar. It shows the Workbench and forwards the user's input to its actions;
// what an action does to the window comes back through the WorkbenchObserver interface.

#include <QAction>
#include <QBasicTimer>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTextEdit>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/buffer_pane.h"
#include "app/user_dialogs.h"
#include "audio/sound_slots.h"
#include "synth/combine_buffers.h"
#include "ui/canvas_slider.h"
#include "ui/dtmf_spin_box.h"
#include "ui/help_window.h"
#include "ui/image_button.h"
#include "ui/waveform_view.h"
#include "workbench/undo_history.h"
#include "workbench/workbench.h"

namespace wobble {

class MainWindow : public QMainWindow, public WorkbenchObserver {
  Q_OBJECT

 public:
  // Builds the window and runs the start-up sequence. `sound` and `dialogs` must outlive
  // the window.
  MainWindow(SoundSlots& sound, UserDialogs& dialogs);
  ~MainWindow() override;

  Workbench& workbench() { return wb_; }
  UndoHistory& undoHistory() { return history_; }
  // Edit > Undo and Redo: what the menu items and their keys do.
  void undo();
  void redo();
  // Loads a recipe file as Recipe > load recipe does after its dialog: from the command
  // line or dropped on the window. One undoable step. The name as the system gives it
  // (any bytes), or as text.
  void openRecipeFile(const std::string& systemPath);
  void openRecipeFile(const QString& path);
  // Runs `action` as one undoable step named `stepName` (nested calls are part of the
  // outer one); an empty name makes it a setting change named after the generator.
  void undoableStep(const std::string& stepName, const std::function<void()>& action);

  // Command ids of the menus and shortcuts.
  enum Command {
    kSaveSingle = 9,
    kSaveComposite = 10,
    kExit = 11,
    kLoadRecipe = 12,
    kSaveRecipe = 13,
    kHelp = 14,
    kFirstDemo = 16,
    kLastDemo = 27,
    kAbout = 28,
    kHelpKey = 29,
    kEnterKey = 30,
    kUndo = 31,
    kRedo = 32,
  };
  void runCommand(int id);

  // Ends the program: what the platform holds is released and the process ends with
  // exit code 0. Tests replace the last step.
  void shutdown();
  std::function<void()> exitProcess;

  // The one check for resources the program cannot run without: a result of 0 shows
  // "<name> failed To initialize." in an "Error!" box and shuts down.
  int checkInit(int result, const QString& name);

  bool enterShortcutActive() const { return enterShortcutActive_; }
  HelpWindow* helpWindow() const { return helpWindow_; }
  // The folder of the program file: the help page and the Recipes folder live there.
  QString programFolder;
  QAction* commandAction(int id) const;
  QLabel* statusField(int index) const { return statusFields_[static_cast<std::size_t>(index)]; }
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
  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startUp();
  void createMenus();
  void addMenuKeys();
  void createStatusBar();
  void createControls();
  void createGenerator();
  void createRightSide();
  void setTabChain();
  ImageButton* button(QWidget* parent, int x, int y, int width, int height, const char* off, const char* on = "") const;
  // Runs `action` as a control event on each click of `button`; a step it makes is
  // named `stepName`, or after the generator that ran when that is empty.
  void onClick(ImageButton* button, std::function<void()> action, const char* stepName = "");
  void connectControls();

  // Runs one control event: the Enter shortcut follows the focus first, then the action,
  // then the window shows what the action changed.
  void controlEvent(const std::function<void()>& action, const std::string& stepName = "");
  // Whether Ctrl+Z or a redo key pressed in `field` is for the typing there: only while it
  // has typing to undo or redo; otherwise Edit > Undo and Redo get it.
  bool fieldTakesUndoKey(QObject* field, const QKeyEvent& key) const;
  void updateEditMenu();
  void showFormatStatus();
  void maintainEnterShortcut();
  void enterAction();
  void playBuffer(BufferId id);
  void changeOutputFormat(int id);
  void showAbout();
  void openHelpWindow();

  void updateSpanLabel(BufferId id);
  BufferPane& pane(BufferId id) { return *panes_[static_cast<std::size_t>(id)]; }
  ImageButton* blinkTarget(BlinkButton button) const;
  void syncPanel();
  // The editor's whole text as the recipe holds it: UTF-8, "\n" between lines.
  std::string recipeTextFromEditor() const;

  Workbench wb_;
  SoundSlots& sound_;
  UserDialogs& dialogs_;
  QFont controlFont_;
  QFont buttonFont_;
  QFont viewFont_;
  QWidget* client_ = nullptr;
  std::array<QLabel*, 3> statusFields_{};
  std::vector<QAction*> commandActions_;
  UndoHistory history_;
  int stepDepth_ = 0;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  std::unique_ptr<QShortcut> enterShortcut_;
  std::unique_ptr<QShortcut> enterKeypadShortcut_;
  std::unique_ptr<QShortcut> helpShortcut_;
  bool enterShortcutActive_ = false;
  QPointer<HelpWindow> helpWindow_;
  QBasicTimer blinkTimer_;
  int blinkPhase_ = 0;
  bool shuttingDown_ = false;
  bool centred_ = false;

  std::array<std::unique_ptr<BufferPane>, 2> panes_;
  QLineEdit* frequencyField_ = nullptr;
  QLineEdit* freqStopField_ = nullptr;
  ImageButton* buildWaveformButton_ = nullptr;
  QComboBox* styleCombo_ = nullptr;
  CanvasSlider* durationSlider_ = nullptr;
  QLabel* durationValueLabel_ = nullptr;
  CanvasSlider* amplitudeSlider_ = nullptr;
  QLabel* amplitudeValueLabel_ = nullptr;
  ImageButton* sweepButton_ = nullptr;
  ImageButton* fadeInButton_ = nullptr;
  ImageButton* fadeOutButton_ = nullptr;
  ImageButton* captureButton_ = nullptr;
  std::array<ImageButton*, kNoteCount> noteButtons_{};
  ImageButton* buildChordButton_ = nullptr;
  QLineEdit* dtmfField_ = nullptr;
  ImageButton* dtmfSendButton_ = nullptr;
  DtmfSpinBox* dtmfDurationSpin_ = nullptr;
  QTextEdit* recipeEditor_ = nullptr;
};

}  // namespace wobble
