/*
 * Builds a modal dialog with one caption and field row per number of an effect keyword, a dark red
 * message line, and Apply and Cancel buttons. Apply reads every field through readEffectNumber
 * into a copy of the settings. The dialog stores that copy and accepts only when all fields read;
 * otherwise it shows the refusal for the first bad field and puts the keyboard there. Enter is
 * routed by focus, to reject on Cancel and to apply everywhere else.
 */
#include "app/effect_dialog.h"

#include <QApplication>
#include <QKeyEvent>

#include "app/window_controls.h"

namespace wobble {
namespace {

// Pixels: a row per number, then the message and the buttons.
constexpr int kMargin = 15;
constexpr int kRowHeight = 35;
constexpr int kFieldX = 200;
constexpr int kWidth = 400;
constexpr int kMessageHeight = 40;
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 25;

// Dark red on the window colour: a contrast of 5.3:1, above the 4.5:1 that WCAG AA asks of
// text.
const QColor kMessageColour(0x8B, 0x00, 0x00);

QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The range ends go through effectNumberText, so they read as the fields write numbers; the top
// end comes from effectNumberMax, which takes the sample rate.
QString effectNumberRefusal(const EffectNumber& number, int sampleRate) {
  return QStringLiteral("%1 takes a number from %2 to %3.")
      .arg(textOf(number.caption), QString::fromStdString(effectNumberText(number, number.min)),
           QString::fromStdString(effectNumberText(number, effectNumberMax(number, sampleRate))));
}

EffectDialog::EffectDialog(QWidget* parent, const EffectSettings& shown, int sampleRate, const QFont& fieldFont,
                           const QFont& buttonFont)
    : QDialog(parent), keyword_(effectKeyword(shown.effect)), sampleRate_(sampleRate), settings_(shown) {
  setObjectName(QStringLiteral("effectDialog"));
  setWindowTitle(textOf(keyword_.name));
  setModal(true);
  setFont(fieldFont);
  setBackground(this, kWindowColour);

  // y runs down the dialog: with two numbers the rows sit at 15 and 50, the message at 85, and the
  // buttons at 130, so the height is 130 + 25 + 15 = 170.
  int y = kMargin;
  // Rows are made for the first `count` numbers only; the fields_ entries past that stay null.
  for (int i = 0; i < keyword_.count; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const EffectNumber& number = keyword_.numbers[index];
    QLabel* caption = makeCaption(this, kMargin, y + 4, kFieldX - kMargin - 5, 22, textOf(number.caption));
    QLineEdit* field = makeTextField(this, kFieldX, y, kWidth - kFieldX - kMargin, 25,
                                     QString::fromStdString(effectNumberText(number, shown.values[index])));
    field->setObjectName(QStringLiteral("effectField%1").arg(i));
    // The accessible name and the buddy tie each caption to its field: screen readers announce the
    // caption, and the caption's mnemonic moves focus to the field.
    field->setAccessibleName(caption->text());
    caption->setBuddy(field);
    fields_[index] = field;
    y += kRowHeight;
  }

  message_ = named(makeCaption(this, kMargin, y, kWidth - 2 * kMargin, kMessageHeight, QString()), "effectMessage");
  message_->setWordWrap(true);
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, kMessageColour);
  message_->setPalette(palette);
  y += kMessageHeight + 5;

  const int cancelX = kWidth - kMargin - kButtonWidth;
  // Both buttons sit at the right: Cancel at 400 − 15 − 85 = 300, and Apply 10 px to its left at
  // 205.
  applyButton_ = named(new ImageButton(this, cancelX - 10 - kButtonWidth, y, kButtonWidth, kButtonHeight,
                                       QStringLiteral("Apply"), QString(), buttonFont),
                       "effectApplyButton");
  cancelButton_ = named(
      new ImageButton(this, cancelX, y, kButtonWidth, kButtonHeight, QStringLiteral("Cancel"), QString(), buttonFont),
      "effectCancelButton");
  connect(applyButton_, &QAbstractButton::clicked, this, [this] { apply(); });
  connect(cancelButton_, &QAbstractButton::clicked, this, [this] { reject(); });
  setFixedSize(kWidth, y + kButtonHeight + kMargin);

  // A keyword with numbers has a first field; focus and select-all let the first keystroke replace
  // the shown value.
  if (fields_[0] != nullptr) {
    fields_[0]->setFocus();
    fields_[0]->selectAll();
  }
}

void EffectDialog::keyPressEvent(QKeyEvent* event) {
  // A field passes Enter on; the buttons do too, and Enter on Cancel cancels.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter on Apply, or on any field, applies.
    if (focusWidget() == cancelButton_) {
      reject();
    } else {
      apply();
    }
    return;
  }
  QDialog::keyPressEvent(event);  // Esc rejects
}

void EffectDialog::apply() {
  // The fields are read into a copy, so a refused field leaves settings_ as it was, and the values
  // read before it are dropped.
  EffectSettings read = settings_;
  for (int i = 0; i < keyword_.count; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const EffectNumber& number = keyword_.numbers[index];
    if (!readEffectNumber(number, fields_[index]->text().toStdString(), sampleRate_, read.values[index])) {
      message_->setText(effectNumberRefusal(number, sampleRate_));
      fields_[index]->setFocus();
      fields_[index]->selectAll();
      return;
    }
  }
  settings_ = read;
  accept();
}

}  // namespace wobble
