#include "app/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <cstdlib>

#include "app/audio_export.h"
#include "app/control_descriptions.h"
#include "app/effect_dialog.h"
#include "app/recipe_commands.h"
#include "app/recipe_drop.h"
#include "app/window_controls.h"
#include "core/display_text.h"
#include "core/output_format.h"
#include "core/version.h"
#include "recipe/load_demo.h"
#include "recipe/mutate.h"
#include "recipe/recipe_file.h"
#include "recipe/run_recipe.h"
#include "ui/window_placement.h"
#include "workbench/output_format_change.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// The window's client area below the menu bar, and the controls' fonts in pixels: 10 points
// at 96 dots per inch.
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 535;
constexpr int kTenPointPixels = 13;

constexpr int kBlinkPeriodMs = 350;

// The access letter of each format item, by command id: the character that gets the "&".
// "48000" takes its 8, as "44100" has the 4.
constexpr std::array<int, kLastFormatCommand + 1> kFormatAccessLetter = {0, 0, 0, 0, 0, 0, 0, 0, 1};

// The Demo items: "Demo 0&1" to "Demo 0&9", "Demo 1&0", then the first letters still free.
static_assert(kDemoCount <= 14, "the Demo items run out of free access letters");
int demoAccessLetter(int number) {
  if (number <= 10) return 6;
  return number - 11;  // "&Demo 11", "D&emo 12"
}

QString withAccessLetter(QString text, int position) { return text.insert(position, QLatin1Char('&')); }

// Every command id, each meaning one thing: the format items, the named commands and the
// demos' range.
constexpr std::array kNamedCommands{
    MainWindow::kSaveSingle,    MainWindow::kSaveComposite, MainWindow::kExit,  MainWindow::kLoadRecipe,
    MainWindow::kSaveRecipe,    MainWindow::kHelp,          MainWindow::kAbout, MainWindow::kHelpKey,
    MainWindow::kEnterKey,      MainWindow::kUndo,          MainWindow::kRedo,  MainWindow::kShape,
    MainWindow::kSurpriseAgain, MainWindow::kMutate,
};
constexpr bool commandIdsAreDistinct() {
  for (std::size_t i = 0; i < kNamedCommands.size(); ++i) {
    const int id = kNamedCommands[i];
    if (id <= kLastFormatCommand || (id >= MainWindow::kFirstDemo && id <= MainWindow::kLastDemo) ||
        (id >= MainWindow::kFirstEffect && id <= MainWindow::kLastEffect) ||
        (id >= MainWindow::kFirstSurprise && id <= MainWindow::kLastSurprise)) {
      return false;
    }
    for (std::size_t j = i + 1; j < kNamedCommands.size(); ++j) {
      if (kNamedCommands[j] == id) return false;
    }
  }
  return MainWindow::kFirstDemo > kLastFormatCommand && MainWindow::kFirstEffect > MainWindow::kLastDemo &&
         MainWindow::kFirstSurprise > MainWindow::kLastEffect;
}
static_assert(commandIdsAreDistinct(), "a command id means one command");

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu: return true;
    default: return false;
  }
}

// Eats user input while pending events are taken from the queue.
class InputDropper : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override { return isUserInput(event->type()); }
};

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
  wb_.observer = this;
  startUp();
}

MainWindow::~MainWindow() {
  // Widgets are going; nothing may report to them any more.
  static WorkbenchObserver detached;
  wb_.observer = &detached;
  shuttingDown_ = true;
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
  // Title bar, system menu and minimise box; no maximise box and no sizing border.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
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

  // The window: 800 x 535 below the menu bar, the status bar over the bottom of that.
  client_->setFixedSize(kClientWidth, kClientHeight - statusBar()->sizeHint().height());
  setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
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

void MainWindow::createKeys() {
  // F1's command without its menu item (the item carries the key itself), and Enter while
  // the recipe editor does not have the focus. Their actions are in no menu.
  keyCommands_[0] = std::make_unique<QAction>();
  connect(keyCommands_[0].get(), &QAction::triggered, this, [this] { openHelpWindow(); });
  commands_[kHelpKey] = keyCommands_[0].get();
  keyCommands_[1] = std::make_unique<QAction>();
  connect(keyCommands_[1].get(), &QAction::triggered, this, [this] { enterAction(); });
  commands_[kEnterKey] = keyCommands_[1].get();

  enterShortcut_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Return), this);
  enterKeypadShortcut_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Enter), this);
  for (QShortcut* shortcut : {enterShortcut_.get(), enterKeypadShortcut_.get()}) {
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this] { runCommand(kEnterKey); });
  }
  enterShortcutActive_ = true;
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

QAction* MainWindow::addCommand(QMenu* menu, int id, const QString& text, std::function<void()> handler) {
  QAction* action = menu->addAction(text);
  connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
    if (!shuttingDown_) handler();
  });
  commands_[id] = action;
  return action;
}

void MainWindow::createMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  addCommand(file, kSaveSingle, QStringLiteral("Save&Single"), [this] {
    soundFileSaved(saveBufferAsAudioFile(wb_.singleBuffer, QStringLiteral("single.wav"), dialogs_, {},
                                         QStringLiteral("Select file to save: Single sound"),
                                         settings_->lastFolder(AppSettings::Folder::Sounds)));
  });
  addCommand(file, kSaveComposite, QStringLiteral("Save&Composite"), [this] { saveComposite(); });
  addCommand(file, kExit, QStringLiteral("E&xit"), [this] {
    if (mayQuit()) shutdown();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  undo_ = std::make_unique<UndoController>(wb_, edit);
  commands_[kUndo] = undo_->undoAction();
  commands_[kRedo] = undo_->redoAction();

  // Each format submenu checks one item: its group unchecks the others.
  QMenu* options = bar->addMenu(QStringLiteral("&Options"));
  const std::array<QMenu*, 3> formatMenus{options->addMenu(QStringLiteral("&channels")),
                                          options->addMenu(QStringLiteral("&resolution")),
                                          options->addMenu(QStringLiteral("&sample rate"))};
  std::array<QActionGroup*, 3> groups{};
  for (QActionGroup*& group : groups) group = new QActionGroup(this);
  for (int id = kFirstFormatCommand; id <= kLastFormatCommand; ++id) {
    const auto field = static_cast<std::size_t>(formatCommandStatusField(id));
    const QString itemText = QString::fromStdString(formatCommandItemText(id));
    QAction* action =
        addCommand(formatMenus[field], id, withAccessLetter(itemText, kFormatAccessLetter[id]), [this, id, itemText] {
          // Named by its submenu and the item, "sample rate 22050".
          QAction* item = commandAction(id);
          const QString menu = qobject_cast<QMenu*>(item->parent())->title().remove(QLatin1Char('&'));
          undoableStep((menu + QLatin1Char(' ') + itemText).toStdString(), [this, id] { changeOutputFormat(id); });
        });
    action->setCheckable(true);
    action->setActionGroup(groups[field]);
    action->setChecked(formatAfterCommand(wb_.format, id) == wb_.format);
  }
  // The Shape window, apart from the format submenus. Its key, Ctrl+H, is taken by no other
  // command (Alt+H, the Help menu's mnemonic, is another key).
  options->addSeparator();
  addCommand(options, kShape, QStringLiteral("S&hape..."), [this] {
    shape_->open();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  wb_.formatStatusTexts = {startupChannelsText(wb_.format), startupResolutionText(wb_.format),
                           startupSampleRateText(wb_.format)};
  showFormatStatus();

  createEffectsMenu();

  // The usual keys of the file-like commands, with the same dialogs and questions as the
  // menu items.
  QMenu* recipe = bar->addMenu(QStringLiteral("&Recipe"));
  addCommand(recipe, kLoadRecipe, QStringLiteral("&load recipe"), [this] {
    QString loaded;
    undoableStep("load recipe", [this, &loaded] {
      loaded = loadRecipeFile(wb_, dialogs_, programFolder, settings_->lastFolder(AppSettings::Folder::Recipes));
    });
    if (!loaded.isEmpty()) recipeFileUsed(loaded);
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  addCommand(recipe, kSaveRecipe, QStringLiteral("&save recipe"), [this] {
    saveRecipe();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  recentMenu_ = recipe->addMenu(QStringLiteral("&Recent"));
  recentMenu_->setObjectName(QStringLiteral("recentMenu"));
  rebuildRecentMenu();
  createDiscoverItems(recipe);

  QMenu* demo = bar->addMenu(QStringLiteral("&Demo"));
  for (int number = 1; number <= kDemoCount; ++number) {
    const QString name = QStringLiteral("Demo %1").arg(number, 2, 10, QLatin1Char('0'));
    addCommand(demo, kFirstDemo + number - 1, withAccessLetter(name, demoAccessLetter(number)), [this, number, name] {
      undoableStep(name.toStdString(), [this, number] {
        loadDemo(wb_, number);
        faces_.showAll(wb_);
      });
      // A built-in recipe and the sound it makes: both can be had again from the menu.
      unsaved_.recipeKept(wb_);
      unsaved_.recipeRun(wb_);
      showFileInTitle({});
    });
  }

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  // F1 is the item's own key, shown in the menu's key column.
  addCommand(help, kHelp, QStringLiteral("&Help..."), [this] {
    openHelpWindow();
  })->setShortcut(QKeySequence(Qt::Key_F1));
  addCommand(help, kAbout, QStringLiteral("&About"), [this] { showAbout(); });

  // F10 opens the first menu, from where the arrow keys reach every other.
  auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  menuKey->setContext(Qt::WindowShortcut);
  connect(menuKey, &QShortcut::activated, this, [this] {
    if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().constFirst());
  });
}

void MainWindow::createEffectsMenu() {
  QMenu* effects = menuBar()->addMenu(QStringLiteral("Effe&cts"));
  for (const EffectKeyword& keyword : kEffectKeywords) {
    const auto index = static_cast<std::size_t>(keyword.effect);
    lastEffectSettings_[index] = initialEffectSettings(keyword.effect);
    QString text = QString::fromUtf8(keyword.name.data(), static_cast<qsizetype>(keyword.name.size()));
    text.insert(keyword.accessLetter, QLatin1Char('&'));
    // An item that asks for numbers first says so with its dots.
    if (keyword.count > 0) text += QStringLiteral("...");
    addCommand(effects, kFirstEffect + static_cast<int>(index), text,
               [this, effect = keyword.effect] { openEffect(effect); });
  }
}

void MainWindow::openEffect(Effect effect) {
  const EffectSettings& last = lastEffectSettings(effect);
  if (effectKeyword(effect).count == 0) {
    applyEffectToComposite(last);
    return;
  }
  EffectDialog dialog(this, last, wb_.format.sampleRate, controlFont_, buttonFont_);
  if (dialog.exec() == QDialog::Accepted) applyEffectToComposite(dialog.settings());
}

void MainWindow::applyEffectToComposite(const EffectSettings& settings) {
  lastEffectSettings_[static_cast<std::size_t>(settings.effect)] = settings;
  controlEvent([this, &settings] { clickEffect(wb_, settings); }, std::string(effectKeyword(settings.effect).name));
}

void MainWindow::createDiscoverItems(QMenu* recipe) {
  recipe->addSeparator();
  QMenu* kinds = recipe->addMenu(QStringLiteral("S&urprise me"));
  for (const SurpriseKindRow& row : kSurpriseKinds) {
    const QString name = QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size()));
    if (row.kind == SurpriseKind::Any) kinds->addSeparator();
    addCommand(kinds, kFirstSurprise + static_cast<int>(row.kind), withAccessLetter(name, row.accessLetter),
               [this, kind = row.kind] { surprise(kind); });
  }
  // Ctrl+R and Ctrl+M are taken by no other command (Alt+R is the Recipe menu's mnemonic,
  // another key).
  surpriseAgain_ = addCommand(recipe, kSurpriseAgain, QStringLiteral("Surprise me &again: Any"),
                              [this] { surprise(lastSurpriseKind_); });
  surpriseAgain_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  addCommand(recipe, kMutate, QStringLiteral("&Mutate"), [this] {
    mutateRecipeInEditor();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
}

void MainWindow::surprise(SurpriseKind kind) {
  lastSurpriseKind_ = kind;
  const SurpriseKindRow& row = surpriseKindRow(kind);
  surpriseAgain_->setText(QStringLiteral("Surprise me &again: ") +
                          QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
  const std::string text = surpriseRecipe(kind, surpriseSeed(), wb_.format.sampleRate);
  controlEvent(
      [this, &text] {
        // A new recipe, as a demo is: the file it may be saved to starts as UTF-8.
        wb_.recipeEncoding = TextEncoding::Utf8;
        buildAndPlay(text);
      },
      "Surprise " + std::string(row.name));
}

void MainWindow::mutateRecipeInEditor() {
  // The lines the selection touches, from 1; a selection that ends at the start of a line
  // leaves that line out.
  int first = 0;
  int last = 0;
  const QTextCursor cursor = recipe_->editor->textCursor();
  if (cursor.hasSelection()) {
    const QTextDocument* document = recipe_->editor->document();
    const QTextBlock start = document->findBlock(cursor.selectionStart());
    QTextBlock end = document->findBlock(cursor.selectionEnd());
    if (end != start && cursor.selectionEnd() == end.position()) end = end.previous();
    first = start.blockNumber() + 1;
    last = end.blockNumber() + 1;
  }
  const std::string text =
      mutateRecipe(wb_.recipeText, surpriseSeed(), first > 0 ? RecipeLineRange{first, last} : RecipeLineRange{},
                   wb_.format.sampleRate);
  controlEvent([this, &text, first, last] { buildAndPlay(text, first, last); }, "Mutate");
}

void MainWindow::buildAndPlay(const std::string& text, int firstSelected, int lastSelected) {
  wb_.recipeText = text;
  wb_.report().recipeTextReplaced();
  if (firstSelected > 0) recipe_->selectLines(firstSelected, lastSelected);
  runRecipe(wb_);
  // As after Build Recipe: the Composite is what this text makes.
  unsaved_.recipeRun(wb_);
  playBuffer(BufferId::Composite);
}

QAction* MainWindow::commandAction(int id) const {
  const auto found = commands_.find(id);
  return found != commands_.end() ? found->second : nullptr;
}

void MainWindow::runCommand(int id) {
  if (QAction* action = commandAction(id); action != nullptr && !shuttingDown_) action->trigger();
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
  recipe_ = std::make_unique<RecipePanel>(client_, context, [this](const std::string& path) { openRecipeFile(path); });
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
  // Tab follows the original panel: the generator, then the playback buttons of both panes
  // interleaved round Capture, then the notes. The panes made their buttons first, so they
  // are moved here.
  const BufferPane& s = pane(BufferId::Single);
  const BufferPane& c = pane(BufferId::Composite);
  QWidget* previous = generator_->fadeOutButton;
  for (QWidget* next :
       std::initializer_list<QWidget*>{s.loopButton, c.loopButton, captureButton_, s.playButton, c.playButton,
                                       s.stopButton, c.stopButton, s.clearButton, c.clearButton}) {
    setTabOrder(previous, next);
    previous = next;
  }
}

void MainWindow::controlEvent(const std::function<void()>& action, const std::string& stepName) {
  if (shuttingDown_) return;
  maintainEnterShortcut();
  undoableStep(stepName, [&] {
    action();
    faces_.showAll(wb_);
  });
}

void MainWindow::undoableStep(const std::string& stepName, const std::function<void()>& action) {
  undo_->step(stepName, action);
}

void MainWindow::maintainEnterShortcut() {
  // The recipe editor takes Enter for its line breaks, the Shape window for its fields. The
  // window's keys reach into the Shape window, a tool window of its own.
  const QWidget* focus = QApplication::focusWidget();
  const bool takesEnter = focus != nullptr && (focus == recipe_->editor || focus->window() == shape_->window);
  if (takesEnter == enterShortcutActive_) {
    enterShortcut_->setEnabled(!takesEnter);
    enterKeypadShortcut_->setEnabled(!takesEnter);
    enterShortcutActive_ = !takesEnter;
  }
}

void MainWindow::enterAction() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == generator_->frequencyField || focus == generator_->freqStopField) {
    // Leaving the field reruns the generator and captures it, as any focus loss does.
    pane(BufferId::Single).stopButton->setFocus(Qt::OtherFocusReason);
  } else if (focus == pane(BufferId::Single).playButton) {
    controlEvent([this] { playBuffer(BufferId::Single); });
  } else if (focus == pane(BufferId::Single).stopButton) {
    controlEvent([this] { stopSoundSlot(BufferId::Single); });
  } else if (focus == dtmf_->durationSpin || (focus != nullptr && focus->parentWidget() == dtmf_->durationSpin)) {
    controlEvent([this] { confirmDtmfSpin(wb_); });
  }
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

void MainWindow::recipeWarning(int, const std::string& firstLine, const std::string& quoted) {
  dialogs_.showMessage(QStringLiteral("Warning!"),
                       QString::fromStdString(escapeForDisplay(firstLine)) + QStringLiteral("\r\n\"") +
                           QString::fromStdString(escapeForDisplay(quoted)) + QStringLiteral("\""));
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
  if (loaded) recipeFileUsed(QFileInfo(QFile::decodeName(QByteArray::fromStdString(systemPath))).absoluteFilePath());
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
  settings_->addRecentRecipe(file.absoluteFilePath());
  rebuildRecentMenu();
  showFileInTitle(file.absoluteFilePath());
}

void MainWindow::showFileInTitle(const QString& path) {
  shownFile_ = path;
  const QString program = QStringLiteral("Wobbletone %1").arg(QLatin1String(kVersionText));
  // "rising-alarm.apr — Wobbletone 2.00": the file first, as other editors show it.
  setWindowTitle(path.isEmpty() ? program : QFileInfo(path).fileName() + QStringLiteral(" \u2014 ") + program);
}

void MainWindow::rebuildRecentMenu() {
  recentMenu_->clear();
  const QStringList& recent = settings_->recentRecipes();
  for (int i = 0; i < recent.size(); ++i) {
    const QString path = recent[i];
    // "&1 rising-alarm.apr": the number is the access letter; the folder is in the tip.
    QString name = QFileInfo(path).fileName();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* item = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
    item->setToolTip(QDir::toNativeSeparators(path));
    item->setStatusTip(QDir::toNativeSeparators(path));
    connect(item, &QAction::triggered, this, [this, path] { openRecentRecipe(path); });
  }
  if (!recent.isEmpty()) recentMenu_->addSeparator();
  QAction* clear = recentMenu_->addAction(QStringLiteral("&Clear list"));
  clear->setObjectName(QStringLiteral("clearRecentAction"));
  clear->setEnabled(!recent.isEmpty());
  connect(clear, &QAction::triggered, this, [this] {
    settings_->clearRecentRecipes();
    rebuildRecentMenu();
  });
  recentMenu_->setToolTipsVisible(true);
}

void MainWindow::openRecentRecipe(const QString& path) {
  if (shuttingDown_) return;
  bool loaded = false;
  undoableStep("load recipe",
               [&] { loaded = loadRecipeFromPath(wb_, dialogs_, QFile::encodeName(path).toStdString()); });
  if (loaded) {
    recipeFileUsed(path);
  } else if (!QFileInfo::exists(path)) {
    // Gone since: the alert said so, and the list forgets it.
    settings_->removeRecentRecipe(path);
    rebuildRecentMenu();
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

void MainWindow::openRecipeFile(const QString& path) { openRecipeFile(QFile::encodeName(path).toStdString()); }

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

void MainWindow::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blinkTimer_.timerId()) {
    QMainWindow::timerEvent(event);
    return;
  }
  ImageButton* target = blinkTarget(wb_.blinkingButton);
  if (target == nullptr) return;
  setBlinkColours(target, blinkPhase_ != 0);
  blinkPhase_ ^= 1;
}

ImageButton* MainWindow::blinkTarget(BlinkButton button) const {
  switch (button) {
    case BlinkButton::BuildChord: return music_->buildChordButton;
    case BlinkButton::DtmfSend: return dtmf_->sendButton;
    case BlinkButton::None: return nullptr;
  }
  return nullptr;
}

// ---- WorkbenchObserver ----

void MainWindow::freeSoundSlot(BufferId id) {
  const int slot = static_cast<int>(id);
  if (sound_.holdsSound(slot)) sound_.freeSoundSlot(slot);
}

void MainWindow::stopSoundSlot(BufferId id) {
  const int slot = static_cast<int>(id);
  if (sound_.holdsSound(slot)) sound_.stopSoundSlot(slot);
}

void MainWindow::startBlink(BlinkButton) { blinkTimer_.start(kBlinkPeriodMs, this); }

void MainWindow::stopBlink(BlinkButton button) {
  blinkTimer_.stop();
  if (ImageButton* target = blinkTarget(button)) setBlinkColours(target, false);
}

void MainWindow::setPlayButtonLook(BufferId id, bool hasData) {
  pane(id).playButton->setEmptyLook(!hasData);
  if (soundOff_) pane(id).playButton->setEnabled(false);
}

void MainWindow::resetScrollPosition(BufferId id) { pane(id).resetScrollPosition(); }

void MainWindow::updateViewStart(BufferId id) { pane(id).refreshViewStart(wb_.buffer(id), wb_.format); }

void MainWindow::drawBufferView(BufferId id) { pane(id).draw(wb_); }

void MainWindow::drawEmptyView(BufferId id) { pane(id).view->renderEmpty(); }

void MainWindow::outputFormatRestored() {
  // The item of each setting of the format is checked; its group unchecks the others.
  for (int id = kFirstFormatCommand; id <= kLastFormatCommand; ++id) {
    if (formatAfterCommand(wb_.format, id) == wb_.format) commandAction(id)->setChecked(true);
  }
  showFormatStatus();
  openSoundOutput(wb_.format.sampleRate);
}

void MainWindow::showFormatStatus() {
  for (std::size_t i = 0; i < statusFields_.size(); ++i) {
    statusFields_[i]->setText(QString::fromStdString(wb_.formatStatusTexts[i]));
  }
}

void MainWindow::updateSpanLabels() {
  for (BufferId id : {BufferId::Single, BufferId::Composite}) pane(id).updateSpanLabel(wb_.format.sampleRate);
}

void MainWindow::panelChanged() { faces_.showAll(wb_); }

void MainWindow::recipeTextAppended(const std::string& inserted) { recipe_->append(inserted); }

void MainWindow::recipeTextReplaced() { recipe_->replace(wb_.recipeText); }

void MainWindow::discardPendingEvents() {
  // Change events of the program's own control changes never reach the dispatcher (the
  // controls are set with their signals blocked); what is still queued is user input
  // made during the long action, which is dropped here.
  InputDropper dropper;
  qApp->installEventFilter(&dropper);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&dropper);
}

}  // namespace wobble
