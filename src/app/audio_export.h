#pragma once
// File > SaveSingle and SaveComposite: a buffer written as a sound file chosen by the user,
// in any format the codec module can write, WAV first.

#include <QString>
#include <string>

#include "app/user_dialogs.h"
#include "audio/audio_buffer.h"

namespace wobble {

// Asks for a file name (title "Select file to save", `defaultName` offered), asks before
// overwriting, and writes the buffer. The filter lists "Audio (*.wav)" first, then FLAC, Ogg
// Vorbis, Opus and MP3 where they can be written, then "All files (*.*)". An extension the
// user typed chooses the format; a name without one is written in the selected filter's
// format (WAV for "All files"), and the name is used exactly as typed.
// An empty buffer gives the "Audio buffer empty" alert and no dialog; a file that cannot be
// written or encoded gives an alert with the file name and the reason, and leaves any old
// file as it was. Formats that hold tags carry `title` where it is not empty.
void saveBufferAsAudioFile(const AudioBuffer& buffer, const QString& defaultName, UserDialogs& dialogs,
                           const std::string& title = {});

}  // namespace wobble
