/*
 * Builds the Save a set dialog at fixed pixel positions, filled from a SetChoices and a list of
 * offered formats. save() reads and checks the fields on a copy of the choices. It stores them and
 * accepts only when all are valid; otherwise refuse() shows the message and gives the faulty field
 * the keyboard. setStem picks the name a set's files begin with, in order: the recipe file, then a
 * "< Name: >" second line, then a surprise first line.
 */
#include "app/set_dialog.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <filesystem>
#include <system_error>

#include "app/effect_dialog.h"
#include "app/system_path.h"
#include "app/window_controls.h"
#include "recipe/recipe_file.h"
#include "recipe/recipe_text.h"
#include "recipe/surprise.h"

namespace wobble {
namespace {

// Pixels, as the effect dialogs lay theirs out: a row per choice, then the message and the
// buttons.
constexpr int kMargin = 15;
constexpr int kRowHeight = 35;
// The left edge of every field; each caption fills the space from kMargin up to 5 px before it.
constexpr int kFieldX = 170;
constexpr int kWidth = 460;
constexpr int kMessageHeight = 40;
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 25;

// The message's dark red, as the effect dialogs show theirs.
const QColor kMessageColour(0x8B, 0x00, 0x00);

// Built from a pointer and a length, so the view needs no terminating null.
QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// One source for the loudness field's text, its parsing, its refusal message and its spoken name,
// so all four agree.
const EffectNumber& loudnessNumber() { return effectKeyword(Effect::Loudness).numbers[0]; }

// "Audio (*.wav)", as the save dialog's filter names the format.
QString formatItem(FileFormat format) {
  const FileFormatNames& names = namesOf(format);
  return textOf(names.label) + QStringLiteral(" (*") + textOf(names.extension) + QLatin1Char(')');
}

// The surprise kind a first line "< Surprise: laser, seed 7 >" names, or nothing.
std::string surpriseWord(std::string_view editorText) {
  // The prefix must match exactly at the start of the first line. The kind word ends at the first
  // comma, space or '>': "< Surprise: laser, seed 7 >" gives rest "laser, seed 7 >" and the word
  // "laser". An unknown word gives an empty string.
  constexpr std::string_view kPrefix = "< Surprise: ";
  const std::vector<std::string> lines = recipeLines(editorText);
  if (lines.empty() || !lines[0].starts_with(kPrefix)) return {};
  const std::string rest = lines[0].substr(kPrefix.size());
  const std::optional<SurpriseKind> kind = surpriseKindNamed(rest.substr(0, rest.find_first_of(", >")));
  // Returns the kind's row word, not the text as typed.
  return kind ? std::string(surpriseKindRow(*kind).word) : std::string();
}

}  // namespace

std::string setStem(std::string_view editorText, std::string_view recipeFile) {
  if (!recipeFile.empty()) {
    std::string stem = recipeFileTitle(recipeFile);
    if (!stem.empty()) return stem;
  }
  const std::vector<std::string> lines = recipeLines(editorText);
  // The Name line counts only as the second line. Its name goes through the same title function as
  // a file path, and an empty result falls through to the surprise check.
  if (lines.size() >= 2 && lines[1].starts_with("< Name: ")) {
    std::string stem = recipeFileTitle(defaultRecipeName(editorText));
    if (!stem.empty()) return stem;
  }
  std::string kind = surpriseWord(editorText);
  return kind.empty() ? std::string("sound") : kind;
}

SetDialog::SetDialog(QWidget* parent, const SetChoices& shown, const std::vector<FileFormat>& formats,
                     const QFont& fieldFont, const QFont& buttonFont, std::function<QString(const QString&)> browse)
    : QDialog(parent), choices_(shown), formats_(formats), browse_(std::move(browse)) {
  setObjectName(QStringLiteral("setDialog"));
  setWindowTitle(QStringLiteral("Save a set"));
  setModal(true);
  setFont(fieldFont);
  setBackground(this, kWindowColour);
  // 170 - 15 - 5 = 150 px for each caption and for the check box.
  const int captionWidth = kFieldX - kMargin - 5;

  // Each caption's access letter gives its field the keyboard; the field is heard by the
  // caption's words.
  const auto captioned = [this, captionWidth](int y, const QString& caption, QWidget* field) {
    QLabel* label = makeCaption(this, kMargin, y + 4, captionWidth, 22, caption);
    label->setBuddy(field);
    // The '&' marking the access letter is dropped, so "F&older" is read out as "Folder".
    field->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
  };

  int y = kMargin;
  countField_ = named(makeTextField(this, kFieldX, y, 60, 25, QString::number(shown.count)), "setCountField");
  captioned(y, QStringLiteral("&Variations (1 to %1)").arg(kMostSetVariations), countField_);
  y += kRowHeight;

  // 460 - 15 - 85 = 360, so the folder field runs from 170 to 350, leaving 10 px before Browse.
  const int browseX = kWidth - kMargin - kButtonWidth;
  folderField_ = named(makeTextField(this, kFieldX, y, browseX - 10 - kFieldX, 25, shown.folder), "setFolderField");
  captioned(y, QStringLiteral("F&older"), folderField_);
  browseButton_ = named(new ImageButton(this, browseX, y, kButtonWidth, kButtonHeight, QStringLiteral("Browse..."),
                                        QString(), buttonFont),
                        "setBrowseButton");
  browseButton_->setAccessibleName(QStringLiteral("Browse for the folder"));
  connect(browseButton_, &QAbstractButton::clicked, this, [this] {
    // With no browse function, or an empty answer, the field is left as typed; either way the
    // keyboard goes back to it.
    const QString chosen = browse_ ? browse_(folderField_->text()) : QString();
    if (!chosen.isEmpty()) folderField_->setText(chosen);
    folderField_->setFocus();
  });
  y += kRowHeight;

  formatList_ = named(new DropDownList(this), "setFormatList");
  formatList_->setGeometry(kFieldX, y, 170, 25);
  for (FileFormat format : formats_) {
    formatList_->addItem(formatItem(format));
    // If `shown.format` is not among those offered, no item is selected here, and save() copies a
    // format only for an index within the list.
    if (format == shown.format) formatList_->setCurrentIndex(formatList_->count() - 1);
  }
  captioned(y, QStringLiteral("&Format"), formatList_);
  y += kRowHeight;

  levelCheck_ = named(new QCheckBox(QStringLiteral("&Level them alike"), this), "setLevelCheck");
  levelCheck_->setGeometry(kMargin, y + 2, captionWidth, 22);
  QPalette checkPalette = levelCheck_->palette();
  checkPalette.setColor(QPalette::WindowText, kTextColour);
  levelCheck_->setPalette(checkPalette);
  levelCheck_->setChecked(shown.loudness.has_value());
  // When "Level them alike" starts off, the field is still filled with kSetLoudnessTenths and
  // disabled, so ticking the box shows a ready value.
  const EffectSettings level = shown.loudness.value_or(EffectSettings{Effect::Loudness, {kSetLoudnessTenths, 0}});
  loudnessField_ = named(makeTextField(this, kFieldX, y, 60, 25,
                                       QString::fromStdString(effectNumberText(loudnessNumber(), level.values[0]))),
                         "setLoudnessField");
  loudnessField_->setAccessibleName(textOf(loudnessNumber().caption));
  loudnessField_->setEnabled(levelCheck_->isChecked());
  makeCaption(this, kFieldX + 65, y + 4, 60, 22, QStringLiteral("LUFS"));
  connect(levelCheck_, &QCheckBox::toggled, loudnessField_, &QWidget::setEnabled);
  y += kRowHeight;

  message_ = named(makeCaption(this, kMargin, y, kWidth - 2 * kMargin, kMessageHeight, QString()), "setMessage");
  message_->setWordWrap(true);
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, kMessageColour);
  message_->setPalette(palette);
  y += kMessageHeight + 5;

  // Cancel sits at x 360 and Save 10 px to its left, at 265.
  const int cancelX = kWidth - kMargin - kButtonWidth;
  saveButton_ = named(new ImageButton(this, cancelX - 10 - kButtonWidth, y, kButtonWidth, kButtonHeight,
                                      QStringLiteral("Save"), QString(), buttonFont),
                      "setSaveButton");
  cancelButton_ = named(
      new ImageButton(this, cancelX, y, kButtonWidth, kButtonHeight, QStringLiteral("Cancel"), QString(), buttonFont),
      "setCancelButton");
  connect(saveButton_, &QAbstractButton::clicked, this, [this] { save(); });
  connect(cancelButton_, &QAbstractButton::clicked, this, [this] { reject(); });
  // The height follows the rows laid out: the buttons' top, plus their 25 px, plus the bottom
  // margin.
  setFixedSize(kWidth, y + kButtonHeight + kMargin);

  // Tab goes down the rows as they are read.
  setTabOrder(countField_, folderField_);
  setTabOrder(folderField_, browseButton_);
  setTabOrder(browseButton_, formatList_);
  setTabOrder(formatList_, levelCheck_);
  setTabOrder(levelCheck_, loudnessField_);
  setTabOrder(loudnessField_, saveButton_);
  setTabOrder(saveButton_, cancelButton_);
  countField_->setFocus();
  // Selected so that typing replaces the count instead of adding to it.
  countField_->selectAll();
}

void SetDialog::keyPressEvent(QKeyEvent* event) {
  // Enter saves from anywhere but the buttons, which do their own thing.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Returning without passing the key on keeps QDialog from handling Enter in its own way.
    if (focusWidget() == cancelButton_) {
      reject();
    } else if (focusWidget() == browseButton_) {
      browseButton_->click();
    } else {
      save();
    }
    return;
  }
  QDialog::keyPressEvent(event);  // Esc cancels
}

void SetDialog::refuse(QWidget* field, const QString& why) {
  message_->setText(why);
  field->setFocus();
  // Only text fields get their text selected; the keyboard still moves to any other field.
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void SetDialog::save() {
  // Works on a copy, so a refusal partway through leaves choices_ as it was. The folder is checked
  // last, so no folder is made while another field is wrong.
  SetChoices read = choices_;
  bool whole = false;
  // Trimmed, so " 5 " passes, but "5.0" or "" fails the whole-number test; the range is 1 to 100.
  const int count = countField_->text().trimmed().toInt(&whole);
  if (!whole || count < 1 || count > kMostSetVariations) {
    refuse(countField_, QStringLiteral("Variations takes a whole number from 1 to %1.").arg(kMostSetVariations));
    return;
  }
  read.count = count;

  // Cleared first, so with the box unticked the result has no loudness even if `shown` had one.
  read.loudness.reset();
  if (levelCheck_->isChecked()) {
    EffectSettings level{Effect::Loudness, {kSetLoudnessTenths, 0}};
    // The range is the same at every rate.
    if (!readEffectNumber(loudnessNumber(), loudnessField_->text().toStdString(), 44100, level.values[0])) {
      refuse(loudnessField_, effectNumberRefusal(loudnessNumber(), 44100));
      return;
    }
    read.loudness = level;
  }

  // currentIndex() is -1 when nothing is selected, which leaves the format from choices_.
  const int formatIndex = formatList_->currentIndex();
  if (formatIndex >= 0 && formatIndex < static_cast<int>(formats_.size())) {
    read.format = formats_[static_cast<std::size_t>(formatIndex)];
  }

  const QString typed = folderField_->text().trimmed();
  if (typed.isEmpty()) {
    refuse(folderField_, QStringLiteral("Choose a folder for the set."));
    return;
  }
  // A relative path is resolved against the current directory, so the stored folder is always
  // absolute.
  const QString folder = QFileInfo(typed).absoluteFilePath();
  const std::filesystem::path systemFolder(systemPathOf(folder).toStdString());
  std::error_code error;
  // As on the command line: the error_code form doesn't throw, and a folder that already exists
  // passes the is_directory test.
  std::filesystem::create_directories(systemFolder, error);
  if (!std::filesystem::is_directory(systemFolder)) {
    const QString why =
        error ? QString::fromLocal8Bit(error.message().c_str()) : QStringLiteral("a file of that name is there");
    refuse(folderField_, QStringLiteral("Cannot make the folder %1: %2.").arg(folder, why));
    return;
  }
  read.folder = folder;
  // Stored only once every field has passed; accept() then ends exec() with Accepted.
  choices_ = read;
  accept();
}

}  // namespace wobble
