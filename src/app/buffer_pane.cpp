/*
 * Builds one buffer's pane, places and resizes its controls, and keeps its waveform view, span
 * bar, view-start scroll bar and overview strip in step. The constructor takes offsets and texts
 * from a two-entry table, wires the buttons to Workbench actions, and records most controls'
 * smallest geometry in fits_ for later resizing. A span change resets the scroll position and
 * redraws, and a scroll change redraws. draw first recomputes the span label, the scroll range and
 * the view start, then renders. fit places everything again and redraws, either empty or from the
 * Workbench, as showingEmpty_ says.
 */
#include "app/buffer_pane.h"

#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/window_controls.h"
#include "ui/view_math.h"
#include "ui/view_start_bar.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// What differs between the two panes besides their place.
struct PaneText {
  // Each field picks what differs per pane; `left` is added to every x in the constructor and in
  // fit.
  const char* prefix;  // of the object names
  const char* title;
  int left;  // x offset from the Single pane
  const char* clearName;
  const char* clearText;
  int clearHeight;
  const char* clearTip;
  const char* stopTip;
  const char* playTip;
};

// The constructor and fit index this array by the BufferId's integer value, so the entries must
// stay in that enum's order, Single first.
constexpr std::array<PaneText, 2> kPanes{{
    {"single", "Single", 0, "resetButton", "Reset", 25, "restore controls to default settings",
     "Halt playback of single buffer", "Start playback of 'single' buffer"},
    {"composite", "Composite", 395, "clearButton", "Clear", 23, "clear composite waveform",
     "Halt playback of composite buffer", "Start playback of 'composite' buffer"},
}};

// The view's place within a pane. The view has no entry in fits_, so fit uses these again to move
// it.
constexpr int kViewLeft = 13;
constexpr int kViewTop = 50;

// Ticks at every step and a page step of 1, so a click beside the thumb moves one span step.
SpanBar* makeSpanBar(QWidget* parent, int x, int y) {
  auto* bar = new SpanBar(parent);
  bar->setGeometry(x, y, 170, 35);
  bar->setRange(kSpanMin, kSpanMax);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(1);
  bar->setPageStep(1);
  bar->setValue(kSpanDefault);
  return bar;
}

// These values last only until refreshViewStart sets a range computed from the buffer.
ViewStartBar* makeScrollBar(QWidget* parent, int x, int y) {
  auto* bar = new ViewStartBar(parent);
  bar->setGeometry(x, y, 265, 20);
  // Range 0..100 with page 10: the thumb can travel to 100 - 10 + 1.
  bar->setRange(0, 100 - 10 + 1);
  bar->setPageStep(10);
  bar->setValue(0);
  return bar;
}

}  // namespace

// All controls go on `parent`, not on a pane widget of their own, at the table's offset `x`. The
// lambdas below capture locals by reference and are only called during construction.
BufferPane::BufferPane(QWidget* parent, BufferId id, const QFont& viewFont, const PanelContext& context,
                       std::function<void()> play, std::function<void()> stop)
    : id_(id) {
  const PaneText& t = kPanes[static_cast<std::size_t>(id)];
  const int x = t.left;
  const QString prefix = QLatin1String(t.prefix);
  auto name = [&prefix](QWidget* widget, const char* suffix) { widget->setObjectName(prefix + QLatin1String(suffix)); };
  auto button = [&](int bx, int by, int height, const char* text, const char* tip) {
    auto* b = new ImageButton(parent, x + bx, by, 50, height, QString::fromUtf8(text), QString(), context.buttonFont);
    b->setToolTip(QString::fromUtf8(tip));
    return b;
  };

  title = makeTitleBox(parent, x + 15, 25, 85, 20, QString::fromUtf8(t.title));
  name(title, "Title");
  // The view is not added to fits_: fit moves it and sets its drawing size itself.
  view = new WaveformView(parent, x + kViewLeft, kViewTop);
  view->setFont(viewFont);
  name(view, "View");
  spanCaption = makeCaption(parent, x + 330, 3, 50, 20, QStringLiteral("Span"));
  name(spanCaption, "SpanCaption");
  spanLabel = makeValueLabel(parent, x + 310, 25, 80, 20, QString());
  name(spanLabel, "SpanLabel");
  spanBar = makeSpanBar(parent, x + 125, 15);
  name(spanBar, "SpanBar");
  viewStartLabel = makeValueLabel(parent, x + 275, 240, 115, 20, QStringLiteral(" "));
  name(viewStartLabel, "ViewStartLabel");
  scrollBar = makeScrollBar(parent, x + 125, 210);
  name(scrollBar, "ScrollBar");
  // In the 10 rows between the bar and the view-start caption: made here, so Tab reaches
  // it right after the bar.
  overview = new OverviewStrip(parent);
  overview->setGeometry(x + 125, 230, 265, 10);
  name(overview, "Overview");
  viewStartCaption = makeCaption(parent, x + 190, 240, 80, 20, QStringLiteral("View start"));
  name(viewStartCaption, "ViewStartCaption");

  loopButton = button(15, 235, 25, "Loop", "Enable continuous playback");
  name(loopButton, "LoopButton");
  setSwitchColours(loopButton);
  playButton = button(15, 208, 25, "Play", t.playTip);
  name(playButton, "PlayButton");
  setPushColours(playButton, 0x84E18C, 0x50A945);
  stopButton = button(70, 208, 25, "Stop", t.stopTip);
  name(stopButton, "StopButton");
  // Unlike the others, this name takes no "single"/"composite" prefix: it is the table's
  // "resetButton" or "clearButton" as given.
  clearButton = named(button(70, 235, t.clearHeight, t.clearText, t.clearTip), t.clearName);
  setPushColours(clearButton, 0xCDD2C5, 0xEA244C);

  // The click and signal lambdas keep a reference to this Workbench, so it must outlive the pane's
  // controls.
  Workbench& wb = context.wb;
  context.onClick(playButton, std::move(play));
  context.onClick(stopButton, std::move(stop));
  context.onClick(loopButton, [&wb, id] { clickLoop(wb, id); });
  if (id == BufferId::Single) {
    context.onClick(clearButton, [&wb] { clickReset(wb); }, "Reset");
  } else {
    context.onClick(clearButton, [&wb] { clickClear(wb); }, "Clear");
  }
  const auto& event = context.controlEvent;
  // On a span change the scroll position goes back to 0 before the label and the drawing, so draw
  // computes the new range from the start of the buffer.
  QObject::connect(spanBar, &QSlider::valueChanged, spanBar, [this, &wb, event](int) {
    event(
        [this, &wb] {
          resetScrollPosition();
          updateSpanLabel(wb.format.sampleRate);
          draw(wb);
        },
        {});
  });
  // A click, a drag or a key on the strip moves the bar, as the user moving it would.
  QObject::connect(overview, &OverviewStrip::centreRequested, overview,
                   [this](double seconds) { centreViewOn(seconds); });
  QObject::connect(overview, &OverviewStrip::stepRequested, overview,
                   [this](QAbstractSlider::SliderAction action) { scrollBar->triggerAction(action); });
  // A change of the view's pixel ratio redraws it from the Workbench.
  QObject::connect(view, &ImageFrame::pixelRatioChanged, view, [this, &wb] { draw(wb); });
  // Every scroll position change, whether from the user, the strip or centreViewOn, redraws
  // through the same event wrapper as a span change.
  QObject::connect(scrollBar, &QScrollBar::valueChanged, scrollBar,
                   [this, &wb, event](int) { event([this, &wb] { draw(wb); }, {}); });
  // Under the view: moved down by its extra height. Right of the title: with the right edge.
  for (QWidget* control : std::initializer_list<QWidget*>{title, playButton, stopButton, loopButton, clearButton}) {
    // Fit entries are {control, smallest, right, down, wider}. Here the buttons move down with the
    // extra height, the title stays put, and none of them widens.
    fits_.push_back({control, control->geometry(), false, control != title, false});
  }
  // The span caption, label and bar follow the right edge and stay at the top.
  fits_.push_back({spanCaption, spanCaption->geometry(), true, false, false});
  fits_.push_back({spanLabel, spanLabel->geometry(), true, false, false});
  fits_.push_back({spanBar, spanBar->geometry(), true, false, false});
  fits_.push_back({viewStartCaption, viewStartCaption->geometry(), true, true, false});
  fits_.push_back({viewStartLabel, viewStartLabel->geometry(), true, true, false});
  // The scroll bar and the strip move down and stretch with the extra width.
  fits_.push_back({scrollBar, scrollBar->geometry(), false, true, true});
  fits_.push_back({overview, overview->geometry(), false, true, true});

  // Registers a display for this pane's own loop flag, which sets the Loop button's toggle state
  // from the panel state.
  if (id == BufferId::Single) {
    context.faces.show(&PanelState::singleLoopOn,
                       [this](const Workbench& wb) { loopButton->setToggleState(wb.panel.singleLoopOn); });
  } else {
    context.faces.show(&PanelState::compositeLoopOn,
                       [this](const Workbench& wb) { loopButton->setToggleState(wb.panel.compositeLoopOn); });
  }
}

// The bar gets the rate and the view's current width before it converts its value, so the label
// follows resizes and rate changes.
float BufferPane::updateSpanLabel(int sampleRate) {
  spanBar->setSampleRate(sampleRate);
  spanBar->setViewWidth(view->width());
  const float spanMs = spanBar->milliseconds(spanBar->value());
  spanLabel->setText(QString::fromStdString(spanLabelText(spanMs)));
  return spanMs;
}

// With signals blocked, the scroll bar's valueChanged handler does not start a second draw.
void BufferPane::resetScrollPosition() {
  const QSignalBlocker block(scrollBar);
  scrollBar->setValue(0);
}

// Works out the span first, then the scroll range. It computes the view start twice, once for the
// range and once for the position that range allows.
float BufferPane::refreshViewStart(const AudioBuffer& buffer, const OutputFormat& format) {
  const float spanMs = updateSpanLabel(format.sampleRate);
  // The range first, then the position it may have clamped.
  ViewStart v = computeViewStart(buffer.dataSize(), format, spanMs, scrollBar->value());
  {
    const QSignalBlocker block(scrollBar);
    // The same "maximum - page + 1" rule as makeScrollBar. For example, maximum 100 and page 10
    // give 0..91. The max with 0 and 1 keeps an empty buffer at range 0..0 with page 1.
    scrollBar->setRange(0, std::max(0, v.scrollMaximum - v.scrollPage + 1));
    scrollBar->setPageStep(std::max(1, v.scrollPage));
  }
  // Each step moves half a span.
  scrollBar->setSecondsPerStep(static_cast<double>(spanMs) / 2000.0);
  // Uses the value after the range was set, which may have been pulled down into the new range.
  v = computeViewStart(buffer.dataSize(), format, spanMs, scrollBar->value());
  viewStartLabel->setText(QString::fromStdString(v.labelText));
  overview->showBuffer(buffer);
  // The strip shows the whole buffer and marks the part in view, from its start in seconds over
  // the span in seconds.
  overview->setShownPart(v.seconds, static_cast<double>(spanMs) / 1000.0);
  return v.seconds;
}

// Turns a time into a scroll position whose view starts half the strip's span earlier. For
// example, step 0.25 s, span 0.5 s and 3.0 s give start 2.75 and position 11, then clamped to the
// bar's range.
void BufferPane::centreViewOn(double seconds) {
  const double step = scrollBar->secondsPerStep();
  // A step of zero or less leaves the bar where it is rather than divide by it.
  if (step <= 0.0) return;
  const double start = seconds - overview->spanSeconds() / 2.0;
  const double position = std::clamp(std::round(start / step), static_cast<double>(scrollBar->minimum()),
                                     static_cast<double>(scrollBar->maximum()));
  // The bar's own signal runs the move, as when the user drags its thumb.
  scrollBar->setValue(static_cast<int>(position));
}

// The flag makes later fit calls keep drawing empty instead of drawing the buffer.
void BufferPane::drawEmpty() {
  showingEmpty_ = true;
  view->renderEmpty();
  overview->showEmpty();
}

// Each entry starts from its smallest rectangle. For example, the scroll bar at (125, 210,
// 265x20), with shift 0, extraWidth 40 and extraHeight 30, goes down and widens to (125, 240,
// 305x20).
void BufferPane::fit(int shift, int extraWidth, int extraHeight, const Workbench& wb) {
  for (const Fit& f : fits_) {
    QRect r = f.smallest.translated(shift + (f.right ? extraWidth : 0), f.down ? extraHeight : 0);
    if (f.wider) r.setWidth(r.width() + extraWidth);
    f.control->setGeometry(r);
  }
  // The view keeps its top and moves only with the shift, while its drawing grows by both extras.
  view->move(kViewLeft + kPanes[static_cast<std::size_t>(id_)].left + shift, kViewTop);
  view->setDrawingSize(kViewWidth + extraWidth, kViewHeight + extraHeight);
  // drawEmpty does not touch the span label, so it is brought up to date for the new view width
  // here.
  if (showingEmpty_) {
    updateSpanLabel(wb.format.sampleRate);
    drawEmpty();
  } else {
    draw(wb);
  }
}

// Clears the empty flag, then refreshViewStart sets the labels and the scroll range before the
// view renders from the start it returns.
void BufferPane::draw(const AudioBuffer& buffer, const OutputFormat& format, bool full) {
  showingEmpty_ = false;
  const float startSeconds = refreshViewStart(buffer, format);
  view->render(buffer, spanBar->value(), startSeconds, full);
}

void BufferPane::draw(const Workbench& wb) {
  // Picks this pane's buffer and its bit in wb.fullFlags by id.
  const int fullBit = id_ == BufferId::Single ? kSingleFullBit : kCompositeFullBit;
  draw(id_ == BufferId::Single ? wb.singleBuffer : wb.compositeBuffer, wb.format, (wb.fullFlags & fullBit) != 0);
}

}  // namespace wobble
