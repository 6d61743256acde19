#include "app/control_descriptions.h"

#include <QLabel>
#include <QWidget>
#include <array>
#include <string>

#include "core/panel_state.h"
#include "ui/canvas_slider.h"
#include "ui/image_button.h"

namespace wobble {
namespace {

struct Description {
  const char* control;  // object name
  const char* name;     // accessible name; null where the control's own text says it all
  const char* caption;  // object name of the caption that labels it, or null
};

// Buttons whose face already names them ("Build Waveform", "Sweep Off", "Add") keep it: a
// toggle's name then follows the face it shows.
constexpr std::array kDescriptions{
    Description{"singleTitle", "Single buffer", nullptr},
    Description{"singleView", "Single waveform", nullptr},
    Description{"singleSpanBar", "Single span in milliseconds", "singleSpanCaption"},
    Description{"singleScrollBar", "Single view start in seconds", "singleViewStartCaption"},
    Description{"singleOverview", "Single overview", nullptr},
    Description{"singleLoopButton", "Single Loop", nullptr},
    Description{"singlePlayButton", "Single Play", nullptr},
    Description{"singleStopButton", "Single Stop", nullptr},
    Description{"compositeTitle", "Composite buffer", nullptr},
    Description{"compositeView", "Composite waveform", nullptr},
    Description{"compositeSpanBar", "Composite span in milliseconds", "compositeSpanCaption"},
    Description{"compositeScrollBar", "Composite view start in seconds", "compositeViewStartCaption"},
    Description{"compositeOverview", "Composite overview", nullptr},
    Description{"compositeLoopButton", "Composite Loop", nullptr},
    Description{"compositePlayButton", "Composite Play", nullptr},
    Description{"compositeStopButton", "Composite Stop", nullptr},
    Description{"clearButton", "Composite Clear", nullptr},
    Description{"generatorPanel", "Generator", nullptr},
    Description{"frequencyField", "Frequency in hertz", "frequencyCaption"},
    Description{"styleCombo", "Style", "styleCaption"},
    Description{"durationSlider", "Duration in seconds", "durationCaption"},
    Description{"amplitudeSlider", "Amplitude in percent", "amplitudeCaption"},
    Description{"freqStopField", "FreqStop, sweep end frequency in hertz", "freqStopCaption"},
    Description{"musicPanel", "Music", nullptr},
    Description{"dtmfPanel", "DTMF", nullptr},
    Description{"dtmfField", "DTMF keys to send", nullptr},
    Description{"dtmfDurationSpin", "DTMF tone length in seconds", nullptr},
    Description{"recipeEditor", "Recipe", "recipeCaption"},
    Description{"operationsPanel", "Operations", nullptr},
    Description{"shapePicture", "Shape of the tone: level and pitch over its length", nullptr},
    Description{"envelopePanel", "Envelope", nullptr},
    Description{"attackField", "Attack, seconds", "attackCaption"},
    Description{"decayField", "Decay, seconds", "decayCaption"},
    Description{"releaseField", "Release, seconds", "releaseCaption"},
    Description{"sustainSlider", "Sustain, percent", "sustainCaption"},
    Description{"pitchPanel", "Pitch", nullptr},
    Description{"vibratoDepthField", "Vibrato depth, cents", "vibratoDepthCaption"},
    Description{"vibratoRateField", "Vibrato rate, hertz", "vibratoRateCaption"},
    Description{"stepTimeField", "Pitch step time, seconds", "stepTimeCaption"},
    Description{"pitchStepSlider", "Pitch step, semitones", "pitchStepCaption"},
    Description{"dutyPanel", "Duty", nullptr},
    Description{"dutySlider", "Duty, percent", "dutyCaption"},
    Description{"flatButton", "Flat shape", nullptr},
};

// Buttons with an on state that the face shows. The switches (and the notes) only turn a
// setting on or off; the three generator buttons run their generator, and their on face
// marks the current one.
constexpr std::array kSwitches{
    "sweepButton",      "fadeInButton",        "fadeOutButton", "smoothButton",
    "singleLoopButton", "compositeLoopButton", "captureButton",
};
constexpr std::array kGeneratorButtons{"buildWaveformButton", "buildChordButton", "dtmfSendButton"};

template <class W>
W* find(QWidget& window, const char* name) {
  W* found = window.findChild<W*>(QLatin1String(name));
  if (found == nullptr) qWarning("no control named %s to describe", name);
  return found;
}

// "A#" is read aloud as "A number sign"; "Note A sharp" is what a musician would say.
QString noteName(std::string_view caption) {
  QString name = QStringLiteral("Note ") + QLatin1Char(caption.front());
  if (caption.size() > 1) name += QStringLiteral(" sharp");
  return name;
}

}  // namespace

void describeControls(QWidget& window) {
  for (const Description& d : kDescriptions) {
    QWidget* control = find<QWidget>(window, d.control);
    if (control == nullptr) continue;
    if (d.name != nullptr) control->setAccessibleName(QString::fromUtf8(d.name));
    if (d.caption != nullptr) {
      if (QLabel* caption = find<QLabel>(window, d.caption)) {
        caption->setBuddy(control);
        // A screen reader names a control by the caption that labels it, so the caption
        // carries the full name: "Span" alone is the same over both views, and
        // "Duration[Sec]" reads as punctuation.
        if (d.name != nullptr) caption->setAccessibleName(QString::fromUtf8(d.name));
      }
    }
  }
  for (const char* name : kSwitches) {
    if (ImageButton* button = find<ImageButton>(window, name)) button->setSwitch(true);
  }
  for (const char* name : kGeneratorButtons) {
    if (ImageButton* button = find<ImageButton>(window, name)) button->setToggle(true);
  }
  for (int i = 0; i < kNoteCount; ++i) {
    const std::string object = "noteButton" + std::to_string(i);
    if (ImageButton* note = find<ImageButton>(window, object.c_str())) {
      note->setSwitch(true);
      note->setAccessibleName(noteName(kNoteCaptions[static_cast<std::size_t>(i)]));
    }
  }
  // The labels show tenths of a second as seconds with one decimal, and percent + 1 as
  // percent.
  if (auto* duration = find<CanvasSlider>(window, "durationSlider")) duration->setShownUnits(0.1, 0.0, 1);
  if (auto* amplitude = find<CanvasSlider>(window, "amplitudeSlider")) amplitude->setShownUnits(1.0, -1.0, 0);
}

}  // namespace wobble
