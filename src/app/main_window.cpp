#include "app/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimerEvent>
#include <QUrl>
#include <cstdlib>

#include "app/audio_export.h"
#include "app/control_descriptions.h"
#include "app/format_menu.h"
#include "app/recipe_commands.h"
#include "app/window_controls.h"
#include "core/display_text.h"
#include "core/output_format.h"
#include "core/version.h"
#include "recipe/demos.h"
#include "recipe/recipe_file.h"
#include "recipe/run_recipe.h"
#include "ui/view_math.h"
#include "ui/window_placement.h"
#include "workbench/output_format_change.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// Heights of the window's client area below the menu bar, and the controls' fonts in
// pixels: 10 points at 96 dots per inch.
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 535;
constexpr int kTenPointPixels = 13;

constexpr int kBlinkPeriodMs = 350;

void setGeneratorColours(ImageButton* button) {
  button->setButtonColors(FaceColor::set(rgb(0x15E290)), FaceColor::set(rgb(0x15679B)), FaceColor::set(rgb(0xFFFF68)),
                          FaceColor::set(rgb(0xC9FF14)));
  button->setButtonTextColors(FaceColor::set(rgb(0xFFFFFF)), FaceColor::set(rgb(0x000000)));
}

// The operations column, top to bottom.
struct OperationButton {
  const char* name;
  const char* text;
  const char* tip;
  BufferOperation operation;
};
constexpr std::array<OperationButton, 6> kOperationButtons{{
    {"addButton", "Add", "add single To composite", BufferOperation::Add},
    {"appendButton", "Append", "append single to composite", BufferOperation::Append},
    {"multButton", "Mult", "multiply single and composite", BufferOperation::Mult},
    {"mirrorButton", "Mirror", "mirror data in composite buffer", BufferOperation::Mirror},
    {"plus3dBButton", "+3dB", "increase amplitude by 3dB", BufferOperation::Plus3dB},
    {"minus3dBButton", "-3dB", "decrease amplitude by 3dB", BufferOperation::Minus3dB},
}};

// The name of a step that reran the last generator after a setting changed.
std::string generatorStepName(Generator generator) {
  switch (generator) {
    case Generator::Waveform: return "Build Waveform";
    case Generator::Chord: return "Build Chord";
    case Generator::Dtmf: return "DTMF Send";
    case Generator::None: break;
  }
  return "Reset";
}

// The recipe file a drag brings: one local file named *.apr, its name as the system's bytes;
// otherwise an empty name. The name is taken from the raw "text/uri-list" a file manager
// sends, whose percent-encoding keeps every byte: QUrl turns bytes that are not UTF-8 into
// replacement characters.
std::string draggedRecipe(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  if (!data->urls().constFirst().isLocalFile()) return {};
  QByteArray address;
  for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith('#')) {
      address = trimmed;
      break;
    }
  }
  const QByteArray scheme = "file://";
  if (!address.startsWith(scheme)) return {};
  address = address.mid(scheme.size());
  if (address.startsWith("localhost/")) address = address.mid(9);  // file://localhost/path
  if (!address.startsWith('/')) return {};                         // another host's file
  const std::string path = QByteArray::fromPercentEncoding(address).toStdString();
  const bool recipe = path.size() > 4 && QByteArray::fromStdString(path.substr(path.size() - 4)).toLower() == ".apr";
  return recipe ? path : std::string();
}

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

MainWindow::MainWindow(SoundSlots& sound, UserDialogs& dialogs) : sound_(sound), dialogs_(dialogs) {
  programFolder = QCoreApplication::applicationDirPath();
  exitProcess = [] {
    // Before the event loop runs (a failed check at start-up) there is no loop to leave.
    if (QThread::currentThread()->loopLevel() == 0) std::exit(0);
    QCoreApplication::exit(0);
  };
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
  checkInit(sound_.useSampleRate(OutputFormat{}.sampleRate) ? 1 : 0, QStringLiteral("InitSound"));
  setWindowTitle(QStringLiteral("Wobbletone %1").arg(QLatin1String(kVersionText)));
  // Title bar, system menu and minimise box; no maximise box and no sizing border.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  wb_.format = OutputFormat{};

  client_ = new QWidget(this);
  setCentralWidget(client_);
  createStatusBar();
  setBackground(this, kWindowColour);
  setBackground(client_, kWindowColour);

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

  // F1 always; Enter while the recipe editor does not have the focus.
  helpShortcut_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_F1), this);
  helpShortcut_->setContext(Qt::WindowShortcut);
  connect(helpShortcut_.get(), &QShortcut::activated, this, [this] { runCommand(kHelpKey); });
  enterShortcut_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Return), this);
  enterKeypadShortcut_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Enter), this);
  for (QShortcut* shortcut : {enterShortcut_.get(), enterKeypadShortcut_.get()}) {
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this] { runCommand(kEnterKey); });
  }
  enterShortcutActive_ = true;

  createMenus();
  addMenuKeys();
  wb_.lastDtmfDuration = 0.1f;
  wb_.blinkingButton = BlinkButton::None;
  createControls();
  describeControls(*this);
  connectControls();

  // The window: 800 x 535 below the menu bar, the status bar over the bottom of that.
  client_->setFixedSize(kClientWidth, kClientHeight - statusBar()->sizeHint().height());
  setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) centreOn(*this, screen->availableGeometry());

  startUpBuffers(wb_);
  // A control that takes the focus at start and shows it: the Single Play button, the
  // older choice, is disabled by its empty look then and would refuse it.
  buildWaveformButton_->setFocus();
  syncPanel();
  history_.reset(wb_);
  updateEditMenu();
  connect(qApp, &QApplication::focusChanged, this, [this] { maintainEnterShortcut(); });
  discardPendingEvents();
}

void MainWindow::createStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  for (auto& field : statusFields_) {
    field = new QLabel(bar);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addWidget(field, 1);  // three fields of equal width
  }
}

void MainWindow::createMenus() {
  auto addCommand = [this](QMenu* menu, int id, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    commandActions_.push_back(action);
    return action;
  };
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  addCommand(file, kSaveSingle, QStringLiteral("SaveSingle"));
  addCommand(file, kSaveComposite, QStringLiteral("SaveComposite"));
  addCommand(file, kExit, QStringLiteral("Exit"));

  // The items act on the sound always; their keys do so except where a text field has the
  // keyboard, which takes them for its own text as any text editor does.
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  undoAction_ = addCommand(edit, kUndo, QStringLiteral("Undo"));
  undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction_ = addCommand(edit, kRedo, QStringLiteral("Redo"));
  redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

  // Each format submenu checks one item: its group unchecks the others.
  auto addFormatCommand = [&](QMenu* menu, QActionGroup* group, int id, const QString& text, bool checked) {
    QAction* action = addCommand(menu, id, text);
    action->setCheckable(true);
    action->setActionGroup(group);
    action->setChecked(checked);
  };
  std::array<QActionGroup*, 3> groups{};
  for (QActionGroup*& group : groups) group = new QActionGroup(this);
  QMenu* options = bar->addMenu(QStringLiteral("&Options"));
  QMenu* channels = options->addMenu(QStringLiteral("channels"));
  addFormatCommand(channels, groups[0], 0, QStringLiteral("mono"), wb_.format.channels == 1);
  addFormatCommand(channels, groups[0], 1, QStringLiteral("stereo"), wb_.format.channels == 2);
  wb_.formatStatusTexts[0] = startupChannelsText(wb_.format);
  QMenu* resolution = options->addMenu(QStringLiteral("resolution"));
  addFormatCommand(resolution, groups[1], 2, QStringLiteral("8 bits"), wb_.format.bytesPerSample == 1);
  addFormatCommand(resolution, groups[1], 3, QStringLiteral("16 bits"), wb_.format.bytesPerSample != 1);
  wb_.formatStatusTexts[1] = startupResolutionText(wb_.format);
  QMenu* rate = options->addMenu(QStringLiteral("sample rate"));
  for (int id = kFirstRateCommand; id <= kLastFormatCommand; ++id) {
    const SampleRateChoice& entry = kSampleRates[static_cast<std::size_t>(id - kFirstRateCommand)];
    addFormatCommand(rate, groups[2], id,
                     QString::fromLatin1(entry.text.data(), static_cast<qsizetype>(entry.text.size())),
                     entry.rate == wb_.format.sampleRate);
  }
  wb_.formatStatusTexts[2] = startupSampleRateText(wb_.format);
  showFormatStatus();

  QMenu* recipe = bar->addMenu(QStringLiteral("&Recipe"));
  addCommand(recipe, kLoadRecipe, QStringLiteral("load recipe"));
  addCommand(recipe, kSaveRecipe, QStringLiteral("save recipe"));

  QMenu* demo = bar->addMenu(QStringLiteral("&Demo"));
  for (int id = kFirstDemo; id <= kLastDemo; ++id) {
    addCommand(demo, id, QStringLiteral("Demo %1").arg(id - kFirstDemo + 1, 2, 10, QLatin1Char('0')));
  }

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  addCommand(help, kHelp, QStringLiteral("Help...   F1"));
  addCommand(help, kAbout, QStringLiteral("About"));
}

void MainWindow::addMenuKeys() {
  // The usual keys of the file-like commands, with the same dialogs and questions as the
  // menu items they trigger.
  commandAction(kLoadRecipe)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  commandAction(kSaveRecipe)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  commandAction(kExit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // F10 opens the first menu, from where the arrow keys reach every other.
  auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  menuKey->setContext(Qt::WindowShortcut);
  connect(menuKey, &QShortcut::activated, this, [this] {
    if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().constFirst());
  });
}

QAction* MainWindow::commandAction(int id) const {
  for (QAction* action : commandActions_) {
    if (action->data().toInt() == id) return action;
  }
  return nullptr;
}

void MainWindow::createControls() {
  QWidget* w = client_;
  // Group 1: the two buffer panes.
  for (BufferId id : {BufferId::Single, BufferId::Composite}) {
    panes_[static_cast<std::size_t>(id)] = std::make_unique<BufferPane>(w, id, viewFont_, buttonFont_);
    updateSpanLabel(id);
  }
  createGenerator();
  // Group 3: capture; the panes hold the other playback buttons.
  captureButton_ = named(button(w, 338, 480, 115, 25, "Capture Off", "Capture On"), "captureButton");
  setSwitchColours(captureButton_);
  createRightSide();
  setTabChain();
}

ImageButton* MainWindow::button(QWidget* parent, int x, int y, int width, int height, const char* off,
                                const char* on) const {
  return new ImageButton(parent, x, y, width, height, QString::fromUtf8(off), QString::fromUtf8(on), buttonFont_);
}

void MainWindow::createGenerator() {
  QFrame* panel = nullptr;
  QWidget* g = makeContainer(client_, 15, 265, 315, 240, panel);
  named(panel, "generatorPanel");
  frequencyField_ = named(makeTextField(g, 10, 25, 100, 25, QStringLiteral("440")), "frequencyField");
  named(makeCaption(g, 10, 5, 120, 20, QStringLiteral("Frequency (Hz)")), "frequencyCaption");
  buildWaveformButton_ = named(button(g, 10, 200, 130, 25, "Build Waveform"), "buildWaveformButton");
  setGeneratorColours(buildWaveformButton_);
  named(makeCaption(g, 135, 5, 120, 20, QStringLiteral("Style")), "styleCaption");
  styleCombo_ = named(new QComboBox(g), "styleCombo");
  styleCombo_->setGeometry(135, 25, 125, 25);
  for (auto name : kStyleListNames) styleCombo_->addItem(QString::fromLatin1(name.data(), int(name.size())));
  styleCombo_->setCurrentIndex(0);
  named(makeCaption(g, 204, 170, 110, 25, QStringLiteral("Duration[Sec]")), "durationCaption");
  durationSlider_ =
      named(new CanvasSlider(g, 50, 165, 145, 20, 10, kDurationSliderMax, kWindowColour), "durationSlider");
  checkInit(durationSlider_ != nullptr ? 1 : 0, QStringLiteral("SliderGadget"));
  durationValueLabel_ = named(makeValueLabel(g, 10, 165, 35, 25, QStringLiteral("1.0")), "durationValueLabel");
  named(makeCaption(g, 204, 130, 105, 25, QStringLiteral("Amplitude[%]")), "amplitudeCaption");
  amplitudeSlider_ =
      named(new CanvasSlider(g, 50, 125, 145, 20, 21, kAmplitudeSliderMax, kWindowColour), "amplitudeSlider");
  checkInit(amplitudeSlider_ != nullptr ? 1 : 0, QStringLiteral("SliderGadget"));
  amplitudeValueLabel_ = named(makeValueLabel(g, 10, 125, 35, 25, QStringLiteral("20")), "amplitudeValueLabel");
  freqStopField_ = named(makeTextField(g, 10, 80, 100, 25, QStringLiteral("880")), "freqStopField");
  named(makeCaption(g, 10, 60, 110, 20, QStringLiteral("FreqStop (Hz)")), "freqStopCaption");
  sweepButton_ = named(button(g, 120, 77, 85, 30, "Sweep Off", "Sweep On"), "sweepButton");
  freqStopField_->setEnabled(false);
  fadeInButton_ = named(button(g, 220, 58, 75, 30, "Fade In"), "fadeInButton");
  fadeOutButton_ = named(button(g, 220, 90, 75, 30, "Fade Out"), "fadeOutButton");
  for (ImageButton* b : {sweepButton_, fadeInButton_, fadeOutButton_}) setSwitchColours(b);
}

void MainWindow::createRightSide() {
  QWidget* w = client_;
  // Group 4: the note buttons, three columns of four filled column by column.
  QFrame* musicPanel = nullptr;
  QWidget* m = makeContainer(w, 338, 265, 115, 210, musicPanel);
  named(musicPanel, "musicPanel");
  named(makeCaption(m, 5, 2, 50, 22, QStringLiteral("Music")), "musicCaption");
  for (int i = 0; i < kNoteCount; ++i) {
    const std::string caption(kNoteCaptions[static_cast<std::size_t>(i)]);
    ImageButton* note = button(m, 5 + 35 * (i / 4), 25 + 35 * (i % 4), 30, 25, caption.c_str());
    note->setObjectName(QStringLiteral("noteButton%1").arg(i));
    noteButtons_[static_cast<std::size_t>(i)] = note;
  }
  buildChordButton_ = named(button(m, 5, 170, 100, 25, "Build Chord"), "buildChordButton");
  setGeneratorColours(buildChordButton_);

  // Group 5: DTMF.
  QFrame* dtmfPanel = nullptr;
  QWidget* d = makeContainer(w, 535, 270, 165, 70, dtmfPanel);
  named(dtmfPanel, "dtmfPanel");
  dtmfField_ = named(makeTextField(d, 5, 5, 150, 25, QStringLiteral("867-5309")), "dtmfField");
  dtmfField_->setToolTip(QStringLiteral("valid chars = 0-9, A-D, *, #, ., -"));
  dtmfSendButton_ = named(button(d, 5, 35, 90, 25, "DTMF Send"), "dtmfSendButton");
  dtmfSendButton_->setToolTip(QStringLiteral("build the DTMF string"));
  setGeneratorColours(dtmfSendButton_);
  dtmfDurationSpin_ = named(new DtmfSpinBox(d), "dtmfDurationSpin");
  dtmfDurationSpin_->setGeometry(100, 35, 55, 25);
  dtmfDurationSpin_->setValue(1);
  dtmfDurationSpin_->setTextQuietly(QString::fromStdString(dtmfSpinText(1)));
  dtmfDurationSpin_->setToolTip(QStringLiteral("tone duration (seconds)"));
  setFieldColours(dtmfDurationSpin_);

  // Group 6: the recipe.
  named(makeCaption(w, 460, 325, 55, 20, QStringLiteral("Recipe")), "recipeCaption");
  recipeEditor_ = named(new QTextEdit(w), "recipeEditor");
  recipeEditor_->setGeometry(460, 345, 240, 130);
  recipeEditor_->setAcceptRichText(false);
  recipeEditor_->setLineWrapMode(QTextEdit::NoWrap);
  recipeEditor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  recipeEditor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  recipeEditor_->setTabChangesFocus(true);
  setFieldColours(recipeEditor_);
  ImageButton* buildRecipe = named(button(w, 460, 480, 105, 25, "Build Recipe"), "buildRecipeButton");
  ImageButton* eraseRecipe = named(button(w, 595, 480, 105, 25, "Erase Recipe"), "eraseRecipeButton");
  eraseRecipe->setToolTip(QStringLiteral("erase recipe"));
  for (ImageButton* b : {buildRecipe, eraseRecipe}) setPushColours(b, 0xDDD38F, 0x53D3CF);
  onClick(
      buildRecipe, [this] { runRecipe(wb_); }, "Build Recipe");
  onClick(
      eraseRecipe, [this] { clickEraseRecipe(wb_); }, "Erase Recipe");

  // Group 7: the operations.
  QFrame* operationsPanel = nullptr;
  QWidget* o = makeContainer(w, 710, 270, 78, 205, operationsPanel);
  named(operationsPanel, "operationsPanel");
  for (std::size_t i = 0; i < kOperationButtons.size(); ++i) {
    const OperationButton& op = kOperationButtons[i];
    ImageButton* b = named(button(o, 6, 5 + 33 * static_cast<int>(i), 60, 25, op.text), op.name);
    b->setToolTip(QString::fromUtf8(op.tip));
    onClick(
        b, [this, operation = op.operation] { clickOperation(wb_, operation); }, op.text);
  }
}

void MainWindow::setTabChain() {
  // Tab follows the original panel: the generator, then the playback buttons of both panes
  // interleaved round Capture, then the notes. The panes made their buttons first, so they
  // are moved here.
  const BufferPane& s = pane(BufferId::Single);
  const BufferPane& c = pane(BufferId::Composite);
  QWidget* previous = fadeOutButton_;
  for (QWidget* next :
       std::initializer_list<QWidget*>{s.loopButton, c.loopButton, captureButton_, s.playButton, c.playButton,
                                       s.stopButton, c.stopButton, s.clearButton, c.clearButton}) {
    setTabOrder(previous, next);
    previous = next;
  }
}

void MainWindow::onClick(ImageButton* button, std::function<void()> action, const char* stepName) {
  connect(button, &QAbstractButton::clicked, this,
          [this, action = std::move(action), stepName] { controlEvent(action, stepName); });
}

void MainWindow::connectControls() {
  onClick(
      buildWaveformButton_, [this] { clickBuildWaveform(wb_); }, "Build Waveform");
  onClick(
      buildChordButton_, [this] { clickBuildChord(wb_); }, "Build Chord");
  onClick(
      dtmfSendButton_, [this] { clickDtmfSend(wb_); }, "DTMF Send");
  for (BufferId id : {BufferId::Single, BufferId::Composite}) {
    BufferPane& p = pane(id);
    onClick(p.playButton, [this, id] { playBuffer(id); });
    onClick(p.stopButton, [this, id] { stopSoundSlot(id); });
    onClick(p.loopButton, [this, id] { clickLoop(wb_, id); });
    connect(p.spanBar, &QSlider::valueChanged, this, [this, id](int) {
      controlEvent([this, id] {
        resetScrollPosition(id);
        updateSpanLabel(id);
        drawBufferView(id);
      });
    });
    connect(p.scrollBar, &QScrollBar::valueChanged, this,
            [this, id](int) { controlEvent([this, id] { drawBufferView(id); }); });
  }
  onClick(
      pane(BufferId::Single).clearButton, [this] { clickReset(wb_); }, "Reset");
  onClick(
      pane(BufferId::Composite).clearButton, [this] { clickClear(wb_); }, "Clear");
  onClick(captureButton_, [this] { clickCapture(wb_); });
  onClick(sweepButton_, [this] { clickSweep(wb_); });
  onClick(fadeInButton_, [this] { clickFadeIn(wb_); });
  onClick(fadeOutButton_, [this] { clickFadeOut(wb_); });
  for (int i = 0; i < kNoteCount; ++i) {
    onClick(noteButtons_[static_cast<std::size_t>(i)], [this, i] { clickNote(wb_, i); });
  }

  connect(frequencyField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { controlEvent([this, text] { editFrequencyField(wb_, text.toStdString()); }); });
  connect(freqStopField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { controlEvent([this, text] { editFreqStopField(wb_, text.toStdString()); }); });
  connect(dtmfField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The field turns typed letters into capitals.
    const QString upper = text.toUpper();
    if (upper != text) {
      const QSignalBlocker block(dtmfField_);
      const int cursor = dtmfField_->cursorPosition();
      dtmfField_->setText(upper);
      dtmfField_->setCursorPosition(cursor);
    }
    controlEvent([this, upper] { editDtmfField(wb_, upper.toStdString()); });
  });
  for (QWidget* field : std::initializer_list<QWidget*>{frequencyField_, freqStopField_, dtmfField_, recipeEditor_}) {
    field->installEventFilter(this);
  }
  recipeEditor_->viewport()->installEventFilter(this);
  setAcceptDrops(true);

  connect(styleCombo_, &QComboBox::currentIndexChanged, this,
          [this](int index) { controlEvent([this, index] { selectStyle(wb_, index); }); });
  // A wheel turned over the list while working elsewhere (scrolling past it) must not
  // change the style, rebuild the sound and capture a line: the wheel neither gives the
  // list the focus nor reaches it without the focus.
  styleCombo_->setFocusPolicy(Qt::StrongFocus);
  styleCombo_->installEventFilter(this);

  connect(dtmfDurationSpin_, &DtmfSpinBox::textEditedByUser, this,
          [this](const QString& text) { controlEvent([this, text] { editDtmfSpinText(wb_, text.toStdString()); }); });
  connect(dtmfDurationSpin_, &DtmfSpinBox::stepped, this,
          [this](int steps) { controlEvent([this, steps] { stepDtmfSpin(wb_, steps); }); });

  // A press or drag shows its value at once; only the release reruns the generator.
  connect(durationSlider_, &CanvasSlider::valueSet, this,
          [this](int value) { controlEvent([this, value] { wb_.panel.setDurationSlider(value); }); });
  connect(amplitudeSlider_, &CanvasSlider::valueSet, this,
          [this](int value) { controlEvent([this, value] { wb_.panel.setAmplitudeSlider(value); }); });
  connect(durationSlider_, &CanvasSlider::released, this,
          [this](int) { controlEvent([this] { releaseDurationSlider(wb_); }); });
  connect(amplitudeSlider_, &CanvasSlider::released, this,
          [this](int) { controlEvent([this] { releaseAmplitudeSlider(wb_); }); });

  connect(recipeEditor_, &QTextEdit::textChanged, this, [this] { wb_.recipeText = recipeTextFromEditor(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched == styleCombo_ && !styleCombo_->hasFocus()) {
    return true;
  }
  if (watched == recipeEditor_->viewport() &&
      (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
    // A recipe file dropped on the editor loads it, as anywhere on the window, instead of
    // pasting its name.
    auto* drop = static_cast<QDropEvent*>(event);
    const std::string path = draggedRecipe(drop->mimeData());
    if (!path.empty()) {
      drop->acceptProposedAction();
      if (event->type() == QEvent::Drop) openRecipeFile(path);
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride && !fieldTakesUndoKey(watched, *static_cast<QKeyEvent*>(event))) {
    // Nothing typed there to undo or redo: the keys go on to Edit > Undo and Redo.
    event->ignore();
    return true;
  }
  if (event->type() == QEvent::FocusOut && (watched == frequencyField_ || watched == freqStopField_)) {
    const auto* focus = static_cast<QFocusEvent*>(event);
    // A context menu takes the keyboard but the field keeps its place.
    if (focus->reason() != Qt::PopupFocusReason && !shuttingDown_) {
      if (watched == frequencyField_) {
        controlEvent([this] { leaveFrequencyField(wb_); });
      } else {
        controlEvent([this] { leaveFreqStopField(wb_); });
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::fieldTakesUndoKey(QObject* field, const QKeyEvent& key) const {
  const bool undoKey = key.matches(QKeySequence::Undo);
  const bool redoKey = key.matches(QKeySequence::Redo) ||
                       key.keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z) ||
                       key.keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
  if (!undoKey && !redoKey) return true;
  if (field == recipeEditor_) {
    const QTextDocument* text = recipeEditor_->document();
    return undoKey ? text->isUndoAvailable() : text->isRedoAvailable();
  }
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
    return undoKey ? line->isUndoAvailable() : line->isRedoAvailable();
  }
  return true;
}

void MainWindow::controlEvent(const std::function<void()>& action, const std::string& stepName) {
  if (shuttingDown_) return;
  maintainEnterShortcut();
  undoableStep(stepName, [&] {
    action();
    syncPanel();
  });
}

void MainWindow::undoableStep(const std::string& stepName, const std::function<void()>& action) {
  if (stepDepth_++ == 0) history_.begin(wb_);
  action();
  if (--stepDepth_ > 0) return;
  const bool named = !stepName.empty();
  if (history_.finish(wb_, named ? stepName : generatorStepName(wb_.lastGenerator),
                      named ? UndoHistory::ActionKind::Command : UndoHistory::ActionKind::Setting)) {
    updateEditMenu();
  }
}

void MainWindow::undo() {
  // Not while a step runs (a recipe run lets queued events through).
  if (stepDepth_ > 0 || !history_.canUndo()) return;
  history_.undo(wb_);
  updateEditMenu();
}

void MainWindow::redo() {
  if (stepDepth_ > 0 || !history_.canRedo()) return;
  history_.redo(wb_);
  updateEditMenu();
}

void MainWindow::updateEditMenu() {
  const QString undoName = QString::fromStdString(history_.undoName());
  const QString redoName = QString::fromStdString(history_.redoName());
  undoAction_->setText(undoName.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + undoName);
  redoAction_->setText(redoName.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + redoName);
  undoAction_->setEnabled(history_.canUndo());
  redoAction_->setEnabled(history_.canRedo());
}

void MainWindow::maintainEnterShortcut() {
  const bool inEditor = QApplication::focusWidget() == recipeEditor_;
  if (inEditor && enterShortcutActive_) {
    enterShortcut_->setEnabled(false);
    enterKeypadShortcut_->setEnabled(false);
    enterShortcutActive_ = false;
  } else if (!inEditor && !enterShortcutActive_) {
    enterShortcut_->setEnabled(true);
    enterKeypadShortcut_->setEnabled(true);
    enterShortcutActive_ = true;
  }
}

void MainWindow::runCommand(int id) {
  if (shuttingDown_) return;
  if (id >= kFirstFormatCommand && id <= kLastFormatCommand) {
    // Named by its submenu and the item, "sample rate 22050".
    QAction* item = commandAction(id);
    const QString menu = qobject_cast<QMenu*>(item->parent())->title().remove(QLatin1Char('&'));
    undoableStep((menu + QLatin1Char(' ') + item->text()).toStdString(), [this, id] { changeOutputFormat(id); });
    return;
  }
  switch (id) {
    case kExit: shutdown(); break;
    case kAbout: showAbout(); break;
    case kSaveSingle: saveBufferAsAudioFile(wb_.singleBuffer, QStringLiteral("single.wav"), dialogs_); break;
    case kSaveComposite:
      // The Composite is what the recipe makes: its file carries the recipe's title.
      saveBufferAsAudioFile(wb_.compositeBuffer, QStringLiteral("composite.wav"), dialogs_,
                            recipeTitle(wb_.recipeText));
      break;
    case kLoadRecipe: undoableStep("load recipe", [this] { loadRecipeFile(wb_, dialogs_, programFolder); }); break;
    case kSaveRecipe: saveRecipeFile(wb_, dialogs_, programFolder); break;
    case kHelp:
    case kHelpKey: openHelpWindow(); break;
    case kEnterKey: enterAction(); break;
    case kUndo: undo(); break;
    case kRedo: redo(); break;
    default:
      if (id >= kFirstDemo && id <= kLastDemo) {
        undoableStep(commandAction(id)->text().toStdString(), [this, id] {
          loadDemo(wb_, id - kFirstDemo + 1);
          syncPanel();
        });
      }
      break;
  }
}

void MainWindow::enterAction() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == frequencyField_ || focus == freqStopField_) {
    // Leaving the field reruns the generator and captures it, as any focus loss does.
    pane(BufferId::Single).stopButton->setFocus(Qt::OtherFocusReason);
  } else if (focus == pane(BufferId::Single).playButton) {
    controlEvent([this] { playBuffer(BufferId::Single); });
  } else if (focus == pane(BufferId::Single).stopButton) {
    controlEvent([this] { stopSoundSlot(BufferId::Single); });
  } else if (focus == dtmfDurationSpin_ || (focus != nullptr && focus->parentWidget() == dtmfDurationSpin_)) {
    controlEvent([this] { confirmDtmfSpin(wb_); });
  }
}

void MainWindow::playBuffer(BufferId id) {
  const int slot = static_cast<int>(id);
  const AudioBuffer& buffer = wb_.buffer(id);
  // An empty buffer is never loaded: the sound output would refuse it.
  if (buffer.dataSize() == 0) return;
  stopSoundSlot(id);
  if (checkInit(sound_.loadSoundSlot(slot, buffer) ? 1 : 0, QStringLiteral("CatchSound")) == 0) return;
  const bool loop = id == BufferId::Single ? wb_.panel.singleLoopOn : wb_.panel.compositeLoopOn;
  sound_.playSoundSlot(slot, loop);
}

void MainWindow::changeOutputFormat(int id) {
  // A menu click has checked the item already; runCommand from elsewhere has not.
  commandAction(id)->setChecked(true);
  wobble::changeOutputFormat(wb_, *formatAfterCommand(wb_.format, id));
  // Both sounds were freed by the clears; the output follows the new rate.
  checkInit(sound_.useSampleRate(wb_.format.sampleRate) ? 1 : 0, QStringLiteral("InitSound"));
  wb_.formatStatusTexts[static_cast<std::size_t>(formatCommandStatusField(id))] = formatCommandStatusText(id);
  showFormatStatus();
  syncPanel();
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
  checkInit(helpWindow_ != nullptr ? 1 : 0, QStringLiteral("Help Window"));
  helpWindow_->show();
  helpWindow_->activateWindow();
}

void MainWindow::recipeWarning(int, const std::string& firstLine, const std::string& quoted) {
  dialogs_.showMessage(QStringLiteral("Warning!"),
                       QString::fromStdString(escapeForDisplay(firstLine)) + QStringLiteral("\r\n\"") +
                           QString::fromStdString(escapeForDisplay(quoted)) + QStringLiteral("\""));
}

std::string MainWindow::recipeTextFromEditor() const {
  // toPlainText() would turn U+00A0 into a space, so a Latin-1 file's byte A0 would not
  // survive a save. The raw text keeps every character; only the line breaks the
  // document shows (paragraph ends, and the line separator of Shift+Enter) become "\n".
  QString text = recipeEditor_->document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  return text.toStdString();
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
  undoableStep("load recipe", [&] { loadRecipeFromPath(wb_, dialogs_, systemPath); });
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
  if (blinkPhase_ == 0) {
    target->setButtonColors(keepColor, keepColor, FaceColor::set(rgb(0xFFFF68)), FaceColor::set(rgb(0xC9FF14)));
  } else {
    target->setButtonColors(keepColor, keepColor, FaceColor::set(rgb(0xFF4040)), FaceColor::set(rgb(0xFFFF00)));
  }
  blinkPhase_ ^= 1;
}

ImageButton* MainWindow::blinkTarget(BlinkButton button) const {
  switch (button) {
    case BlinkButton::BuildChord: return buildChordButton_;
    case BlinkButton::DtmfSend: return dtmfSendButton_;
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
  if (ImageButton* target = blinkTarget(button)) {
    target->setButtonColors(keepColor, keepColor, FaceColor::set(rgb(0xFFFF68)), FaceColor::set(rgb(0xC9FF14)));
  }
}

void MainWindow::setPlayButtonLook(BufferId id, bool hasData) {
  ImageButton* b = pane(id).playButton;
  b->setEmptyLook(!hasData);
}

void MainWindow::resetScrollPosition(BufferId id) { pane(id).resetScrollPosition(); }

void MainWindow::updateSpanLabel(BufferId id) { pane(id).updateSpanLabel(wb_.format.sampleRate); }

void MainWindow::updateViewStart(BufferId id) { pane(id).refreshViewStart(wb_.buffer(id), wb_.format); }

void MainWindow::drawBufferView(BufferId id) {
  const int fullBit = id == BufferId::Single ? kSingleFullBit : kCompositeFullBit;
  pane(id).draw(wb_.buffer(id), wb_.format, (wb_.fullFlags & fullBit) != 0);
}

void MainWindow::drawEmptyView(BufferId id) { pane(id).view->renderEmpty(); }

void MainWindow::outputFormatRestored() {
  // The item of each setting of the format is checked; its group unchecks the others.
  for (int id = kFirstFormatCommand; id <= kLastFormatCommand; ++id) {
    if (formatAfterCommand(wb_.format, id) == wb_.format) commandAction(id)->setChecked(true);
  }
  showFormatStatus();
  checkInit(sound_.useSampleRate(wb_.format.sampleRate) ? 1 : 0, QStringLiteral("InitSound"));
}

void MainWindow::showFormatStatus() {
  for (std::size_t i = 0; i < statusFields_.size(); ++i) {
    statusFields_[i]->setText(QString::fromStdString(wb_.formatStatusTexts[i]));
  }
}

void MainWindow::updateSpanLabels() {
  updateSpanLabel(BufferId::Single);
  updateSpanLabel(BufferId::Composite);
}

void MainWindow::panelChanged() { syncPanel(); }

void MainWindow::recipeTextAppended(const std::string& inserted) {
  const QSignalBlocker block(recipeEditor_);
  QTextCursor cursor = recipeEditor_->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString(inserted));
  recipeEditor_->setTextCursor(cursor);
}

void MainWindow::recipeTextReplaced() {
  const QSignalBlocker block(recipeEditor_);
  recipeEditor_->setPlainText(QString::fromStdString(wb_.recipeText));
}

void MainWindow::discardPendingEvents() {
  // Change events of the program's own control changes never reach the dispatcher (the
  // controls are set with their signals blocked); what is still queued is user input
  // made during the long action, which is dropped here.
  InputDropper dropper;
  qApp->installEventFilter(&dropper);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&dropper);
}

void MainWindow::syncPanel() {
  const PanelState& p = wb_.panel;
  auto setText = [](QLineEdit* field, const std::string& text, bool enabled) {
    const QSignalBlocker block(field);
    const QString value = QString::fromStdString(text);
    if (field->text() != value) field->setText(value);
    field->setEnabled(enabled);
  };
  setText(frequencyField_, p.frequencyText, p.frequencyEnabled);
  setText(freqStopField_, p.freqStopText, p.freqStopEnabled());
  setText(dtmfField_, p.dtmfText, true);
  {
    const QSignalBlocker block(styleCombo_);
    styleCombo_->setCurrentIndex(p.styleIndex);
  }
  if (durationSlider_->value() != p.durationSliderValue) {
    durationSlider_->handleSliderEvent(CanvasSlider::EventType::LeftButtonDown, p.durationSliderValue);
  }
  if (amplitudeSlider_->value() != p.amplitudeSliderValue) {
    amplitudeSlider_->handleSliderEvent(CanvasSlider::EventType::LeftButtonDown, p.amplitudeSliderValue);
  }
  durationSlider_->setEnabled(p.durationSliderEnabled());
  durationValueLabel_->setText(QString::fromStdString(p.durationLabel));
  amplitudeValueLabel_->setText(QString::fromStdString(p.amplitudeLabel));
  sweepButton_->setToggleState(p.sweepOn);
  fadeInButton_->setToggleState(p.fadeInOn);
  fadeOutButton_->setToggleState(p.fadeOutOn);
  for (int i = 0; i < kNoteCount; ++i) {
    noteButtons_[static_cast<std::size_t>(i)]->setToggleState(p.notesOn[static_cast<std::size_t>(i)]);
  }
  buildWaveformButton_->setToggleState(p.buildWaveformOn);
  buildChordButton_->setToggleState(p.buildChordOn);
  dtmfSendButton_->setToggleState(p.dtmfSendOn);
  pane(BufferId::Single).loopButton->setToggleState(p.singleLoopOn);
  pane(BufferId::Composite).loopButton->setToggleState(p.compositeLoopOn);
  captureButton_->setToggleState(wb_.captureOn);
  dtmfDurationSpin_->setValue(p.dtmfSpinValue);
  dtmfDurationSpin_->setTextQuietly(QString::fromStdString(p.dtmfSpinLabel));
}

}  // namespace wobble
