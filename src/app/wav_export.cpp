/*
 * Saves one buffer as a WAV file, asking every question through UserDialogs so that a test's
 * dialogs can answer in the window's place; each early return leaves the disk untouched.
 */
#include "app/wav_export.h"

#include <QFileInfo>

#include "audio/wav_file.h"
#include "core/display_text.h"

namespace wobble {

void saveBufferAsWav(const AudioBuffer& buffer, const QString& defaultName, UserDialogs& dialogs) {
  if (buffer.dataSize() == 0) {
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("Audio buffer empty"));
    return;
  }
  const QString path = dialogs.saveFileName(QStringLiteral("Select file to save"), defaultName,
                                            QStringLiteral("Audio (*.wav)|*.wav|All files (*.*)|*.*"));
  // An empty path is the dialog's cancel, which ends the save without a message.
  if (path.isEmpty()) return;
  if (QFileInfo::exists(path) &&
      !dialogs.askYesNo(QStringLiteral("File Exists!"), QStringLiteral("Do you wish to overwrite?"))) {
    return;
  }
  const FileWriteResult result = writeWavFile(buffer, path.toStdString());
  if (!result.ok) {
    // CR LF puts the system's reason on a line of its own, as showMessage separates lines; the
    // path is escaped before it is shown.
    dialogs.showMessage(QStringLiteral("Alert!"), QStringLiteral("Could not write ") +
                                                      QString::fromStdString(escapeForDisplay(path.toStdString())) +
                                                      QStringLiteral("\r\n") + QString::fromStdString(result.error));
  }
}

}  // namespace wobble
