#pragma once
// One buffer's part of the main window: its title, waveform view, span bar, view-start
// scroll bar with their labels, the overview strip under the bar, and its Play, Stop, Loop
// and Reset (Single) or Clear (Composite) buttons, each wired to its action. The strip moves
// the view through the view-start bar, so a click on it is a move of the bar. In an enlarged
// window the view and the bars take the pane's extra room and the rest keep their sizes.

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <functional>
#include <vector>

#include "app/window_panel.h"
#include "audio/audio_buffer.h"
#include "core/output_format.h"
#include "ui/image_button.h"
#include "ui/overview_strip.h"
#include "ui/span_bar.h"
#include "ui/view_start_bar.h"
#include "ui/waveform_view.h"
#include "workbench/workbench.h"

namespace wobble {

class BufferPane {
 public:
  // Builds the controls on `parent`, the Composite pane 395 pixels right of the Single
  // one. Object names start with "single" or "composite" ("singlePlayButton"); the fourth
  // button is "resetButton" or "clearButton". The span label is empty until
  // updateSpanLabel.
  // Play and Stop act on the sound output, which the window holds: `play` and `stop`.
  BufferPane(QWidget* parent, BufferId id, const QFont& viewFont, const PanelContext& context,
             std::function<void()> play, std::function<void()> stop);

  // Writes the span label for the span bar's value at `sampleRate`; gives the span in ms.
  float updateSpanLabel(int sampleRate);
  // Sets the view-start scroll range and label for `buffer`; gives the start in s.
  float refreshViewStart(const AudioBuffer& buffer, const OutputFormat& format);
  void resetScrollPosition();
  void draw(const AudioBuffer& buffer, const OutputFormat& format, bool full);
  // Draws the buffer as the Workbench holds it now.
  void draw(const Workbench& wb);
  // The view and the strip without data.
  void drawEmpty();
  // Places the controls for a pane `extraWidth` wider than at the smallest window, moved
  // `shift` pixels right, with a view `extraHeight` taller; then draws the view again as it
  // was drawn (from `wb`).
  void fit(int shift, int extraWidth, int extraHeight, const Workbench& wb);

  QLineEdit* title;
  WaveformView* view;
  QLabel* spanCaption;
  QLabel* spanLabel;
  SpanBar* spanBar;
  QLabel* viewStartLabel;
  ViewStartBar* scrollBar;
  OverviewStrip* overview;
  QLabel* viewStartCaption;
  ImageButton* loopButton;
  ImageButton* playButton;
  ImageButton* stopButton;
  // Reset on the Single pane, Clear on the Composite pane.
  ImageButton* clearButton;

 private:
  // How a control follows the pane's extra room: moved right and down, widened, made taller.
  struct Fit {
    QWidget* control;
    QRect smallest;
    bool right;
    bool down;
    bool wider;
  };
  void centreViewOn(double seconds);

  BufferId id_;
  std::vector<Fit> fits_;
  bool showingEmpty_ = true;
};

}  // namespace wobble
