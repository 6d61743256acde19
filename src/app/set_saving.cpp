// File > Save a set...: variations of the recipe in the editor, recipe and sound each, made
// into a folder by makeSet on worker threads while the window keeps painting and a progress
// box with Cancel shows how far they are. The workbench is only read: no undo step, no
// unsaved work, no capture line and nothing played.

#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <atomic>
#include <thread>

#include "app/main_window.h"
#include "app/system_path.h"
#include "audio/encoded_file.h"
#include "core/display_text.h"
#include "sets/set_recipes.h"

namespace wobble {
namespace {

// Warnings beyond these are counted, not listed: a box of a hundred lines helps nobody.
constexpr std::size_t kListedWarnings = 10;

QString displayed(const std::string& text) { return QString::fromStdString(escapeForDisplay(text)); }

// What the box says once the work is over: how many were saved where, and what went wrong.
QString setReport(const SetResult& result, const std::vector<SetItem>& items, const std::string& stem,
                  const QString& folder) {
  const std::size_t made = result.count(SetItemOutcome::Made);
  const QString what =
      QStringLiteral("variation%1 of ").arg(items.size() == 1 ? QString() : QStringLiteral("s")) + displayed(stem);
  QString text;
  if (result.cancelled) {
    text = QStringLiteral("Stopped: %1 of %2 %3 saved, each whole, in").arg(made).arg(items.size()).arg(what);
  } else if (made == items.size()) {
    text = QStringLiteral("%1 %2 saved in").arg(made).arg(what);
  } else {
    text = QStringLiteral("%1 of %2 %3 saved in").arg(made).arg(items.size()).arg(what);
  }
  text += QStringLiteral("\r\n") + displayed(systemPathOf(folder).toStdString());

  QStringList lines;
  std::size_t warnings = 0;
  for (std::size_t i = 0; i < result.items.size(); ++i) {
    const SetItemResult& item = result.items[i];
    const std::string recipe = items[i].name + ".apr";
    if (item.outcome == SetItemOutcome::Failed) lines << displayed(items[i].name + ": " + item.failure);
    if (!item.notice.empty()) lines << displayed(item.notice);
    for (const SetWarning& warning : item.warnings) {
      if (++warnings > kListedWarnings) continue;
      const std::string where = warning.lineNumber > 0 ? recipe + ':' + std::to_string(warning.lineNumber) : recipe;
      lines << displayed(where + ": warning: " + warning.firstLine + " \"" + warning.quoted + '"');
    }
  }
  if (warnings > kListedWarnings) lines << QStringLiteral("and %1 more warnings").arg(warnings - kListedWarnings);
  if (!result.folderNotice.empty()) lines << displayed(result.folderNotice);
  if (!result.manifestError.empty()) lines << displayed(result.manifestError);
  if (!lines.isEmpty()) text += QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n"));
  return text;
}

}  // namespace

void MainWindow::saveSet() {
  if (wb_.recipeText.empty()) {
    dialogs_.showMessage(QStringLiteral("Recipe empty!"), QStringLiteral("Nothing to save."));
    return;
  }
  const std::string stem = setStem(wb_.recipeText, systemPathOf(recipeFile_).toStdString());
  SetChoices shown = lastSetChoices_;
  shown.folder = settings_->lastFolder(AppSettings::Folder::Sets);
  SetDialog dialog(this, shown, writableFileFormats(), controlFont_, buttonFont_, [this](const QString& typed) {
    // From the folder typed, when it is one, else from the one used last.
    const QString start = QFileInfo(typed).isDir() ? typed : settings_->lastFolder(AppSettings::Folder::Sets);
    return dialogs_.folderName(QStringLiteral("Select folder for the set"), start);
  });
  if (dialog.exec() != QDialog::Accepted || shuttingDown_) return;
  const SetChoices chosen = dialog.choices();
  lastSetChoices_ = chosen;
  settings_->setLastFolder(AppSettings::Folder::Sets, chosen.folder);

  VariationPlan plan;
  plan.stem = stem;
  plan.recipeText = wb_.recipeText;
  plan.count = chosen.count;
  plan.loudness = chosen.loudness;
  plan.writeRecipes = true;
  plan.sampleRate = wb_.format.sampleRate;
  std::vector<SetItem> items = variationItems(plan);
  // Each sound is made from the recipe written beside it.
  for (SetItem& item : items) item.recipeColumn = item.name + ".apr";
  SetOptions options;
  options.folder = systemPathOf(chosen.folder).toStdString();
  options.format = wb_.format;
  options.fileFormat = chosen.format;

  QProgressDialog progress(QStringLiteral("Saving %1 variations of %2...")
                               .arg(items.size())
                               .arg(QString::fromStdString(escapeForDisplay(stem))),
                           QStringLiteral("Cancel"), 0, static_cast<int>(items.size()), this);
  progress.setObjectName(QStringLiteral("setProgress"));
  progress.setWindowTitle(QStringLiteral("Save a set"));
  progress.setAccessibleName(QStringLiteral("Saving a set"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumDuration(0);
  progress.setValue(0);
  std::atomic<bool> cancel{false};
  const auto stop = [&progress, &cancel] {
    if (cancel.exchange(true)) return;
    progress.setLabelText(QStringLiteral("Stopping once the sounds under way are whole..."));
  };
  connect(&progress, &QProgressDialog::canceled, &progress, stop);
  connect(&progress, &QDialog::rejected, &progress, stop);
  progress.show();

  // The worker hands each step to the window's thread, where the box lives.
  SetResult result;
  QEventLoop loop;
  SetCallbacks callbacks;
  callbacks.progress = [&progress](std::size_t done, std::size_t) {
    QMetaObject::invokeMethod(
        &progress, [&progress, done] { progress.setValue(static_cast<int>(done)); }, Qt::QueuedConnection);
  };
  std::thread worker([&] {
    result = setMaker(items, options, cancel, callbacks);
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // Left early only when the program ends: what is under way is finished whole first.
  cancel.store(true);
  worker.join();
  progress.hide();
  if (shuttingDown_) return;
  dialogs_.showMessage(result.cancelled ? QStringLiteral("Set stopped") : QStringLiteral("Set saved"),
                       setReport(result, items, stem, chosen.folder));
}

}  // namespace wobble
