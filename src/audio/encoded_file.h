#pragma once
// A buffer saved as a FLAC, Ogg Vorbis, Opus or MP3 file. The codec module, loaded at first
// use (audio/codec_library.h), encodes it into memory, and the bytes go out by the
// program's save rules (core/save_file.h) like every other file. WAV stays the program's
// own writer (audio/wav_file.h), byte for byte, and loads no codec.
//
// Each file holds the buffer's channels and sample values: 8-bit samples go into FLAC as
// 8-bit PCM, and into the lossy formats as the same values on a 16-bit scale. The sample
// rate is kept wherever the format can hold it, and only where it cannot is the sound
// resampled (encodedSampleRate).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/encoder_types.h"
#include "audio/file_format.h"
#include "audio/wav_file.h"
#include "core/save_file.h"

namespace wobble {

// Whether `format` can be written: asked of the codec module at run time (the answer is
// kept for the rest of the run). WAV is always writable.
bool canWriteFileFormat(FileFormat format);
// Why `format` cannot be written, in a few words for "cannot write FLAC files: ..."; empty
// when it can.
std::string whyFileFormatCannotBeWritten(FileFormat format);
// The writable formats, in the order of kFileFormats.
std::vector<FileFormat> writableFileFormats();

// The rate a file in `format` is written at for a buffer at `bufferRate`: the buffer's own,
// except that Opus holds only 8000, 12000, 16000, 24000 and 48000/s and is always written at
// 48000 (the rate its decoders play), and MP3 holds none below 8000, so 5513 goes up to 8000.
int encodedSampleRate(FileFormat format, int bufferRate);

// The tags every file the program writes carries: "Wobbletone 2.00" as its software, and
// `title` where there is one (a recipe's name, "Demo 03").
FileTags fileTags(std::string title);

// The frames as a whole file in `format` (not WAV), at their own rate: nothing is
// resampled here, and a rate the format cannot hold is the encoder's error.
EncodedFile encodeFrames(const PcmFrames& frames, FileFormat format, const FileTags& tags = fileTags({}));

// A buffer as the bytes of a file in `format`: for WAV the buffer's own header and samples,
// read in place; for the others the encoded file. The buffer must outlive the image.
class AudioFileImage {
 public:
  AudioFileImage(const AudioBuffer& buffer, FileFormat format, const FileTags& tags = fileTags({}));
  AudioFileImage(const AudioFileImage&) = delete;
  AudioFileImage& operator=(const AudioFileImage&) = delete;

  // False when the buffer cannot be saved or the encoding failed; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // What to write; empty unless ok().
  FileContent content() const;

 private:
  const AudioBuffer& buffer_;
  FileFormat format_;
  WavHeader wavHeader_{};
  std::vector<std::uint8_t> encoded_;
  std::string error_;
};

// Writes the buffer as a `format` file by the save rules. A buffer that cannot be saved or
// encoded is an error, reported before the target is touched.
FileWriteResult writeAudioFile(const AudioBuffer& buffer, FileFormat format, const std::string& path,
                               const FileTags& tags = fileTags({}));

}  // namespace wobble
