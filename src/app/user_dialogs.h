#pragma once
// The modal boxes and file dialogs the program shows. The window asks through this
// interface so tests can answer in its place.

#include <QString>
#include <QStringList>

class QWidget;

namespace wobble {

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // A box with one OK button. Lines of `text` are separated by CR LF.
  virtual void showMessage(const QString& title, const QString& text) = 0;
  // A box with Yes and No; true for Yes. `defaultAnswer` is the button Enter presses: No
  // where Yes would lose something (an overwrite).
  enum class Answer { Yes, No };
  virtual bool askYesNo(const QString& title, const QString& text, Answer defaultAnswer) = 0;
  bool askYesNo(const QString& title, const QString& text) { return askYesNo(title, text, Answer::Yes); }
  // Before quitting with unsaved work: "Save...", "Discard" or "Cancel" (also Esc and the
  // close box); Save... is the default.
  enum class QuitChoice { Save, Discard, Cancel };
  virtual QuitChoice askSaveBeforeQuit(const QString& title, const QString& text) = 0;
  // File dialogs. `filter` is label|pattern pairs separated by "|", the first selected.
  // They accept a name whose folder exists, neither ask about overwriting nor add an
  // extension, and give the full path, or an empty text when cancelled.
  virtual QString saveFileName(const QString& title, const QString& initialPath, const QString& filter) = 0;
  virtual QString openFileName(const QString& title, const QString& initialPath, const QString& filter) = 0;
  // The open-file dialog that also offers `places`, folders one click away beside the file
  // list (the recipes that come with the program, when the user keeps their own elsewhere).
  // Dialogs that cannot show places ask as openFileName does.
  virtual QString openFileNameWithPlaces(const QString& title, const QString& initialPath, const QString& filter,
                                         const QStringList& places) {
    (void)places;
    return openFileName(title, initialPath, filter);
  }

  // A folder dialog starting in `initialFolder`: the folder chosen, or an empty text when
  // cancelled. Dialogs that cannot ask for a folder give none.
  virtual QString folderName(const QString& title, const QString& initialFolder) {
    (void)title;
    (void)initialFolder;
    return {};
  }

  // The save dialog, also telling which label|pattern pair of `filter` was selected when
  // the name was given (0 for the first). Dialogs that offer no choice of filter keep this.
  struct SaveChoice {
    QString path;
    int filterIndex = 0;
  };
  virtual SaveChoice saveFileChoice(const QString& title, const QString& initialPath, const QString& filter) {
    return {saveFileName(title, initialPath, filter), 0};
  }
};

// The real boxes and dialogs, owned by `parent`.
class QtUserDialogs : public UserDialogs {
 public:
  explicit QtUserDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  void showMessage(const QString& title, const QString& text) override;
  using UserDialogs::askYesNo;
  bool askYesNo(const QString& title, const QString& text, Answer defaultAnswer) override;
  QuitChoice askSaveBeforeQuit(const QString& title, const QString& text) override;
  QString saveFileName(const QString& title, const QString& initialPath, const QString& filter) override;
  QString openFileName(const QString& title, const QString& initialPath, const QString& filter) override;
  QString openFileNameWithPlaces(const QString& title, const QString& initialPath, const QString& filter,
                                 const QStringList& places) override;
  SaveChoice saveFileChoice(const QString& title, const QString& initialPath, const QString& filter) override;
  QString folderName(const QString& title, const QString& initialFolder) override;

 private:
  QWidget* parent_;
};

// "Audio (*.wav)|*.wav|All files (*.*)|*.*" as Qt's name filters.
QString qtNameFilters(const QString& filter);

}  // namespace wobble
