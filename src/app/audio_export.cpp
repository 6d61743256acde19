/*
 * Saves an audio buffer to a file the user picks, asking before overwriting and reporting any
 * notice or failure through the dialogs. The format comes from the chosen name's extension, or
 * else from the chosen filter, or else WAV. The filter text lists the formats in the order of
 * writableFileFormats(), so the dialog's filter index maps straight back to a format.
 */
#include "app/audio_export.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "audio/encoded_file.h"
#include "audio/file_format.h"
#include "core/display_text.h"

namespace wobble {
namespace {

// "Audio (*.wav)|*.wav|FLAC (*.flac)|*.flac|...|All files (*.*)|*.*": a label and a pattern
// for each format in `formats`, then every file.
QString filterText(const std::vector<FileFormat>& formats) {
  QString filter;
  // Each format adds one "label (pattern)|pattern" pair, so filter index i is formats[i] and "All
  // files" gets index formats.size().
  for (const FileFormat format : formats) {
    const FileFormatNames& names = namesOf(format);
    const QString pattern = QStringLiteral("*") + QString::fromUtf8(names.extension.data(), names.extension.size());
    filter += QString::fromUtf8(names.label.data(), names.label.size()) + QStringLiteral(" (") + pattern +
              QStringLiteral(")|") + pattern + QLatin1Char('|');
  }
  return filter + QStringLiteral("All files (*.*)|*.*");
}

}  // namespace

QString overwriteQuestion(const QString& path) {
  return QStringLiteral("Do you wish to overwrite?\r\n") + QString::fromStdString(escapeForDisplay(path.toStdString()));
}

QString saveBufferAsAudioFile(const AudioBuffer& buffer, const QString& defaultName, UserDialogs& dialogs,
                              const std::string& title, const QString& dialogTitle, const QString& startFolder) {
  if (buffer.dataSize() == 0) {
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("Audio buffer empty"));
    return {};
  }
  const std::vector<FileFormat> formats = writableFileFormats();
  const QString initialPath = startFolder.isEmpty() ? defaultName : QDir(startFolder).filePath(defaultName);
  const UserDialogs::SaveChoice choice = dialogs.saveFileChoice(dialogTitle, initialPath, filterText(formats));
  if (choice.path.isEmpty()) return {};
  const std::string path = choice.path.toStdString();
  // A negative index or the "All files" index falls through to WAV unless the name has a known
  // extension, so "tone" saves as WAV and "tone.flac" saves as FLAC.
  const bool formatFilter = choice.filterIndex >= 0 && static_cast<std::size_t>(choice.filterIndex) < formats.size();
  const FileFormat format = fileFormatOfName(path).value_or(
      formatFilter ? formats[static_cast<std::size_t>(choice.filterIndex)] : FileFormat::wav);
  // The overwrite question defaults to No, and declining returns empty without writing.
  if (QFileInfo::exists(choice.path) &&
      !dialogs.askYesNo(QStringLiteral("File Exists!"), overwriteQuestion(choice.path), UserDialogs::Answer::No)) {
    return {};
  }
  const FileWriteResult result = writeAudioFile(buffer, format, path, fileTags(title));
  // A notice is shown even when the write succeeds, so a warning and then an alert can both
  // appear.
  if (!result.notice.empty()) {
    dialogs.showMessage(QStringLiteral("Warning!"), QString::fromStdString(escapeForDisplay(result.notice)));
  }
  if (!result.ok) {
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("Could not write ") +
                                                      QString::fromStdString(escapeForDisplay(path)) +
                                                      QStringLiteral("\r\n") + QString::fromStdString(result.error));
    return {};
  }
  // Returns the chosen path only on success, and empty for an empty buffer, a cancel or a failure.
  return choice.path;
}

}  // namespace wobble
