/*
 * Builds the generator panel: the frequency and stop fields, the style list, the duration and
 * amplitude sliders, four switches and Build Waveform. connectControls turns user input into
 * workbench actions through the context's control event, and showSettings registers faces that
 * copy PanelState back into the widgets. An event filter swallows wheel turns over the style list
 * while it lacks focus. The same filter reports a frequency field losing the keyboard, except to a
 * popup, as a leave action. The context is kept in context_ because the filter and the connections
 * use it after construction.
 */
#include "app/generator_panel.h"

#include <QFocusEvent>
#include <QSignalBlocker>

#include "app/window_controls.h"
#include "core/panel_state.h"
#include "synth/wave_style.h"
#include "ui/drop_down_list.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// The blocker keeps the field's signals quiet while the workbench's value is written. Skipping an
// equal text keeps the user's cursor, and the enabled state is set on every call.
void setText(QLineEdit* field, const std::string& text, bool enabled) {
  const QSignalBlocker block(field);
  const QString value = QString::fromStdString(text);
  if (field->text() != value) field->setText(value);
  field->setEnabled(enabled);
}

// A slider set by the program moves as it does for a click on that value.
void setSlider(CanvasSlider* slider, int value) {
  // An equal value is skipped, so a redisplay does not replay a click on the slider.
  if (slider->value() != value) slider->handleSliderEvent(CanvasSlider::EventType::LeftButtonDown, value);
}

}  // namespace

GeneratorPanel::GeneratorPanel(QWidget* client, const PanelContext& context) : context_(context) {
  QFrame* panel = nullptr;
  QWidget* g = makeContainer(client, 15, 265, 315, 240, panel);
  named(panel, "generatorPanel");
  frequencyField = named(makeTextField(g, 10, 25, 100, 25, QStringLiteral("440")), "frequencyField");
  named(makeCaption(g, 10, 5, 120, 20, QStringLiteral("Frequency (Hz)")), "frequencyCaption");
  buildWaveformButton = named(context.button(g, 10, 200, 130, 25, "Build Waveform"), "buildWaveformButton");
  setGeneratorColours(buildWaveformButton);
  named(makeCaption(g, 135, 5, 120, 20, QStringLiteral("Style")), "styleCaption");
  styleCombo = named(new DropDownList(g), "styleCombo");
  styleCombo->setGeometry(135, 25, 125, 25);
  // The list's order is kStyleListNames' order; the index that selectStyle receives is the
  // position in that list.
  for (std::string_view name : kStyleListNames) styleCombo->addItem(QString::fromLatin1(name.data(), int(name.size())));
  styleCombo->setCurrentIndex(0);
  named(makeCaption(g, 204, 170, 110, 25, QStringLiteral("Duration[Sec]")), "durationCaption");
  durationSlider = named(new CanvasSlider(g, 50, 165, 145, 20, 10, kDurationSliderMax, kWindowColour), "durationSlider");
  durationValueLabel = named(makeValueLabel(g, 10, 165, 35, 25, QStringLiteral("1.0")), "durationValueLabel");
  named(makeCaption(g, 204, 130, 105, 25, QStringLiteral("Amplitude[%]")), "amplitudeCaption");
  amplitudeSlider =
      named(new CanvasSlider(g, 50, 125, 145, 20, 21, kAmplitudeSliderMax, kWindowColour), "amplitudeSlider");
  amplitudeValueLabel = named(makeValueLabel(g, 10, 125, 35, 25, QStringLiteral("20")), "amplitudeValueLabel");
  freqStopField = named(makeTextField(g, 10, 80, 100, 25, QStringLiteral("880")), "freqStopField");
  named(makeCaption(g, 10, 60, 110, 20, QStringLiteral("FreqStop (Hz)")), "freqStopCaption");
  sweepButton = named(context.button(g, 120, 77, 85, 30, "Sweep Off", "Sweep On"), "sweepButton");
  // The stop field starts disabled to match Sweep Off; after that, its face sets the state from
  // freqStopEnabled().
  freqStopField->setEnabled(false);
  fadeInButton = named(context.button(g, 220, 58, 75, 30, "Fade In"), "fadeInButton");
  fadeOutButton = named(context.button(g, 220, 90, 75, 30, "Fade Out"), "fadeOutButton");
  // Beside Build Waveform, whose tone it changes, lined up with the fades above.
  smoothButton = named(context.button(g, 210, 197, 85, 30, "Smooth Off", "Smooth On"), "smoothButton");
  for (ImageButton* b : {sweepButton, fadeInButton, fadeOutButton, smoothButton}) setSwitchColours(b);
  connectControls();
  showSettings();
}

void GeneratorPanel::connectControls() {
  Workbench& wb = context_.wb;
  const auto& event = context_.controlEvent;
  context_.onClick(buildWaveformButton, [&wb] { clickBuildWaveform(wb); }, "Build Waveform");
  context_.onClick(sweepButton, [&wb] { clickSweep(wb); });
  context_.onClick(fadeInButton, [&wb] { clickFadeIn(wb); });
  context_.onClick(fadeOutButton, [&wb] { clickFadeOut(wb); });
  context_.onClick(smoothButton, [&wb] { clickSmooth(wb); });
  // textEdited fires only for typing, not for setText, so the faces' writes do not loop back as
  // edits.
  connect(frequencyField, &QLineEdit::textEdited, this,
          [&wb, event](const QString& text) { event([&wb, text] { editFrequencyField(wb, text.toStdString()); }, {}); });
  connect(freqStopField, &QLineEdit::textEdited, this,
          [&wb, event](const QString& text) { event([&wb, text] { editFreqStopField(wb, text.toStdString()); }, {}); });
  // The filter is installed to see these fields lose focus; see eventFilter.
  for (QWidget* field : {frequencyField, freqStopField}) field->installEventFilter(this);

  // currentIndexChanged also fires for setCurrentIndex, which is why the styleIndex face writes
  // under a blocker.
  connect(styleCombo, &QComboBox::currentIndexChanged, this,
          [&wb, event](int index) { event([&wb, index] { selectStyle(wb, index); }, {}); });
  // A wheel turned over the list while working elsewhere (scrolling past it) must not
  // change the style, rebuild the sound and capture a line: the wheel neither gives the
  // list the focus nor reaches it without the focus.
  styleCombo->setFocusPolicy(Qt::StrongFocus);
  // Installed so eventFilter can drop wheel events while the list has no focus.
  styleCombo->installEventFilter(this);

  // A press or drag shows its value at once; only the release reruns the generator.
  connect(durationSlider, &CanvasSlider::valueSet, this,
          [&wb, event](int value) { event([&wb, value] { wb.panel.setDurationSlider(value); }, {}); });
  connect(amplitudeSlider, &CanvasSlider::valueSet, this,
          [&wb, event](int value) { event([&wb, value] { wb.panel.setAmplitudeSlider(value); }, {}); });
  connect(durationSlider, &CanvasSlider::released, this,
          [&wb, event](int) { event([&wb] { releaseDurationSlider(wb); }, {}); });
  connect(amplitudeSlider, &CanvasSlider::released, this,
          [&wb, event](int) { event([&wb] { releaseAmplitudeSlider(wb); }, {}); });
}

void GeneratorPanel::showSettings() {
  SettingFaces& faces = context_.faces;
  faces.show(&PanelState::frequencyText,
             [this](const Workbench& wb) { setText(frequencyField, wb.panel.frequencyText, wb.panel.frequencyEnabled); });
  faces.show(&PanelState::freqStopText,
             [this](const Workbench& wb) { setText(freqStopField, wb.panel.freqStopText, wb.panel.freqStopEnabled()); });
  faces.show(&PanelState::styleIndex, [this](const Workbench& wb) {
    const QSignalBlocker block(styleCombo);
    styleCombo->setCurrentIndex(wb.panel.styleIndex);
  });
  faces.show(&PanelState::durationSliderValue, [this](const Workbench& wb) {
    setSlider(durationSlider, wb.panel.durationSliderValue);
  });
  faces.show(&PanelState::amplitudeSliderValue, [this](const Workbench& wb) {
    setSlider(amplitudeSlider, wb.panel.amplitudeSliderValue);
  });
  // The duration slider's enabled state is recomputed whenever frequencyEnabled changes, from
  // durationSliderEnabled().
  faces.show(&PanelState::frequencyEnabled,
             [this](const Workbench& wb) { durationSlider->setEnabled(wb.panel.durationSliderEnabled()); });
  faces.show(&PanelState::durationLabel, [this](const Workbench& wb) {
    durationValueLabel->setText(QString::fromStdString(wb.panel.durationLabel));
  });
  faces.show(&PanelState::amplitudeLabel, [this](const Workbench& wb) {
    amplitudeValueLabel->setText(QString::fromStdString(wb.panel.amplitudeLabel));
  });
  faces.show(&PanelState::sweepOn, [this](const Workbench& wb) { sweepButton->setToggleState(wb.panel.sweepOn); });
  faces.show(&PanelState::fadeInOn, [this](const Workbench& wb) { fadeInButton->setToggleState(wb.panel.fadeInOn); });
  faces.show(&PanelState::fadeOutOn,
             [this](const Workbench& wb) { fadeOutButton->setToggleState(wb.panel.fadeOutOn); });
  faces.show(&PanelState::smoothOn, [this](const Workbench& wb) { smoothButton->setToggleState(wb.panel.smoothOn); });
  faces.show(&PanelState::buildWaveformOn,
             [this](const Workbench& wb) { buildWaveformButton->setToggleState(wb.panel.buildWaveformOn); });
}

bool GeneratorPanel::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the wheel event, so the list neither scrolls nor changes its index.
  if (event->type() == QEvent::Wheel && watched == styleCombo && !styleCombo->hasFocus()) return true;
  if (event->type() == QEvent::FocusOut && (watched == frequencyField || watched == freqStopField)) {
    // A context menu takes the keyboard but the field keeps its place.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      Workbench& wb = context_.wb;
      if (watched == frequencyField) {
        context_.controlEvent([&wb] { leaveFrequencyField(wb); }, {});
      } else {
        context_.controlEvent([&wb] { leaveFreqStopField(wb); }, {});
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace wobble
