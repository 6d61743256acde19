#include "app/recipe_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/audio_export.h"
#include "app/recipe_folder.h"
#include "core/display_text.h"
#include "core/read_file.h"
#include "core/save_file.h"
#include "recipe/recipe_file.h"

namespace wobble {
namespace {

const QString kFilter = QString::fromLatin1(kRecipeFilter.data(), static_cast<int>(kRecipeFilter.size()));

// A path quoted in a message box, its control bytes spelled out.
QString displayed(const QString& path) { return QString::fromStdString(escapeForDisplay(path.toStdString())); }

}  // namespace

QString recipesFolder(const QString& programFolder) { return programFolder + QStringLiteral("/Recipes/"); }

QString createFolderQuestion(const QString& folder) {
  return QStringLiteral("Would you like to create it?\r\n") + displayed(QDir::toNativeSeparators(folder));
}

QString saveRecipeFile(Workbench& wb, UserDialogs& dialogs, const QString& programFolder, const QString& startFolder) {
  if (wb.recipeText.empty()) {
    dialogs.showMessage(QStringLiteral("Recipe empty!"), QStringLiteral("Nothing to save."));
    return {};
  }
  const QString defaultName = QString::fromStdString(defaultRecipeName(wb.recipeText));
  QString folder;
  // The folder used last, unless a save cannot go there (the installed recipes, loaded
  // from a folder under /usr): then the usual one, as before any load.
  if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir() && canCreateFilesIn(startFolder) &&
      !isSystemFolder(startFolder)) {
    folder = QDir(startFolder).absolutePath() + QLatin1Char('/');
  } else {
    folder = recipeFoldersFor(programFolder).working;
    if (!QFileInfo(folder).isDir()) {
      if (!dialogs.askYesNo(QStringLiteral("Recipe folder Not found."), createFolderQuestion(folder))) return {};
      QDir().mkpath(folder);  // a failure shows as the dialog starting in its usual folder
    }
  }
  QString path = dialogs.saveFileName(QStringLiteral("Select file to save: recipe"), folder + defaultName, kFilter);
  if (path.isEmpty()) return {};
  // A bare name gets the recipe extension, or the load dialog's filter would hide it.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".apr");
  if (QFileInfo::exists(path) &&
      !dialogs.askYesNo(QStringLiteral("File Exists!"), overwriteQuestion(path), UserDialogs::Answer::No)) {
    return {};
  }
  const std::string name = fileNameOf(path.toStdString());
  const std::string marked = withMarkerLines(wb.recipeText, name);
  // Back in the file's own encoding while the text fits it.
  const EncodedRecipe encoded = encodeRecipeText(recipeFileBytes(marked), wb.recipeEncoding);
  const std::string& bytes = encoded.bytes;
  const FileWriteResult result =
      saveFile(QFile::encodeName(path).toStdString(),
               std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!result.notice.empty()) {
    dialogs.showMessage(QStringLiteral("Warning!"), QString::fromStdString(escapeForDisplay(result.notice)));
  }
  if (!result.ok) {
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("Could not write ") + displayed(path) +
                                                      QStringLiteral("\r\n") + QString::fromStdString(result.error));
    return {};
  }
  wb.recipeText = marked;
  wb.recipeEncoding = encoded.encoding;
  wb.report().recipeTextReplaced();
  return path;
}

QString loadRecipeFile(Workbench& wb, UserDialogs& dialogs, const QString& programFolder, const QString& startFolder) {
  const RecipeFolders folders = recipeFoldersFor(programFolder);
  QString path;
  if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir()) {
    // The folder used last, with the program's recipe folders one click away.
    QStringList places;
    for (const QString& place : {folders.working, folders.bundled}) {
      if (QFileInfo(place).isDir() && !places.contains(place)) places << place;
    }
    path = dialogs.openFileNameWithPlaces(QStringLiteral("Select recipe file to load"), startFolder, kFilter, places);
  } else if (folders.ownFolder()) {
    // Until the user has saved a recipe of their own, start among the ones that came with
    // the program; either way both folders are one click away.
    const bool ownExists = QFileInfo(folders.working).isDir();
    QStringList places;
    if (ownExists) places << folders.working;
    if (QFileInfo(folders.bundled).isDir()) places << folders.bundled;
    path = dialogs.openFileNameWithPlaces(QStringLiteral("Select recipe file to load"),
                                          ownExists ? folders.working : folders.bundled, kFilter, places);
  } else {
    path = dialogs.openFileName(QStringLiteral("Select recipe file to load"), folders.bundled, kFilter);
  }
  if (path.isEmpty()) return {};
  return loadRecipeFromPath(wb, dialogs, QFile::encodeName(path).toStdString()) ? path : QString();
}

bool loadRecipeFromPath(Workbench& wb, UserDialogs& dialogs, const std::string& systemPath) {
  // Read it whole before the recipe is touched, so a file that cannot be read loses
  // nothing.
  const FileReadResult file = readFile(systemPath);
  if (!file.ok) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(systemPath));
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("Could not read ") + displayed(path) +
                                                      QStringLiteral("\r\n") + QString::fromStdString(file.error));
    return false;
  }
  const std::string& bytes = file.bytes;
  if (isBinaryContent(bytes)) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(systemPath));
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("not a recipe file\r\n") + displayed(path));
    return false;
  }
  DecodedRecipe decoded = decodeRecipeBytes(recipeEditorText(bytes));
  wb.recipeText = std::move(decoded.text);
  wb.recipeEncoding = decoded.encoding;
  wb.report().recipeTextReplaced();
  return true;
}

}  // namespace wobble
