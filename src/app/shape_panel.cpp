#include "app/shape_panel.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>

#include "app/window_controls.h"
#include "ui/window_placement.h"
#include "workbench/build_waveform.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// Each control's caption is its number's, from the keyword's row.
struct FieldRow {
  const char* name;  // object names <name>Field and <name>Caption
  ShapeSetting setting;
  int numberIndex;
};

// The envelope's column, then the pitch's, top to bottom.
constexpr std::array<FieldRow, 6> kFieldRows{{
    {"attack", ShapeSetting::Attack, 0},
    {"decay", ShapeSetting::Decay, 0},
    {"release", ShapeSetting::Release, 0},
    {"vibratoDepth", ShapeSetting::Vibrato, 0},
    {"vibratoRate", ShapeSetting::Vibrato, 1},
    {"stepTime", ShapeSetting::PitchStep, 1},
}};

// A slider sets its keyword's first number.
struct SliderRow {
  const char* name;  // object names <name>Slider, <name>ValueLabel and <name>Caption
  ShapeSetting setting;
};

constexpr std::array<SliderRow, 3> kSliderRows{{
    {"sustain", ShapeSetting::Sustain},
    {"pitchStep", ShapeSetting::PitchStep},
    {"duty", ShapeSetting::Duty},
}};

// The window's layout in pixels: the picture across the top, the envelope's and the
// pitch's columns under it, and the duty row with Flat at the bottom.
constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 448;
constexpr int kColumnTop = 152;
constexpr int kColumnWidth = 188;
constexpr int kColumnHeight = 242;
constexpr int kRowHeight = 50;
constexpr int kDutyTop = 402;

const ShapeNumber& numberOf(ShapeSetting setting, int index) {
  return shapeKeyword(setting).numbers[static_cast<std::size_t>(index)];
}

// A canvas slider counts 1..maximum; its value v stands for the setting's min + v - 1.
int sliderValueOf(const ShapeNumber& number, int value) { return value - number.min + 1; }
int settingValueOf(const ShapeNumber& number, int sliderValue) { return sliderValue + number.min - 1; }

QString numberText(const ShapeNumber& number, int value) {
  return QString::fromStdString(shapeNumberText(number, value));
}

QString captionOf(ShapeSetting setting, int index) {
  const std::string_view caption = numberOf(setting, index).caption;
  return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

}  // namespace

ShapePanel::ShapePanel(QWidget* owner, const PanelContext& context, const QFont& controlFont, const QFont& pictureFont)
    : context_(context) {
  window = named(new QWidget(owner, Qt::Tool), "shapeWindow");
  window->setWindowTitle(QStringLiteral("Wobbletone Shape"));
  window->setFixedSize(kWindowWidth, kWindowHeight);
  window->setFont(controlFont);
  setBackground(window, kWindowColour);

  picture = named(new ShapePicture(window, 10, 10), "shapePicture");
  picture->setFont(pictureFont);

  QFrame* frame = nullptr;
  QWidget* envelope = makeContainer(window, 10, kColumnTop, kColumnWidth, kColumnHeight, frame);
  named(frame, "envelopePanel");
  named(makeCaption(envelope, 5, 2, 120, 20, QStringLiteral("Envelope")), "envelopeCaption");
  QWidget* pitch = makeContainer(window, 10 + kColumnWidth + 4, kColumnTop, kColumnWidth, kColumnHeight, frame);
  named(frame, "pitchPanel");
  named(makeCaption(pitch, 5, 2, 120, 20, QStringLiteral("Pitch")), "pitchCaption");
  for (std::size_t i = 0; i < kFieldRows.size(); ++i) makeField(i < 3 ? envelope : pitch, i, 24 + kRowHeight * (i % 3));

  // The columns end with their slider under the fields, its caption above it; duty has a
  // row of its own with the caption beside it, as the main window's sliders have.
  const int sliderCaptionY = 24 + 3 * kRowHeight;
  for (std::size_t i = 0; i < 2; ++i) {
    QWidget* column = i == 0 ? envelope : pitch;
    named(makeCaption(column, 5, sliderCaptionY, 176, 20, captionOf(kSliderRows[i].setting, 0)),
          (std::string(kSliderRows[i].name) + "Caption").c_str());
    sliders[i] = makeSlider(column, i, 5, sliderCaptionY + 19, 125);
  }
  QWidget* duty = makeContainer(window, 10, kDutyTop, 290, 36, frame);
  named(frame, "dutyPanel");
  sliders[2] = makeSlider(duty, 2, 5, 3, 145);
  sliders[2]->setToolTip(QStringLiteral("the share of each cycle a square spends high"));
  named(makeCaption(duty, 200, 8, 85, 20, captionOf(kSliderRows[2].setting, 0)), "dutyCaption");

  flatButton = named(context.button(window, 310, kDutyTop + 5, 80, 25, "Flat"), "flatButton");
  flatButton->setToolTip(QStringLiteral("every shape setting back to flat"));
  setPushColours(flatButton, 0xCDD2C5, 0xEA244C);  // as Reset, which it is for the shape
  Workbench& wb = context.wb;
  context.onClick(
      flatButton, [&wb] { clickFlatShape(wb); }, "Flat");

  // Tab goes down the envelope's column, then the pitch's, then duty and Flat.
  QWidget* previous = fields[0].edit;
  for (QWidget* next :
       std::initializer_list<QWidget*>{fields[1].edit, fields[2].edit, sliders[0], fields[3].edit, fields[4].edit,
                                       fields[5].edit, sliders[1], sliders[2], flatButton}) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  }

  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  close->setContext(Qt::WindowShortcut);
  connect(close, &QShortcut::activated, window, &QWidget::close);

  context.faces.show([this](const Workbench& wb) {
    ToneShape shape;
    readPanelShape(wb.panel, shape);
    picture->showShape(shape, panelDurationSec(wb.panel));
  });
}

void ShapePanel::makeField(QWidget* parent, std::size_t index, int y) {
  const FieldRow& row = kFieldRows[index];
  const std::string name(row.name);
  named(makeCaption(parent, 5, y, 176, 18, captionOf(row.setting, row.numberIndex)), (name + "Caption").c_str());
  Field& field = fields[index];
  field.edit = named(makeTextField(parent, 5, y + 17, 100, 25, QString()), (name + "Field").c_str());
  field.setting = row.setting;
  field.numberIndex = row.numberIndex;
  field.edit->installEventFilter(this);
  connect(field.edit, &QLineEdit::returnPressed, this, [this, index] { leaveField(fields[index]); });
  context_.faces.show(numberOf(row.setting, row.numberIndex).member,
                      [this, index](const Workbench& wb) { showField(fields[index], wb, false); });
}

CanvasSlider* ShapePanel::makeSlider(QWidget* parent, std::size_t index, int x, int y, int width) {
  const SliderRow& row = kSliderRows[index];
  const std::string name(row.name);
  const ShapeNumber& number = numberOf(row.setting, 0);
  const PanelState defaults;
  const int initial = defaults.*number.member;
  auto* label = named(makeValueLabel(parent, x, y, 35, 25, numberText(number, initial)), (name + "ValueLabel").c_str());
  auto* slider = named(new CanvasSlider(parent, x + 40, y + 2, width, 20, sliderValueOf(number, initial),
                                        sliderValueOf(number, number.max), kWindowColour),
                       (name + "Slider").c_str());
  // Assistive technology reads the value in the setting's own units, as the label shows it.
  slider->setShownUnits(1.0, number.min - 1, 0);

  Workbench& wb = context_.wb;
  const auto& event = context_.controlEvent;
  const ShapeSetting setting = row.setting;
  // A press or drag shows its value at once; only the release reruns the generator.
  connect(slider, &CanvasSlider::valueSet, this, [&wb, event, setting, &number](int value) {
    event([&wb, setting, &number, value] { setShapeNumber(wb, setting, 0, settingValueOf(number, value)); }, {});
  });
  connect(slider, &CanvasSlider::released, this,
          [&wb, event, setting](int) { event([&wb, setting] { commitShapeSetting(wb, setting); }, {}); });
  context_.faces.show(number.member, [slider, label, &number](const Workbench& wb) {
    const int value = wb.panel.*number.member;
    // A slider set by the program moves as it does for a click on that value.
    if (slider->value() != sliderValueOf(number, value)) {
      slider->handleSliderEvent(CanvasSlider::EventType::LeftButtonDown, sliderValueOf(number, value));
    }
    label->setText(numberText(number, value));
  });
  return slider;
}

void ShapePanel::showField(Field& field, const Workbench& wb, bool always) {
  const ShapeNumber& number = numberOf(field.setting, field.numberIndex);
  const int value = wb.panel.*number.member;
  // Text being typed stays while other controls work; a changed setting replaces it.
  if (!always && field.shownValue == value) return;
  const QSignalBlocker block(field.edit);
  field.edit->setText(numberText(number, value));
  field.shownValue = value;
}

void ShapePanel::leaveField(Field& field) {
  Workbench& wb = context_.wb;
  const ShapeNumber& number = numberOf(field.setting, field.numberIndex);
  const auto typed = readShapeNumber(number, field.edit->text().trimmed().toStdString());
  if (typed && *typed != wb.panel.*number.member) {
    const ShapeSetting setting = field.setting;
    const int index = field.numberIndex;
    const int value = *typed;
    context_.controlEvent(
        [&wb, setting, index, value] {
          setShapeNumber(wb, setting, index, value);
          commitShapeSetting(wb, setting);
        },
        {});
  }
  // A text that is no value in range, or the value the setting has already, changes
  // nothing: the field shows the setting again.
  showField(field, wb, true);
}

bool ShapePanel::eventFilter(QObject* watched, QEvent* event) {
  // A context menu takes the keyboard but the field keeps its place.
  if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    for (Field& field : fields) {
      if (watched == field.edit) leaveField(field);
    }
  }
  return QObject::eventFilter(watched, event);
}

void ShapePanel::open() {
  if (!placed_) {
    placed_ = true;
    // Beside the main window where the screen has room, over it where not.
    const QWidget* owner = window->parentWidget();
    window->move(owner->frameGeometry().topRight() + QPoint(8, 0));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && !screen->availableGeometry().contains(window->frameGeometry())) {
      centreOn(*window, owner->frameGeometry());
    }
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace wobble
