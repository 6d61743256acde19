#pragma once
// File > SaveSingle and SaveComposite: a buffer written as a sound file chosen by the user,
// in any format the codec module can write, WAV first.

#include <QString>
#include <string>

#include "app/user_dialogs.h"
#include "audio/audio_buffer.h"

namespace wobble {

// Asks for a file name (title `dialogTitle`, `defaultName` offered in `startFolder`, or in
// the dialog's usual folder when that is empty), asks before overwriting (No is the
// default answer; the box names the file), and writes the buffer. The filter lists "Audio (*.wav)" first, then FLAC,
// Ogg Vorbis, Opus and MP3 where they can be written, then "All files (*.*)". An extension the user typed chooses the
// format; a name without one is written in the selected filter's format (WAV for "All files"), and the name is used
// exactly as typed. An empty buffer gives the "Audio buffer empty" alert and no dialog; a file that cannot be written
// or encoded gives an alert with the file name and the reason, and leaves any old file as it was. Formats that hold
// tags carry `title` where it is not empty. Gives the path written, or an empty text when nothing was.
QString saveBufferAsAudioFile(const AudioBuffer& buffer, const QString& defaultName, UserDialogs& dialogs,
                              const std::string& title = {},
                              const QString& dialogTitle = QStringLiteral("Select file to save"),
                              const QString& startFolder = {});

// The overwrite question's text: the fixed words, then the file on a line of its own.
QString overwriteQuestion(const QString& path);

}  // namespace wobble
