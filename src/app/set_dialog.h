#pragma once
// File > Save a set...: the small dialog that asks how many variations of the recipe to
// save, into which folder, in which file format and whether to level them alike. Enter
// saves, Esc cancels; what it cannot take (a count out of range, a loudness out of range, a
// folder that cannot be made) is refused with a message in the dialog, which stays open.

#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/file_format.h"
#include "ui/drop_down_list.h"
#include "ui/image_button.h"
#include "workbench/effect_settings.h"

namespace wobble {

// What the dialog gives once it saves.
struct SetChoices {
  int count = 5;
  QString folder;  // made by the dialog, so it exists
  FileFormat format = FileFormat::wav;
  std::optional<EffectSettings> loudness;  // when "Level them alike" is on
};

inline constexpr int kMostSetVariations = 100;
// The level "Level them alike" offers first: the one the README's sets are levelled to.
inline constexpr int kSetLoudnessTenths = -180;

class SetDialog : public QDialog {
 public:
  // `shown` fills the fields; `formats` are those offered, in the order shown. "Browse..."
  // calls `browse` with the folder field's text and puts what it gives, if anything, there.
  SetDialog(QWidget* parent, const SetChoices& shown, const std::vector<FileFormat>& formats, const QFont& fieldFont,
            const QFont& buttonFont, std::function<QString(const QString&)> browse);

  const SetChoices& choices() const { return choices_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Reads the fields and makes the folder; accepts when all is well, and otherwise says what
  // is wrong and gives that field the keyboard.
  void save();
  void refuse(QWidget* field, const QString& why);

  SetChoices choices_;
  std::vector<FileFormat> formats_;
  std::function<QString(const QString&)> browse_;
  QLineEdit* countField_ = nullptr;
  QLineEdit* folderField_ = nullptr;
  ImageButton* browseButton_ = nullptr;
  DropDownList* formatList_ = nullptr;
  QCheckBox* levelCheck_ = nullptr;
  QLineEdit* loudnessField_ = nullptr;
  QLabel* message_ = nullptr;
  ImageButton* saveButton_ = nullptr;
  ImageButton* cancelButton_ = nullptr;
};

// The name a set's files start with: the recipe file's name without its extension
// (`recipeFile`, the one the recipe was loaded from or saved to, or else the text's own
// "< Name: x >" line), else the surprise kind on the text's first line ("laser" for
// "< Surprise: laser, seed 7 >"), else "sound".
std::string setStem(std::string_view editorText, std::string_view recipeFile);

}  // namespace wobble
