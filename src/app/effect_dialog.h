#pragma once
// The small dialog of an Effects menu item that takes numbers: a field for each, in the
// window's colours and fonts. Enter applies, Esc cancels; a field whose text is not a
// number in range is refused with a message in the dialog, which stays open.

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "ui/image_button.h"
#include "workbench/effect_settings.h"

namespace wobble {

class EffectDialog : public QDialog {
 public:
  // Shows the numbers of `shown`, which names the effect; the cutoff's range follows
  // `sampleRate`. Captions and fields use `fieldFont`, the buttons `buttonFont`.
  EffectDialog(QWidget* parent, const EffectSettings& shown, int sampleRate, const QFont& fieldFont,
               const QFont& buttonFont);

  // The numbers the fields held when they were applied.
  const EffectSettings& settings() const { return settings_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Reads every field; accepts the dialog when all hold numbers in range, and otherwise
  // says what the first bad one takes and gives it the keyboard.
  void apply();

  const EffectKeyword& keyword_;
  int sampleRate_;
  EffectSettings settings_;
  std::array<QLineEdit*, 2> fields_{};
  QLabel* message_ = nullptr;
  ImageButton* applyButton_ = nullptr;
  ImageButton* cancelButton_ = nullptr;
};

// What the dialog says of a field it refuses: "Cutoff [Hz] takes a number from 20 to 22049."
QString effectNumberRefusal(const EffectNumber& number, int sampleRate);

}  // namespace wobble
