#include "app/audio_export.h"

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
  for (const FileFormat format : formats) {
    const FileFormatNames& names = namesOf(format);
    const QString pattern = QStringLiteral("*") + QString::fromUtf8(names.extension.data(), names.extension.size());
    filter += QString::fromUtf8(names.label.data(), names.label.size()) + QStringLiteral(" (") + pattern +
              QStringLiteral(")|") + pattern + QLatin1Char('|');
  }
  return filter + QStringLiteral("All files (*.*)|*.*");
}

}  // namespace

void saveBufferAsAudioFile(const AudioBuffer& buffer, const QString& defaultName, UserDialogs& dialogs,
                           const std::string& title) {
  if (buffer.dataSize() == 0) {
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("Audio buffer empty"));
    return;
  }
  const std::vector<FileFormat> formats = writableFileFormats();
  const UserDialogs::SaveChoice choice =
      dialogs.saveFileChoice(QStringLiteral("Select file to save"), defaultName, filterText(formats));
  if (choice.path.isEmpty()) return;
  const std::string path = choice.path.toStdString();
  const bool formatFilter = choice.filterIndex >= 0 && static_cast<std::size_t>(choice.filterIndex) < formats.size();
  const FileFormat format = fileFormatOfName(path).value_or(
      formatFilter ? formats[static_cast<std::size_t>(choice.filterIndex)] : FileFormat::wav);
  if (QFileInfo::exists(choice.path) &&
      !dialogs.askYesNo(QStringLiteral("File Exists!"), QStringLiteral("Do you wish to overwrite?"))) {
    return;
  }
  const FileWriteResult result = writeAudioFile(buffer, format, path, fileTags(title));
  if (!result.notice.empty()) {
    dialogs.showMessage(QStringLiteral("Warning!"), QString::fromStdString(escapeForDisplay(result.notice)));
  }
  if (!result.ok) {
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("Could not write ") +
                                                      QString::fromStdString(escapeForDisplay(path)) +
                                                      QStringLiteral("\r\n") + QString::fromStdString(result.error));
  }
}

}  // namespace wobble
