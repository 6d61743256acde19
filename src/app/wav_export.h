#pragma once
// File > SaveSingle and SaveComposite: a buffer written as a WAV file chosen by the user.

#include <QString>

#include "app/user_dialogs.h"
#include "audio/audio_buffer.h"

namespace wobble {

// Asks for a file name (title "Select file to save", `defaultName` offered, WAV filter),
// asks before overwriting, and writes the buffer's header and data. An empty buffer gives
// the "Audio buffer empty" alert and no dialog; a file that cannot be written gives an
// alert with the file name and the system's reason, and leaves any old file as it was.
void saveBufferAsWav(const AudioBuffer& buffer, const QString& defaultName, UserDialogs& dialogs);

}  // namespace wobble
