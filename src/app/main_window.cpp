#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimerEvent>
#include <cstdlib>

#include "core/output_format.h"
#include "app/format_menu.h"
#include "app/recipe_commands.h"
#include "app/wav_export.h"
#include "core/display_text.h"
#include "core/version.h"
#include "recipe/demos.h"
#include "recipe/run_recipe.h"
#include "ui/view_math.h"
#include "workbench/output_format_change.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

const QColor kWindowColour(0xB1, 0xC9, 0xA9);
const QColor kFieldColour(0x96, 0xDB, 0xAF);

// Heights of the window's client area below the menu bar, and the controls' fonts in
// pixels: 10 points at 96 dots per inch.
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 535;
constexpr int kTenPointPixels = 13;
// The raised frame of a container; its children are placed inside it.
constexpr int kContainerFrame = 3;

constexpr int kBlinkPeriodMs = 350;

QColor rgb(unsigned value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

void setBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::Base, colour);
  palette.setColor(QPalette::Button, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QLabel* makeCaption(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, h);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QLabel* makeValueLabel(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, h);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setLineWidth(1);
  return label;
}

QLineEdit* makeTitleBox(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* box = new QLineEdit(text, parent);
  box->setGeometry(x, y, w, h);
  box->setReadOnly(true);
  box->setFrame(false);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

QLineEdit* makeTextField(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setGeometry(x, y, w, h);
  return field;
}

// A container with a raised frame; returns the inner widget that holds its children, so
// their positions count from inside the frame.
QWidget* makeContainer(QWidget* parent, int x, int y, int w, int h, QFrame*& frame) {
  frame = new QFrame(parent);
  frame->setGeometry(x, y, w, h);
  frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
  auto* inner = new QWidget(frame);
  inner->setGeometry(kContainerFrame, kContainerFrame, w - 2 * kContainerFrame, h - 2 * kContainerFrame);
  return inner;
}

QSlider* makeSpanBar(QWidget* parent, int x, int y) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setGeometry(x, y, 170, 35);
  bar->setRange(kSpanMin, kSpanMax);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(1);
  bar->setPageStep(1);
  bar->setValue(kSpanDefault);
  return bar;
}

QScrollBar* makeScrollBar(QWidget* parent, int x, int y) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setGeometry(x, y, 265, 20);
  // Range 0..100 with page 10: the thumb can travel to 100 - 10 + 1.
  bar->setRange(0, 100 - 10 + 1);
  bar->setPageStep(10);
  bar->setValue(0);
  bar->setFocusPolicy(Qt::NoFocus);
  return bar;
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
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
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
  wb_.lastDtmfDuration = 0.1f;
  wb_.blinkingButton = BlinkButton::None;
  createControls();
  setTooltips();
  setBackgroundColours();
  connectControls();

  // The window: 800 x 535 below the menu bar, the status bar over the bottom of that.
  client_->setFixedSize(kClientWidth, kClientHeight - statusBar()->sizeHint().height());
  setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    move(available.center() - QPoint(kClientWidth / 2, (menuBar()->sizeHint().height() + kClientHeight) / 2));
  }

  startUpBuffers(wb_);
  singlePlayButton->setFocus();  // refused while the button is disabled by its empty look
  syncPanel();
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
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  addCommand(file, kSaveSingle, QStringLiteral("SaveSingle"));
  addCommand(file, kSaveComposite, QStringLiteral("SaveComposite"));
  addCommand(file, kExit, QStringLiteral("Exit"));

  QMenu* options = bar->addMenu(QStringLiteral("Options"));
  QMenu* channels = options->addMenu(QStringLiteral("channels"));
  addCommand(channels, 0, QStringLiteral("mono"))->setCheckable(true);
  addCommand(channels, 1, QStringLiteral("stereo"))->setCheckable(true);
  statusFields_[0]->setText(QString::fromStdString(startupChannelsText(wb_.format)));
  QMenu* resolution = options->addMenu(QStringLiteral("resolution"));
  addCommand(resolution, 2, QStringLiteral("8 bits"))->setCheckable(true);
  addCommand(resolution, 3, QStringLiteral("16 bits"))->setCheckable(true);
  statusFields_[1]->setText(QString::fromStdString(startupResolutionText(wb_.format)));
  QMenu* rate = options->addMenu(QStringLiteral("sample rate"));
  for (int id = kFirstRateCommand; id <= kLastFormatCommand; ++id) {
    const std::string_view text = kSampleRates[static_cast<std::size_t>(id - kFirstRateCommand)].text;
    addCommand(rate, id, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())))->setCheckable(true);
  }
  statusFields_[2]->setText(QString::fromStdString(startupSampleRateText(wb_.format)));
  commandAction(0)->setChecked(wb_.format.channels == 1);
  commandAction(1)->setChecked(wb_.format.channels == 2);
  commandAction(2)->setChecked(wb_.format.bytesPerSample == 1);
  commandAction(3)->setChecked(wb_.format.bytesPerSample != 1);
  for (int id = kFirstRateCommand; id <= kLastFormatCommand; ++id) {
    commandAction(id)->setChecked(kSampleRates[static_cast<std::size_t>(id - kFirstRateCommand)].rate ==
                                  wb_.format.sampleRate);
  }

  QMenu* recipe = bar->addMenu(QStringLiteral("Recipe"));
  addCommand(recipe, kLoadRecipe, QStringLiteral("load recipe"));
  addCommand(recipe, kSaveRecipe, QStringLiteral("save recipe"));

  QMenu* demo = bar->addMenu(QStringLiteral("Demo"));
  for (int id = kFirstDemo; id <= kLastDemo; ++id) {
    addCommand(demo, id, QStringLiteral("Demo %1").arg(id - kFirstDemo + 1, 2, 10, QLatin1Char('0')));
  }

  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  addCommand(help, kHelp, QStringLiteral("Help...   F1"));
  addCommand(help, kAbout, QStringLiteral("About"));
}

QAction* MainWindow::commandAction(int id) const {
  for (QAction* action : commandActions_) {
    if (action->data().toInt() == id) return action;
  }
  return nullptr;
}

void MainWindow::createControls() {
  QWidget* w = client_;
  auto button = [this](QWidget* parent, int x, int y, int width, int height, const char* off,
                       const char* on = "") {
    return new ImageButton(parent, x, y, width, height, QString::fromUtf8(off), QString::fromUtf8(on),
                           buttonFont_);
  };

  // Group 1: the two views with their span bars and view-start scroll bars.
  singleTitle = makeTitleBox(w, 15, 25, 85, 20, QStringLiteral("Single"));
  singleView = new WaveformView(w, 13, 50);
  singleView->setFont(viewFont_);
  singleSpanCaption = makeCaption(w, 330, 3, 50, 20, QStringLiteral("Span"));
  singleSpanLabel = makeValueLabel(w, 310, 25, 80, 20, QString());
  singleSpanBar = makeSpanBar(w, 125, 15);
  updateSpanLabel(BufferId::Single);
  singleViewStartLabel = makeValueLabel(w, 275, 240, 115, 20, QStringLiteral(" "));
  singleScrollBar = makeScrollBar(w, 125, 210);
  singleViewStartCaption = makeCaption(w, 190, 240, 80, 20, QStringLiteral("View start"));
  compositeTitle = makeTitleBox(w, 410, 25, 85, 20, QStringLiteral("Composite"));
  compositeView = new WaveformView(w, 408, 50);
  compositeView->setFont(viewFont_);
  compositeSpanCaption = makeCaption(w, 725, 3, 50, 20, QStringLiteral("Span"));
  compositeSpanLabel = makeValueLabel(w, 705, 25, 80, 20, QString());
  compositeSpanBar = makeSpanBar(w, 520, 15);
  updateSpanLabel(BufferId::Composite);
  compositeViewStartLabel = makeValueLabel(w, 670, 240, 115, 20, QStringLiteral(" "));
  compositeScrollBar = makeScrollBar(w, 520, 210);
  compositeViewStartCaption = makeCaption(w, 585, 240, 80, 20, QStringLiteral("View start"));

  // Group 2: the generator panel.
  QWidget* g = makeContainer(w, 15, 265, 315, 240, generatorPanel);
  frequencyField = makeTextField(g, 10, 25, 100, 25, QStringLiteral("440"));
  frequencyCaption = makeCaption(g, 10, 5, 120, 20, QStringLiteral("Frequency (Hz)"));
  buildWaveformButton = button(g, 10, 200, 130, 25, "Build Waveform");
  styleCaption = makeCaption(g, 135, 5, 120, 20, QStringLiteral("Style"));
  styleCombo = new QComboBox(g);
  styleCombo->setGeometry(135, 25, 125, 25);
  for (std::string_view name : kStyleNames) styleCombo->addItem(QString::fromLatin1(name.data(), int(name.size())));
  styleCombo->setCurrentIndex(0);
  durationCaption = makeCaption(g, 204, 170, 110, 25, QStringLiteral("Duration[Sec]"));
  durationSlider = new CanvasSlider(g, 50, 165, 145, 20, 10, kDurationSliderMax, kWindowColour);
  checkInit(durationSlider != nullptr ? 1 : 0, QStringLiteral("SliderGadget"));
  durationValueLabel = makeValueLabel(g, 10, 165, 35, 25, QStringLiteral("1.0"));
  amplitudeCaption = makeCaption(g, 204, 130, 105, 25, QStringLiteral("Amplitude[%]"));
  amplitudeSlider = new CanvasSlider(g, 50, 125, 145, 20, 21, kAmplitudeSliderMax, kWindowColour);
  checkInit(amplitudeSlider != nullptr ? 1 : 0, QStringLiteral("SliderGadget"));
  amplitudeValueLabel = makeValueLabel(g, 10, 125, 35, 25, QStringLiteral("20"));
  freqStopField = makeTextField(g, 10, 80, 100, 25, QStringLiteral("880"));
  freqStopCaption = makeCaption(g, 10, 60, 110, 20, QStringLiteral("FreqStop (Hz)"));
  sweepButton = button(g, 120, 77, 85, 30, "Sweep Off", "Sweep On");
  freqStopField->setEnabled(false);
  fadeInButton = button(g, 220, 58, 75, 30, "Fade In");
  fadeOutButton = button(g, 220, 90, 75, 30, "Fade Out");

  // Group 3: playback and capture.
  singleLoopButton = button(w, 15, 235, 50, 25, "Loop");
  compositeLoopButton = button(w, 410, 235, 50, 25, "Loop");
  captureButton = button(w, 338, 480, 115, 25, "Capture Off", "Capture On");
  singlePlayButton = button(w, 15, 208, 50, 25, "Play");
  compositePlayButton = button(w, 410, 208, 50, 25, "Play");
  singleStopButton = button(w, 70, 208, 50, 25, "Stop");
  compositeStopButton = button(w, 465, 208, 50, 25, "Stop");
  resetButton = button(w, 70, 235, 50, 25, "Reset");
  clearButton = button(w, 465, 235, 50, 23, "Clear");

  // Group 4: the note buttons, three columns of four filled column by column.
  QWidget* m = makeContainer(w, 338, 265, 115, 210, musicPanel);
  musicCaption = makeCaption(m, 5, 2, 50, 22, QStringLiteral("Music"));
  for (int i = 0; i < kNoteCount; ++i) {
    const std::string caption(kNoteCaptions[static_cast<std::size_t>(i)]);
    noteButtons[static_cast<std::size_t>(i)] = button(m, 5 + 35 * (i / 4), 25 + 35 * (i % 4), 30, 25, caption.c_str());
  }
  buildChordButton = button(m, 5, 170, 100, 25, "Build Chord");

  // Group 5: DTMF.
  QWidget* d = makeContainer(w, 535, 270, 165, 70, dtmfPanel);
  dtmfField = makeTextField(d, 5, 5, 150, 25, QStringLiteral("867-5309"));
  dtmfSendButton = button(d, 5, 35, 90, 25, "DTMF Send");
  dtmfDurationSpin = new DtmfSpinBox(d);
  dtmfDurationSpin->setGeometry(100, 35, 55, 25);
  dtmfDurationSpin->setValue(1);
  dtmfDurationSpin->setTextQuietly(QString::fromStdString(dtmfSpinText(1)));

  // Group 6: the recipe.
  recipeCaption = makeCaption(w, 460, 325, 55, 20, QStringLiteral("Recipe"));
  recipeEditor = new QTextEdit(w);
  recipeEditor->setGeometry(460, 345, 240, 130);
  recipeEditor->setAcceptRichText(false);
  recipeEditor->setLineWrapMode(QTextEdit::NoWrap);
  recipeEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  recipeEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  recipeEditor->setTabChangesFocus(true);
  buildRecipeButton = button(w, 460, 480, 105, 25, "Build Recipe");
  eraseRecipeButton = button(w, 595, 480, 105, 25, "Erase Recipe");

  // Group 7: the operations.
  QWidget* o = makeContainer(w, 710, 270, 78, 205, operationsPanel);
  addButton = button(o, 6, 5, 60, 25, "Add");
  appendButton = button(o, 6, 38, 60, 25, "Append");
  multButton = button(o, 6, 71, 60, 25, "Mult");
  mirrorButton = button(o, 6, 104, 60, 25, "Mirror");
  plus3dBButton = button(o, 6, 137, 60, 25, "+3dB");
  minus3dBButton = button(o, 6, 170, 60, 25, "-3dB");

  // Button colours; "copy" gives the on face the off face's colours.
  for (ImageButton* b : {buildWaveformButton, buildChordButton, dtmfSendButton}) {
    b->setButtonColors(FaceColor::set(rgb(0x15E290)), FaceColor::set(rgb(0x15679B)),
                       FaceColor::set(rgb(0xFFFF68)), FaceColor::set(rgb(0xC9FF14)));
    b->setButtonTextColors(FaceColor::set(rgb(0xFFFFFF)), FaceColor::set(rgb(0x000000)));
  }
  for (ImageButton* b : {sweepButton, fadeInButton, fadeOutButton, singleLoopButton, compositeLoopButton, captureButton}) {
    b->setButtonColors(FaceColor::set(rgb(0x6D9447)), FaceColor::set(rgb(0x718547)),
                       FaceColor::set(rgb(0xFDFFD4)), FaceColor::set(rgb(0xF4AA22)));
  }
  for (ImageButton* b : {singlePlayButton, compositePlayButton}) {
    b->setButtonColors(FaceColor::set(rgb(0x84E18C)), FaceColor::set(rgb(0x50A945)), copyOffColor, copyOffColor);
  }
  for (ImageButton* b : {resetButton, clearButton}) {
    b->setButtonColors(FaceColor::set(rgb(0xCDD2C5)), FaceColor::set(rgb(0xEA244C)), copyOffColor, copyOffColor);
  }
  for (ImageButton* b : {buildRecipeButton, eraseRecipeButton}) {
    b->setButtonColors(FaceColor::set(rgb(0xDDD38F)), FaceColor::set(rgb(0x53D3CF)), copyOffColor, copyOffColor);
  }
}

void MainWindow::setTooltips() {
  resetButton->setToolTip(QStringLiteral("restore controls to default settings"));
  addButton->setToolTip(QStringLiteral("add single To composite"));
  multButton->setToolTip(QStringLiteral("multiply single and composite"));
  appendButton->setToolTip(QStringLiteral("append single to composite"));
  mirrorButton->setToolTip(QStringLiteral("mirror data in composite buffer"));
  plus3dBButton->setToolTip(QStringLiteral("increase amplitude by 3dB"));
  minus3dBButton->setToolTip(QStringLiteral("decrease amplitude by 3dB"));
  clearButton->setToolTip(QStringLiteral("clear composite waveform"));
  eraseRecipeButton->setToolTip(QStringLiteral("erase recipe"));
  dtmfField->setToolTip(QStringLiteral("valid chars = 0-9, A-D, *, #, ., -"));
  dtmfSendButton->setToolTip(QStringLiteral("build the DTMF string"));
  dtmfDurationSpin->setToolTip(QStringLiteral("tone duration (seconds)"));
  singleStopButton->setToolTip(QStringLiteral("Halt playback of single buffer"));
  compositeStopButton->setToolTip(QStringLiteral("Halt playback of composite buffer"));
  singleLoopButton->setToolTip(QStringLiteral("Enable continuous playback"));
  compositeLoopButton->setToolTip(QStringLiteral("Enable continuous playback"));
  singlePlayButton->setToolTip(QStringLiteral("Start playback of 'single' buffer"));
  compositePlayButton->setToolTip(QStringLiteral("Start playback of 'composite' buffer"));
}

void MainWindow::setBackgroundColours() {
  for (QWidget* widget : std::initializer_list<QWidget*>{
           generatorPanel, musicPanel, dtmfPanel, operationsPanel, singleSpanCaption, compositeSpanCaption,
           singleViewStartCaption, compositeViewStartCaption, frequencyCaption, freqStopCaption, styleCaption,
           durationCaption, amplitudeCaption, musicCaption, recipeCaption, singleTitle, compositeTitle,
           singleSpanLabel, compositeSpanLabel, singleViewStartLabel, compositeViewStartLabel, durationValueLabel,
           amplitudeValueLabel}) {
    setBackground(widget, kWindowColour);
  }
  for (QWidget* widget : std::initializer_list<QWidget*>{frequencyField, freqStopField, dtmfField,
                                                           dtmfDurationSpin, recipeEditor}) {
    setBackground(widget, kFieldColour);
  }
}

void MainWindow::connectControls() {
  auto onClick = [this](ImageButton* b, std::function<void()> action) {
    connect(b, &QAbstractButton::clicked, this, [this, action] { controlEvent(action); });
  };
  onClick(buildWaveformButton, [this] { clickBuildWaveform(wb_); });
  onClick(buildChordButton, [this] { clickBuildChord(wb_); });
  onClick(dtmfSendButton, [this] { clickDtmfSend(wb_); });
  onClick(singlePlayButton, [this] { playBuffer(BufferId::Single); });
  onClick(compositePlayButton, [this] { playBuffer(BufferId::Composite); });
  onClick(singleStopButton, [this] { stopSoundSlot(BufferId::Single); });
  onClick(compositeStopButton, [this] { stopSoundSlot(BufferId::Composite); });
  onClick(singleLoopButton, [this] { clickLoop(wb_, BufferId::Single); });
  onClick(compositeLoopButton, [this] { clickLoop(wb_, BufferId::Composite); });
  onClick(addButton, [this] { clickOperation(wb_, BufferOperation::Add); });
  onClick(appendButton, [this] { clickOperation(wb_, BufferOperation::Append); });
  onClick(multButton, [this] { clickOperation(wb_, BufferOperation::Mult); });
  onClick(mirrorButton, [this] { clickOperation(wb_, BufferOperation::Mirror); });
  onClick(plus3dBButton, [this] { clickOperation(wb_, BufferOperation::Plus3dB); });
  onClick(minus3dBButton, [this] { clickOperation(wb_, BufferOperation::Minus3dB); });
  onClick(clearButton, [this] { clickClear(wb_); });
  onClick(captureButton, [this] { clickCapture(wb_); });
  onClick(eraseRecipeButton, [this] { clickEraseRecipe(wb_); });
  onClick(sweepButton, [this] { clickSweep(wb_); });
  onClick(fadeInButton, [this] { clickFadeIn(wb_); });
  onClick(fadeOutButton, [this] { clickFadeOut(wb_); });
  onClick(buildRecipeButton, [this] { runRecipe(wb_); });
  onClick(resetButton, [this] { clickReset(wb_); });
  for (int i = 0; i < kNoteCount; ++i) {
    onClick(noteButtons[static_cast<std::size_t>(i)], [this, i] { clickNote(wb_, i); });
  }

  connect(frequencyField, &QLineEdit::textEdited, this,
          [this](const QString& text) { controlEvent([this, text] { editFrequencyField(wb_, text.toStdString()); }); });
  connect(freqStopField, &QLineEdit::textEdited, this,
          [this](const QString& text) { controlEvent([this, text] { editFreqStopField(wb_, text.toStdString()); }); });
  connect(dtmfField, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The field turns typed letters into capitals.
    const QString upper = text.toUpper();
    if (upper != text) {
      const QSignalBlocker block(dtmfField);
      const int cursor = dtmfField->cursorPosition();
      dtmfField->setText(upper);
      dtmfField->setCursorPosition(cursor);
    }
    controlEvent([this, upper] { editDtmfField(wb_, upper.toStdString()); });
  });
  frequencyField->installEventFilter(this);
  freqStopField->installEventFilter(this);

  connect(styleCombo, &QComboBox::currentIndexChanged, this,
          [this](int index) { controlEvent([this, index] { selectStyle(wb_, index); }); });
  // A wheel turned over the list while working elsewhere (scrolling past it) must not
  // change the style, rebuild the sound and capture a line: the wheel neither gives the
  // list the focus nor reaches it without the focus.
  styleCombo->setFocusPolicy(Qt::StrongFocus);
  styleCombo->installEventFilter(this);

  connect(dtmfDurationSpin, &DtmfSpinBox::textEditedByUser, this, [this](const QString& text) {
    controlEvent([this, text] { editDtmfSpinText(wb_, text.toStdString()); });
  });
  connect(dtmfDurationSpin, &DtmfSpinBox::stepped, this,
          [this](int steps) { controlEvent([this, steps] { stepDtmfSpin(wb_, steps); }); });

  // A press or drag shows its value at once; only the release reruns the generator.
  connect(durationSlider, &CanvasSlider::valueSet, this, [this](int value) {
    controlEvent([this, value] { wb_.panel.setDurationSlider(value); });
  });
  connect(amplitudeSlider, &CanvasSlider::valueSet, this, [this](int value) {
    controlEvent([this, value] { wb_.panel.setAmplitudeSlider(value); });
  });
  connect(durationSlider, &CanvasSlider::released, this,
          [this](int) { controlEvent([this] { releaseDurationSlider(wb_); }); });
  connect(amplitudeSlider, &CanvasSlider::released, this,
          [this](int) { controlEvent([this] { releaseAmplitudeSlider(wb_); }); });

  auto onSpan = [this](QSlider* bar, BufferId id) {
    connect(bar, &QSlider::valueChanged, this, [this, id](int) {
      controlEvent([this, id] {
        resetScrollPosition(id);
        updateSpanLabel(id);
        drawBufferView(id);
      });
    });
  };
  onSpan(singleSpanBar, BufferId::Single);
  onSpan(compositeSpanBar, BufferId::Composite);
  connect(singleScrollBar, &QScrollBar::valueChanged, this,
          [this](int) { controlEvent([this] { drawBufferView(BufferId::Single); }); });
  connect(compositeScrollBar, &QScrollBar::valueChanged, this,
          [this](int) { controlEvent([this] { drawBufferView(BufferId::Composite); }); });

  connect(recipeEditor, &QTextEdit::textChanged, this, [this] { wb_.recipeText = recipeTextFromEditor(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched == styleCombo && !styleCombo->hasFocus()) {
    return true;
  }
  if (event->type() == QEvent::FocusOut && (watched == frequencyField || watched == freqStopField)) {
    const auto* focus = static_cast<QFocusEvent*>(event);
    // A context menu takes the keyboard but the field keeps its place.
    if (focus->reason() != Qt::PopupFocusReason && !shuttingDown_) {
      if (watched == frequencyField) {
        controlEvent([this] { leaveFrequencyField(wb_); });
      } else {
        controlEvent([this] { leaveFreqStopField(wb_); });
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::controlEvent(const std::function<void()>& action) {
  if (shuttingDown_) return;
  maintainEnterShortcut();
  action();
  syncPanel();
}

void MainWindow::maintainEnterShortcut() {
  const bool inEditor = QApplication::focusWidget() == recipeEditor;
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
    changeOutputFormat(id);
    return;
  }
  switch (id) {
    case kExit:
      shutdown();
      break;
    case kAbout:
      showAbout();
      break;
    case kSaveSingle:
      saveBufferAsWav(wb_.singleBuffer, QStringLiteral("single.wav"), dialogs_);
      break;
    case kSaveComposite:
      saveBufferAsWav(wb_.compositeBuffer, QStringLiteral("composite.wav"), dialogs_);
      break;
    case kLoadRecipe:
      loadRecipeFile(wb_, dialogs_, programFolder);
      break;
    case kSaveRecipe:
      saveRecipeFile(wb_, dialogs_, programFolder);
      break;
    case kHelp:
    case kHelpKey:
      openHelpWindow();
      break;
    case kEnterKey:
      enterAction();
      break;
    default:
      if (id >= kFirstDemo && id <= kLastDemo) {
        loadDemo(wb_, id - kFirstDemo + 1);
        syncPanel();
      }
      break;
  }
}

void MainWindow::enterAction() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == frequencyField || focus == freqStopField) {
    // Leaving the field reruns the generator and captures it, as any focus loss does.
    singleStopButton->setFocus(Qt::OtherFocusReason);
  } else if (focus == singlePlayButton) {
    controlEvent([this] { playBuffer(BufferId::Single); });
  } else if (focus == singleStopButton) {
    controlEvent([this] { stopSoundSlot(BufferId::Single); });
  } else if (focus == dtmfDurationSpin || (focus != nullptr && focus->parentWidget() == dtmfDurationSpin)) {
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
  if (id <= 1) {
    commandAction(0)->setChecked(id == 0);
    commandAction(1)->setChecked(id == 1);
  } else if (id <= 3) {
    commandAction(2)->setChecked(id == 2);
    commandAction(3)->setChecked(id == 3);
  } else {
    for (int item = kFirstRateCommand; item <= kLastFormatCommand; ++item) commandAction(item)->setChecked(item == id);
  }
  wobble::changeOutputFormat(wb_, *formatAfterCommand(wb_.format, id));
  // Both sounds were freed by the clears; the output follows the new rate.
  checkInit(sound_.useSampleRate(wb_.format.sampleRate) ? 1 : 0, QStringLiteral("InitSound"));
  statusFields_[static_cast<std::size_t>(formatCommandStatusField(id))]->setText(
      QString::fromStdString(formatCommandStatusText(id)));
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
  QString text = recipeEditor->document()->toRawText();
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
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    move(screen->availableGeometry().center() - frameGeometry().center() + pos());
  }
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
    case BlinkButton::BuildChord: return buildChordButton;
    case BlinkButton::DtmfSend: return dtmfSendButton;
    case BlinkButton::None: return nullptr;
  }
  return nullptr;
}

ImageButton* MainWindow::playButton(BufferId id) const {
  return id == BufferId::Single ? singlePlayButton : compositePlayButton;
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
  ImageButton* b = playButton(id);
  b->setEmptyLook(!hasData);
  b->hasData = hasData;
}

void MainWindow::resetScrollPosition(BufferId id) {
  QScrollBar* bar = id == BufferId::Single ? singleScrollBar : compositeScrollBar;
  const QSignalBlocker block(bar);
  bar->setValue(0);
}

float MainWindow::updateSpanLabel(BufferId id) {
  QSlider* bar = id == BufferId::Single ? singleSpanBar : compositeSpanBar;
  QLabel* label = id == BufferId::Single ? singleSpanLabel : compositeSpanLabel;
  const float spanMs = spanMilliseconds(bar->value(), wb_.format.sampleRate);
  label->setText(QString::fromStdString(spanLabelText(spanMs)));
  return spanMs;
}

void MainWindow::updateViewStart(BufferId id) { refreshViewStart(id); }

float MainWindow::refreshViewStart(BufferId id) {
  QScrollBar* bar = id == BufferId::Single ? singleScrollBar : compositeScrollBar;
  QLabel* label = id == BufferId::Single ? singleViewStartLabel : compositeViewStartLabel;
  const float spanMs = updateSpanLabel(id);
  // The range first, then the position it may have clamped.
  ViewStart v = computeViewStart(wb_.buffer(id).dataSize(), wb_.format, spanMs, bar->value());
  {
    const QSignalBlocker block(bar);
    bar->setRange(0, std::max(0, v.scrollMaximum - v.scrollPage + 1));
    bar->setPageStep(std::max(1, v.scrollPage));
  }
  v = computeViewStart(wb_.buffer(id).dataSize(), wb_.format, spanMs, bar->value());
  label->setText(QString::fromStdString(v.labelText));
  return v.seconds;
}

void MainWindow::drawBufferView(BufferId id) {
  QSlider* span = id == BufferId::Single ? singleSpanBar : compositeSpanBar;
  WaveformView* view = id == BufferId::Single ? singleView : compositeView;
  const int fullBit = id == BufferId::Single ? kSingleFullBit : kCompositeFullBit;
  const float startSeconds = refreshViewStart(id);
  view->render(wb_.buffer(id), span->value(), startSeconds, (wb_.fullFlags & fullBit) != 0);
}

void MainWindow::drawEmptyView(BufferId id) {
  (id == BufferId::Single ? singleView : compositeView)->renderEmpty();
}

void MainWindow::updateSpanLabels() {
  updateSpanLabel(BufferId::Single);
  updateSpanLabel(BufferId::Composite);
}

void MainWindow::panelChanged() { syncPanel(); }

void MainWindow::recipeTextAppended(const std::string& inserted) {
  const QSignalBlocker block(recipeEditor);
  QTextCursor cursor = recipeEditor->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString(inserted));
  recipeEditor->setTextCursor(cursor);
}

void MainWindow::recipeTextReplaced() {
  const QSignalBlocker block(recipeEditor);
  recipeEditor->setPlainText(QString::fromStdString(wb_.recipeText));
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
  setText(frequencyField, p.frequencyText, p.frequencyEnabled);
  setText(freqStopField, p.freqStopText, p.freqStopEnabled);
  setText(dtmfField, p.dtmfText, true);
  {
    const QSignalBlocker block(styleCombo);
    styleCombo->setCurrentIndex(p.styleIndex);
  }
  if (durationSlider->value() != p.durationSliderValue) {
    durationSlider->handleSliderEvent(CanvasSlider::EventType::LeftButtonDown, p.durationSliderValue);
  }
  if (amplitudeSlider->value() != p.amplitudeSliderValue) {
    amplitudeSlider->handleSliderEvent(CanvasSlider::EventType::LeftButtonDown, p.amplitudeSliderValue);
  }
  durationSlider->setEnabled(p.durationSliderEnabled);
  durationValueLabel->setText(QString::fromStdString(p.durationLabel));
  amplitudeValueLabel->setText(QString::fromStdString(p.amplitudeLabel));
  sweepButton->setToggleState(p.sweepOn);
  fadeInButton->setToggleState(p.fadeInOn);
  fadeOutButton->setToggleState(p.fadeOutOn);
  for (int i = 0; i < kNoteCount; ++i) {
    noteButtons[static_cast<std::size_t>(i)]->setToggleState(p.notesOn[static_cast<std::size_t>(i)]);
  }
  buildWaveformButton->setToggleState(p.buildWaveformOn);
  buildChordButton->setToggleState(p.buildChordOn);
  dtmfSendButton->setToggleState(p.dtmfSendOn);
  singleLoopButton->setToggleState(p.singleLoopOn);
  compositeLoopButton->setToggleState(p.compositeLoopOn);
  captureButton->setToggleState(p.captureButtonOn);
  dtmfDurationSpin->setValue(p.dtmfSpinValue);
  dtmfDurationSpin->setTextQuietly(QString::fromStdString(p.dtmfSpinLabel));
}

}  // namespace wobble
