#pragma once
// The generator panel: frequency, sweep end, style, amplitude and duration, the Sweep, Fade
// and Smooth switches, and Build Waveform.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>

#include "app/window_panel.h"
#include "ui/canvas_slider.h"

namespace wobble {

class GeneratorPanel : public QObject {
 public:
  GeneratorPanel(QWidget* client, const PanelContext& context);

  QLineEdit* frequencyField;
  QLineEdit* freqStopField;
  ImageButton* buildWaveformButton;
  QComboBox* styleCombo;
  CanvasSlider* durationSlider;
  QLabel* durationValueLabel;
  CanvasSlider* amplitudeSlider;
  QLabel* amplitudeValueLabel;
  ImageButton* sweepButton;
  ImageButton* fadeInButton;
  ImageButton* fadeOutButton;
  ImageButton* smoothButton;

 protected:
  // The wheel guard of the style list, and the rerun when a frequency field loses the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectControls();
  void showSettings();

  PanelContext context_;
};

}  // namespace wobble
