#include "app/main_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "app/audio_export.h"
#include "app/control_descriptions.h"
#include "app/file_wait.h"
#include "app/recipe_commands.h"
#include "app/recipe_drop.h"
#include "app/system_path.h"
#include "app/window_controls.h"
#include "core/display_text.h"
#include "core/output_format.h"
#include "core/version.h"
#include "recipe/recipe_file.h"
#include "ui/window_placement.h"
#include "workbench/output_format_change.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// The window's client area below the menu bar at the window's smallest size, and the
// controls' fonts in pixels: 10 points at 96 dots per inch.
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 535;
constexpr int kTenPointPixels = 13;
// Where the buffer panes end and the panels below them start.
constexpr int kLowerTop = 262;
// The height an enlarged window gives the recipe editor before the views grow taller.
constexpr int kEditorFirstExtra = 200;

}  // namespace

MainWindow::MainWindow(SoundSlots& sound, UserDialogs& dialogs, AppSettings* settings)
    : sound_(sound), dialogs_(dialogs), settings_(settings != nullptr ? settings : &sessionSettings_) {
  programFolder = QCoreApplication::applicationDirPath();
  exitProcess = [] {
    // Before the event loop runs (a failed check at start-up) there is no loop to leave.
    if (QThread::currentThread()->loopLevel() == 0) std::exit(0);
    QCoreApplication::exit(0);
  };
  surpriseSeed = [] { return randomSurpriseSeed(); };
  setMaker = [](const std::vector<SetItem>& items, const SetOptions& options, const std::atomic<bool>& cancel,
                const SetCallbacks& callbacks) { return makeSet(items, options, cancel, callbacks); };
  wb_.observer = this;
  fileWait_ = std::make_unique<FileWaitBox>(this, [this] { runCommand(kExit); });
  recipeRun_ = std::make_unique<RecipeRunBox>(this);
  wb_.recipeProgress = [this](std::size_t done, std::size_t total) { return recipeRun_->lineDone(done, total); };
  startUp();
  undo_->givenUp = [this] { return recipeRun_->takeGivenUp(); };
}

MainWindow::~MainWindow() {
  // Widgets are going; nothing may report to them any more.
  static WorkbenchObserver detached;
  wb_.observer = &detached;
  shuttingDown_ = true;
  fileWait_.reset();
  wb_.recipeProgress = nullptr;
  // The base destructor hides a window that is still shown, which moves the focus; the
  // shortcuts that the focus handler switches are gone by then.
  disconnect(qApp, nullptr, this, nullptr);
}

int MainWindow::checkInit(int result, const QString& name) {
  if (result != 0) return result;
  dialogs_.showMessage(QStringLiteral("Error!"), name + QStringLiteral(" failed To initialize."));
  shutdown();
  return result;
}

void MainWindow::shutdown() {
  if (shuttingDown_) return;
  shuttingDown_ = true;
  blinkTimer_.stop();
  sound_.freeSoundSlot(0);
  sound_.freeSoundSlot(1);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != this) window->close();
  }
  hide();
  exitProcess();
}

void MainWindow::startUp() {
  showFileInTitle({});
  // Title bar, system menu, minimise and maximise boxes; a sizing border, as the window can
  // be enlarged.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  wb_.format = OutputFormat{};

  client_ = new QWidget(this);
  setCentralWidget(client_);
  createStatusBar();
  setBackground(this, kWindowColour);
  setBackground(client_, kWindowColour);
  createFonts();
  createKeys();
  createMenus();
  createControls();
  describeControls(*this);
  setAcceptDrops(true);

  // The window at its smallest: 800 x 535 below the menu bar, the status bar over the
  // bottom of that. Larger, the views and the recipe editor take the room.
  smallestClientHeight_ = kClientHeight - statusBar()->sizeHint().height();
  client_->setMinimumSize(kClientWidth, smallestClientHeight_);
  setMinimumSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
  resize(minimumSize());
  noteLowerControls();
  client_->installEventFilter(this);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) centreOn(*this, screen->availableGeometry());

  for (BufferId id : {BufferId::Single, BufferId::Composite}) {
    playTips_[static_cast<std::size_t>(id)] = pane(id).playButton->toolTip();
    loopTips_[static_cast<std::size_t>(id)] = pane(id).loopButton->toolTip();
  }
  openSoundOutput(OutputFormat{}.sampleRate);

  startUpBuffers(wb_);
  // A control that takes the focus at start and shows it: the Single Play button, the
  // older choice, is disabled by its empty look then and would refuse it.
  generator_->buildWaveformButton->setFocus();
  faces_.showAll(wb_);
  undo_->reset();
  connect(qApp, &QApplication::focusChanged, this, [this] { maintainEnterShortcut(); });
  discardPendingEvents();
}

void MainWindow::createFonts() {
  controlFont_ = QFont(QStringLiteral("Courier New"));
  controlFont_.setPixelSize(kTenPointPixels);
  controlFont_.setBold(true);
  checkInit(QFontInfo(controlFont_).family().isEmpty() ? 0 : 1, QStringLiteral("Font 'Courier New'"));
  client_->setFont(controlFont_);
  buttonFont_ = QFont(QStringLiteral("Arial"));
  buttonFont_.setPixelSize(kTenPointPixels);
  buttonFont_.setWeight(QFont::Normal);
  checkInit(QFontInfo(buttonFont_).family().isEmpty() ? 0 : 1, QStringLiteral("LoadFont"));
  viewFont_ = QFont(QStringLiteral("Arial"));
  viewFont_.setPixelSize(12);
}

void MainWindow::createStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  for (auto& field : statusFields_) {
    field = new QLabel(bar);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addWidget(field, 1);  // three fields of equal width
  }
  // Shown only while there is no sound; it then takes as much room as two format fields,
  // so its sentence fits.
  soundStatusField_ = new QLabel(bar);
  soundStatusField_->setObjectName(QStringLiteral("soundStatusField"));
  soundStatusField_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  soundStatusField_->setVisible(false);
  bar->addWidget(soundStatusField_, 2);
}

void MainWindow::openSoundOutput(int sampleRate) {
  soundOff_ = !sound_.useSampleRate(sampleRate);
  showSoundState();
}

void MainWindow::showSoundState() {
  // The words of the old start-up error stay, so a user who met them before knows them.
  const QString failure = QStringLiteral("InitSound failed To initialize.");
  const QString reason = QString::fromStdString(escapeForDisplay(sound_.error()));
  soundStatusField_->setText(failure + QStringLiteral(" Sound is off."));
  soundStatusField_->setToolTip(reason.isEmpty() ? failure : failure + QLatin1Char('\n') + reason);
  soundStatusField_->setVisible(soundOff_);
  const QString offTip =
      QStringLiteral("Sound is off: ") + failure + QStringLiteral("\nBuilding, saving and recipes still work.");
  for (BufferId id : {BufferId::Single, BufferId::Composite}) {
    BufferPane& p = pane(id);
    const auto i = static_cast<std::size_t>(id);
    p.playButton->setToolTip(soundOff_ ? offTip : playTips_[i]);
    p.loopButton->setToolTip(soundOff_ ? offTip : loopTips_[i]);
    p.loopButton->setEnabled(!soundOff_);
    setPlayButtonLook(id, id == BufferId::Single ? wb_.singleHasData : wb_.compositeHasData);
  }
}

void MainWindow::createControls() {
  const PanelContext context{
      wb_, faces_, buttonFont_,
      [this](const std::function<void()>& action, const std::string& stepName) { controlEvent(action, stepName); }};
  for (BufferId id : {BufferId::Single, BufferId::Composite}) {
    panes_[static_cast<std::size_t>(id)] = std::make_unique<BufferPane>(
        client_, id, viewFont_, context, [this, id] { playBuffer(id); }, [this, id] { stopSoundSlot(id); });
    pane(id).updateSpanLabel(wb_.format.sampleRate);
  }
  generator_ = std::make_unique<GeneratorPanel>(client_, context);
  captureButton_ = makeCaptureButton(client_, context);
  music_ = std::make_unique<MusicPanel>(client_, context);
  dtmf_ = std::make_unique<DtmfPanel>(client_, context);
  recipe_ = std::make_unique<RecipePanel>(
      client_, context, [this](const std::string& path) { openRecipeFile(path); },
      [this](const std::function<void()>& action, const std::string& stepName, const std::string& run) {
        controlEvent(action, stepName, run);
        // As after Build Recipe: the Composite is what this text makes.
        unsaved_.recipeRun(wb_);
      });
  // After the panel's own handler has run the recipe: the Composite is what this text makes.
  connect(findChild<ImageButton*>(QStringLiteral("buildRecipeButton")), &QAbstractButton::clicked, this,
          [this] { unsaved_.recipeRun(wb_); });
  operations_ = std::make_unique<OperationsPanel>(client_, context);
  shape_ = std::make_unique<ShapePanel>(this, context, controlFont_, viewFont_);
  for (QWidget* field : std::initializer_list<QWidget*>{generator_->frequencyField, generator_->freqStopField,
                                                        dtmf_->dtmfField, recipe_->editor}) {
    undo_->routeUndoKeys(field);
  }
  // The window's keys work in the Shape window too; its fields pass Undo and Redo on as the
  // main window's fields do.
  for (const ShapePanel::Field& field : shape_->fields) undo_->routeUndoKeys(field.edit);
  setTabChain();
}

void MainWindow::setTabChain() {
  // Tab follows the original panel: the generator (with Smooth, its last switch), then the
  // playback buttons of both panes interleaved round Capture, then the notes. The panes made
  // their buttons first, so they are moved here.
  const BufferPane& s = pane(BufferId::Single);
  const BufferPane& c = pane(BufferId::Composite);
  QWidget* previous = generator_->smoothButton;
  for (QWidget* next :
       std::initializer_list<QWidget*>{s.loopButton, c.loopButton, captureButton_, s.playButton, c.playButton,
                                       s.stopButton, c.stopButton, s.clearButton, c.clearButton}) {
    setTabOrder(previous, next);
    previous = next;
  }
}

void MainWindow::noteLowerControls() {
  const auto lowerAt = [this](const char* name) {
    const QWidget* control = client_->findChild<QWidget*>(QLatin1String(name));
    while (control != nullptr && control->parentWidget() != client_) control = control->parentWidget();
    return control;
  };
  // Right of the editor, or its right edge: with the editor's width. Under it: with its height.
  const std::array<const QWidget*, 3> right{lowerAt("eraseRecipeButton"), lowerAt("dtmfPanel"),
                                            lowerAt("operationsPanel")};
  const std::array<const QWidget*, 3> down{lowerAt("captureButton"), lowerAt("buildRecipeButton"),
                                           lowerAt("eraseRecipeButton")};
  for (QObject* child : client_->children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (control == nullptr || control->isWindow() || control == recipe_->editor) continue;
    if (control->geometry().top() < kLowerTop) continue;  // a buffer pane's: the pane fits it
    const auto in = [control](const auto& list) { return std::find(list.begin(), list.end(), control) != list.end(); };
    lowerFits_.push_back({control, control->geometry(), in(right), in(down)});
  }
}

void MainWindow::fitControls() {
  const QSize extra(std::max(0, client_->width() - kClientWidth),
                    std::max(0, client_->height() - smallestClientHeight_));
  if (extra == fittedExtra_) return;
  fittedExtra_ = extra;
  // The editor takes the first kEditorFirstExtra pixels of height (a 20-line recipe fits
  // once it has 190 of them), then it and the views share the rest.
  const int editorExtra = extra.height() <= kEditorFirstExtra
                              ? extra.height()
                              : kEditorFirstExtra + (extra.height() - kEditorFirstExtra) / 2;
  const int viewsExtra = extra.height() - editorExtra;
  const int singleExtra = extra.width() / 2;
  pane(BufferId::Single).fit(0, singleExtra, viewsExtra, wb_);
  pane(BufferId::Composite).fit(singleExtra, extra.width() - singleExtra, viewsExtra, wb_);
  for (const LowerFit& f : lowerFits_) {
    f.control->move(f.smallest.topLeft() +
                    QPoint(f.right ? extra.width() : 0, viewsExtra + (f.down ? editorExtra : 0)));
  }
  recipe_->editor->setGeometry(kRecipeEditorLeft, kRecipeEditorTop + viewsExtra, kRecipeEditorWidth + extra.width(),
                               kRecipeEditorHeight + editorExtra);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) fitControls();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::controlEvent(const std::function<void()>& action, const std::string& stepName,
                              const std::string& run) {
  if (shuttingDown_) return;
  maintainEnterShortcut();
  undoableStep(
      stepName,
      [&] {
        action();
        faces_.showAll(wb_);
      },
      run);
}

void MainWindow::undoableStep(const std::string& stepName, const std::function<void()>& action,
                              const std::string& run) {
  undo_->step(stepName, action, run);
}

void MainWindow::playBuffer(BufferId id) {
  const int slot = static_cast<int>(id);
  const AudioBuffer& buffer = wb_.buffer(id);
  // An empty buffer is never loaded: the sound output would refuse it.
  if (buffer.dataSize() == 0 || soundOff_) return;
  stopSoundSlot(id);
  if (checkInit(sound_.loadSoundSlot(slot, buffer) ? 1 : 0, QStringLiteral("CatchSound")) == 0) return;
  const bool loop = id == BufferId::Single ? wb_.panel.singleLoopOn : wb_.panel.compositeLoopOn;
  sound_.playSoundSlot(slot, loop);
}

void MainWindow::changeOutputFormat(int id) {
  // A menu click has checked the item already; a call from elsewhere has not.
  commandAction(id)->setChecked(true);
  wobble::changeOutputFormat(wb_, *formatAfterCommand(wb_.format, id));
  // Both sounds were freed by the clears; the output follows the new rate.
  openSoundOutput(wb_.format.sampleRate);
  wb_.formatStatusTexts[static_cast<std::size_t>(formatCommandStatusField(id))] = formatCommandStatusText(id);
  showFormatStatus();
  faces_.showAll(wb_);
}

void MainWindow::openHelpWindow() {
  if (helpWindow_ != nullptr) {
    // Asking again brings it to the front; the page is not reloaded.
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
    return;
  }
  helpWindow_ = new HelpWindow(programFolder + QStringLiteral("/Rivazovezo_Vezo.html"));
  helpWindow_->show();
  helpWindow_->activateWindow();
}

void MainWindow::recipeRunStarted() {
  if (recipe_) recipe_->highlighter->clearWarnings();
}

void MainWindow::recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) {
  const QString first = QString::fromStdString(escapeForDisplay(firstLine));
  const QString second = QStringLiteral("\"") + QString::fromStdString(escapeForDisplay(quoted)) + QStringLiteral("\"");
  // The line is marked before the message waits for its OK.
  if (lineNumber > 0 && recipe_) recipe_->highlighter->markWarning(lineNumber, first + u'\n' + second);
  dialogs_.showMessage(QStringLiteral("Warning!"), first + QStringLiteral("\r\n") + second);
}

void MainWindow::showAbout() {
  dialogs_.showMessage(QStringLiteral("Wobbletone"),
                       QStringLiteral("version %1\r\n10.14.2012\r\n\r\n").arg(QLatin1String(kVersionText)));
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  // Centred with its frame, which exists only once the window is about to appear.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) centreOn(*this, screen->availableGeometry());
}

void MainWindow::openRecipeFile(const std::string& systemPath) {
  if (shuttingDown_) return;
  bool loaded = false;
  undoableStep("load recipe", [&] { loaded = loadRecipeFromPath(wb_, dialogs_, systemPath); });
  if (!loaded) return;
  // Made absolute in the system's bytes: the toolkit would turn a name that is not UTF-8 into
  // another while it looks up the current folder.
  QByteArray absolute = QByteArray::fromStdString(systemPath);
  if (!absolute.startsWith('/')) {
    std::array<char, 4096> here{};
    if (::getcwd(here.data(), here.size()) != nullptr) absolute = QByteArray(here.data()) + '/' + absolute;
  }
  recipeFileUsed(QFileInfo(pathFromSystem(absolute)).absoluteFilePath());
}

bool MainWindow::saveComposite() {
  // The Composite is what the recipe makes: its file carries the recipe's title.
  const QString path = saveBufferAsAudioFile(
      wb_.compositeBuffer, QStringLiteral("composite.wav"), dialogs_, recipeTitle(wb_.recipeText),
      QStringLiteral("Select file to save: Composite sound"), settings_->lastFolder(AppSettings::Folder::Sounds));
  if (path.isEmpty()) return false;
  unsaved_.compositeSaved(wb_);
  soundFileSaved(path);
  return true;
}

bool MainWindow::saveRecipe() {
  const QString path =
      saveRecipeFile(wb_, dialogs_, programFolder, settings_->lastFolder(AppSettings::Folder::Recipes));
  if (path.isEmpty()) return false;
  recipeFileUsed(path);
  return true;
}

void MainWindow::soundFileSaved(const QString& path) {
  if (path.isEmpty()) return;
  const QFileInfo file(path);
  settings_->setLastFolder(AppSettings::Folder::Sounds, file.absolutePath());
  showFileInTitle(file.absoluteFilePath());
}

void MainWindow::recipeFileUsed(const QString& path) {
  const QFileInfo file(path);
  unsaved_.recipeKept(wb_);
  settings_->setLastFolder(AppSettings::Folder::Recipes, file.absolutePath());
  recipeFile_ = file.absoluteFilePath();
  recent_->add(file.absoluteFilePath());
  showFileInTitle(file.absoluteFilePath());
}

void MainWindow::showFileInTitle(const QString& path) {
  shownFile_ = path;
  const QString program = QStringLiteral("Wobbletone %1").arg(QLatin1String(kVersionText));
  // "rising-alarm.apr — Wobbletone 2.00": the file first, as other editors show it.
  setWindowTitle(path.isEmpty() ? program : QFileInfo(path).fileName() + QStringLiteral(" \u2014 ") + program);
}

void MainWindow::openRecentRecipe(const QString& path) {
  if (shuttingDown_) return;
  bool loaded = false;
  undoableStep("load recipe", [&] { loaded = loadRecipeFromPath(wb_, dialogs_, systemPathOf(path).toStdString()); });
  struct stat file {};
  if (loaded) {
    recipeFileUsed(path);
  } else if (::stat(systemPathOf(path).constData(), &file) != 0 && errno == ENOENT) {
    // Gone since: the alert said so, and the list forgets it.
    recent_->forget(path);
  }
}

bool MainWindow::mayQuit() {
  UnsavedParts parts = unsavedWork();
  if (!parts.any()) return true;
  const QString what = parts.composite && parts.recipe ? QStringLiteral("The Composite sound and the recipe are")
                       : parts.composite               ? QStringLiteral("The Composite sound is")
                                                       : QStringLiteral("The recipe is");
  const UserDialogs::QuitChoice choice = dialogs_.askSaveBeforeQuit(
      QStringLiteral("Quit Wobbletone?"), what + QStringLiteral(" not saved.\r\nSave before quitting?"));
  if (choice == UserDialogs::QuitChoice::Cancel) return false;
  if (choice == UserDialogs::QuitChoice::Discard) return true;
  // Save...: each unsaved part through its own command; a dialog cancelled keeps the window.
  if (parts.recipe && !saveRecipe()) return false;
  parts = unsavedWork();
  if (parts.composite && !saveComposite()) return false;
  return !unsavedWork().any();
}

void MainWindow::openRecipeFile(const QString& path) { openRecipeFile(systemPathOf(path).toStdString()); }

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!draggedRecipe(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::string path = draggedRecipe(event->mimeData());
  if (path.empty()) return;
  event->acceptProposedAction();
  openRecipeFile(path);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!shuttingDown_ && !mayQuit()) {
    event->ignore();
    return;
  }
  event->accept();
  shutdown();
}

}  // namespace wobble
