/*
 * Writes audio buffers as files in a chosen format. WAV goes through the program's own writer.
 * Every other format has its samples widened to interleaved 16-bit frames, passed across the codec
 * module's C interface, and received back through a callback that collects the bytes. Questions
 * about which formats can be written go to `codecLibrary()`, which loads the module once.
 * `AudioFileImage` first validates the buffer with the WAV writer, then checks that the format can
 * be written, then encodes at the rate `encodedSampleRate` picks; `writeAudioFile` saves the
 * result by the save rules.
 */
#include "audio/encoded_file.h"

#include <algorithm>
#include <array>
#include <new>

#include "audio/codec_library.h"
#include "audio/pcm16.h"
#include "audio/pcm8.h"
#include "core/utf8.h"
#include "core/version.h"

namespace wobble {
namespace {

// The buffer's frames as the encoder takes them (see PcmFrames).
std::vector<std::int16_t> bufferFrames(const AudioBuffer& buffer) {
  // The count covers whole frames only, so a trailing partial frame is dropped. For example,
  // `dataSize` 10 with 4-byte stereo frames gives 2 frames, which is 4 samples.
  const std::size_t frameSize = static_cast<std::size_t>(buffer.frameSize());
  const std::size_t count = buffer.dataSize() / frameSize * static_cast<std::size_t>(buffer.channels());
  std::vector<std::int16_t> samples(count);
  const std::uint8_t* data = buffer.samples();
  if (buffer.bytesPerSample() == 1) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = pcm8ToPcm16(data[i]);
  } else {
    // Each 16-bit sample is read from the two bytes at offset `2 * i`.
    for (std::size_t i = 0; i < count; ++i) samples[i] = loadPcm16(data + 2 * i);
  }
  return samples;
}

// Collects the module's bytes; a copy that cannot be made is reported, not thrown through
// the module.
struct ByteCollector {
  std::vector<std::uint8_t> bytes;
  bool outOfMemory = false;

  static void take(void* self, const std::uint8_t* data, std::size_t size) {
    auto& collector = *static_cast<ByteCollector*>(self);
    try {
      collector.bytes.assign(data, data + size);
    } catch (const std::bad_alloc&) {
      collector.outOfMemory = true;
    }
  }
};

// The WAV and channel checks come before `codecLibrary()`, so those errors never load the module.
// The request only borrows pointers from `frames` and `tags`, which stay valid for the whole call.
EncodedFile encodeAt(const PcmFrames& frames, FileFormat format, int fileRate, const FileTags& tags) {
  if (format == FileFormat::wav) return {{}, "WAV files are not encoded by the codec module"};
  if (frames.channels < 1) return {{}, "no channels"};
  const CodecLibrary& library = codecLibrary();
  if (library.api == nullptr) return {{}, library.error};
  const WobbleEncodeRequest request{
      frames.samples.data(), frames.samples.size(),    frames.channels, frames.sampleRate,
      frames.bitsPerSample,  static_cast<int>(format), fileRate,        tags.software.c_str(),
      tags.title.c_str()};
  ByteCollector collector;
  // The buffer is zero-filled and the module writes at most 255 bytes plus a terminator, so
  // `reason.data()` is always a terminated string.
  std::array<char, 256> reason{};
  if (library.api->encode(&request, &collector, &ByteCollector::take, reason.data(), reason.size()) == 0) {
    return {{}, reason.data()};
  }
  // The module may report success even though copying its bytes failed; this line catches that
  // case.
  if (collector.outOfMemory) return {{}, "out of memory"};
  return {std::move(collector.bytes), {}};
}

}  // namespace

bool canWriteFileFormat(FileFormat format) { return whyFileFormatCannotBeWritten(format).empty(); }

std::string whyFileFormatCannotBeWritten(FileFormat format) {
  // WAV never needs the module, so asking about it does not load the codec library.
  if (format == FileFormat::wav) return {};
  const CodecLibrary& library = codecLibrary();
  if (library.api == nullptr) return library.error;
  if (library.api->canEncode(static_cast<int>(format)) == 0) return "the installed encoder libraries cannot";
  return {};
}

// Every non-WAV entry in the table is asked about, so the first call loads the module.
std::vector<FileFormat> writableFileFormats() {
  std::vector<FileFormat> formats;
  for (const FileFormatNames& names : kFileFormats) {
    if (canWriteFileFormat(names.format)) formats.push_back(names.format);
  }
  return formats;
}

// MP3 example: 44100 is in the table and is kept. 5513 is not, so the first rate above it, 8000,
// is used. A rate above 48000 finds nothing higher and gets 48000, the table's last entry.
int encodedSampleRate(FileFormat format, int bufferRate) {
  // The MPEG-1, 2 and 2.5 rates, lowest first.
  static constexpr std::array<int, 9> kMp3Rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  switch (format) {
    case FileFormat::opus: return 48000;
    case FileFormat::mp3: {
      if (std::find(kMp3Rates.begin(), kMp3Rates.end(), bufferRate) != kMp3Rates.end()) return bufferRate;
      // Up to the next rate it holds, so nothing the buffer has is lost.
      const auto above = std::find_if(kMp3Rates.begin(), kMp3Rates.end(), [&](int r) { return r > bufferRate; });
      return above == kMp3Rates.end() ? kMp3Rates.back() : *above;
    }
    case FileFormat::wav:
    case FileFormat::flac:
    case FileFormat::oggVorbis: break;
  }
  return bufferRate;
}

FileTags fileTags(std::string title) {
  // A title from a file name may be any bytes; a tag must be UTF-8.
  std::string text;
  // A byte that starts no valid UTF-8 sequence becomes U+FFFD, and the scan moves on by that one
  // byte. A stray 0xFF in a name therefore costs one replacement character and loses no valid text
  // after it.
  for (std::size_t i = 0; i < title.size();) {
    char32_t code = 0;
    const std::size_t length = utf8SequenceAt(title, i, code);
    appendUtf8(text, length == 0 ? U'\uFFFD' : code);
    i += length == 0 ? 1 : length;
  }
  return {std::string("Wobbletone ") + kVersionText, std::move(text)};
}

// The file rate is the frames' own rate, so the module's resampling step never runs for this path.
EncodedFile encodeFrames(const PcmFrames& frames, FileFormat format, const FileTags& tags) {
  return encodeAt(frames, format, frames.sampleRate, tags);
}

AudioFileImage::AudioFileImage(const AudioBuffer& buffer, FileFormat format, const FileTags& tags)
    : buffer_(buffer), format_(format) {
  wavHeader_ = wavFileHeader(buffer);
  // A buffer the WAV writer refuses is refused for every format: its fields cannot be
  // trusted.
  if (wavFileContent(buffer, wavHeader_).size() == 0) {
    error_ = "No valid WAV header in the buffer";
    return;
  }
  if (format == FileFormat::wav) return;
  if (const std::string why = whyFileFormatCannotBeWritten(format); !why.empty()) {
    error_ = "cannot write " + std::string(namesOf(format).label) + " files: " + why;
    return;
  }
  // The vector stays alive until `encodeAt` returns, because `frames.samples` is only a view into
  // it.
  const std::vector<std::int16_t> samples = bufferFrames(buffer);
  const PcmFrames frames{samples, buffer.channels(), buffer.sampleRate(), buffer.bytesPerSample() * 8};
  EncodedFile encoded = encodeAt(frames, format, encodedSampleRate(format, frames.sampleRate), tags);
  if (!encoded.error.empty()) {
    error_ = encoded.error;
    return;
  }
  encoded_ = std::move(encoded.bytes);
}

FileContent AudioFileImage::content() const {
  if (!ok()) return FileContent({});
  // WAV bytes are read from `buffer_` at the moment of this call, which is why the buffer must
  // outlive the image.
  if (format_ == FileFormat::wav) return wavFileContent(buffer_, wavHeader_);
  return FileContent(encoded_);
}

FileWriteResult writeAudioFile(const AudioBuffer& buffer, FileFormat format, const std::string& path,
                               const FileTags& tags) {
  if (format == FileFormat::wav) return writeWavFile(buffer, path);
  const AudioFileImage image(buffer, format, tags);
  // Any failure returns before `saveFile` is called, so the target file is never opened.
  if (!image.ok()) return {false, image.error(), {}};
  return saveFile(path, image.content());
}

}  // namespace wobble
