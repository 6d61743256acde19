#pragma once

#include <QString>
#include <QStringList>
#include <deque>

#include "app/user_dialogs.h"

namespace wobble::test {

// Answers the window's boxes and dialogs from queued answers and records what was shown,
// e.g. "message Alert!|Audio buffer empty", "ask File Exists!|Do you wish to overwrite?",
// "save Select file to save|single.wav|Audio (*.wav)|*.wav|All files (*.*)|*.*". A question
// whose default answer is No ends in "|default No". A save choice answers with the next
// queued filter index too (0, the first filter, when none is). The question before quitting
// is "quit <title>|<text>", answered from quitAnswers, Cancel when none is queued.
class ScriptedDialogs : public UserDialogs {
 public:
  void showMessage(const QString& title, const QString& text) override { shown << "message " + title + "|" + text; }
  using UserDialogs::askYesNo;
  bool askYesNo(const QString& title, const QString& text, Answer defaultAnswer) override {
    shown << "ask " + title + "|" + text + (defaultAnswer == Answer::No ? "|default No" : "");
    if (yesNoAnswers.empty()) return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
  }
  QuitChoice askSaveBeforeQuit(const QString& title, const QString& text) override {
    shown << "quit " + title + "|" + text;
    if (quitAnswers.empty()) return QuitChoice::Cancel;
    const QuitChoice answer = quitAnswers.front();
    quitAnswers.pop_front();
    return answer;
  }
  QString saveFileName(const QString& title, const QString& initialPath, const QString& filter) override {
    shown << "save " + title + "|" + initialPath + "|" + filter;
    return nextPath();
  }
  QString openFileName(const QString& title, const QString& initialPath, const QString& filter) override {
    shown << "open " + title + "|" + initialPath + "|" + filter;
    return nextPath();
  }
  // Recorded as an open dialog with "|places " and the places joined by ";" after it.
  QString openFileNameWithPlaces(const QString& title, const QString& initialPath, const QString& filter,
                                 const QStringList& places) override {
    shown << "open " + title + "|" + initialPath + "|" + filter + "|places " + places.join(';');
    return nextPath();
  }
  SaveChoice saveFileChoice(const QString& title, const QString& initialPath, const QString& filter) override {
    SaveChoice choice{saveFileName(title, initialPath, filter), 0};
    if (!filterIndexes.empty()) {
      choice.filterIndex = filterIndexes.front();
      filterIndexes.pop_front();
    }
    return choice;
  }

  QString folderName(const QString& title, const QString& initialFolder) override {
    shown << "folder " + title + "|" + initialFolder;
    return nextPath();
  }

  QStringList shown;
  std::deque<bool> yesNoAnswers;
  std::deque<QuitChoice> quitAnswers;
  std::deque<QString> paths;
  std::deque<int> filterIndexes;

 private:
  QString nextPath() {
    if (paths.empty()) return {};
    QString p = paths.front();
    paths.pop_front();
    return p;
  }
};

}  // namespace wobble::test
