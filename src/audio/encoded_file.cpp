#include "audio/encoded_file.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>

#include "audio/pcm16.h"
#include "audio/resample.h"

namespace wobble {
namespace {

// libsndfile's major format and subtype for each encoded format.
int sndfileFormat(FileFormat format, int bitsPerSample) {
  switch (format) {
    case FileFormat::flac: return SF_FORMAT_FLAC | (bitsPerSample == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16);
    case FileFormat::oggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case FileFormat::opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case FileFormat::mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case FileFormat::wav: break;
  }
  return 0;
}

// The encoder quality of each lossy format, on libsndfile's scale from 0 (smallest file) to
// 1 (best sound): a middle setting each. Over the twelve demos (mono, 44100/s) they average
// about 66 kbit/s for Vorbis, 71 for Opus and 81 for MP3, a tenth of the WAV's 706.
double lossyQuality(FileFormat format) {
  switch (format) {
    case FileFormat::oggVorbis: return 0.5;
    case FileFormat::opus: return 0.25;
    case FileFormat::mp3: return 0.7;
    case FileFormat::wav:
    case FileFormat::flac: break;
  }
  return -1.0;
}

// A growing file in memory behind libsndfile's virtual I/O: it writes, seeks back to fill
// in headers, and reads what it wrote.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;

  static sf_count_t length(void* self) { return static_cast<sf_count_t>(of(self).bytes.size()); }
  static sf_count_t seek(sf_count_t offset, int whence, void* self) {
    MemoryFile& file = of(self);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<sf_count_t>(file.position)
                                                 : static_cast<sf_count_t>(file.bytes.size());
    if (base + offset < 0) return -1;
    file.position = static_cast<std::size_t>(base + offset);
    return static_cast<sf_count_t>(file.position);
  }
  static sf_count_t read(void* into, sf_count_t count, void* self) {
    MemoryFile& file = of(self);
    if (count <= 0 || file.position >= file.bytes.size()) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(count), file.bytes.size() - file.position);
    std::memcpy(into, file.bytes.data() + file.position, n);
    file.position += n;
    return static_cast<sf_count_t>(n);
  }
  static sf_count_t write(const void* from, sf_count_t count, void* self) {
    MemoryFile& file = of(self);
    if (count <= 0) return 0;
    const auto n = static_cast<std::size_t>(count);
    try {
      if (file.position + n > file.bytes.size()) file.bytes.resize(file.position + n);
    } catch (const std::bad_alloc&) {
      return 0;  // a short write: libsndfile reports it
    }
    std::memcpy(file.bytes.data() + file.position, from, n);
    file.position += n;
    return count;
  }
  static sf_count_t tell(void* self) { return static_cast<sf_count_t>(of(self).position); }

  static MemoryFile& of(void* self) { return *static_cast<MemoryFile*>(self); }
};

// Encodes without the checks of canWriteFileFormat, which itself uses this for its trial.
EncodedFile encode(const PcmFrames& frames, FileFormat format) {
  EncodedFile result;
  SF_INFO info{};
  info.samplerate = frames.sampleRate;
  info.channels = frames.channels;
  info.format = sndfileFormat(format, frames.bitsPerSample);
  MemoryFile memory;
  SF_VIRTUAL_IO io{&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write, &MemoryFile::tell};
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (file == nullptr) {
    result.error = sf_strerror(nullptr);
    return result;
  }
  if (double quality = lossyQuality(format); quality >= 0.0) {
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  const auto frameCount = static_cast<sf_count_t>(frames.samples.size() / static_cast<std::size_t>(frames.channels));
  sf_count_t written = 0;
  if (frameCount == 0) {
    // Nothing to write: the file is its headers alone.
  } else if (lossyQuality(format) < 0.0) {
    // Integers into a lossless file stay exactly what they are.
    written = sf_writef_short(file, frames.samples.data(), frameCount);
  } else {
    // The lossy encoders work on floats anyway, and libsndfile 1.2.0's MP3 encoder copies
    // only half of each block of 16-bit stereo samples (the rest is noise); its float path
    // is whole. 1.0 is full scale, as 32768 is for 16 bits.
    std::vector<float> scaled(frames.samples.size());
    std::transform(frames.samples.begin(), frames.samples.end(), scaled.begin(),
                   [](std::int16_t v) { return static_cast<float>(v) / 32768.0f; });
    written = sf_writef_float(file, scaled.data(), frameCount);
  }
  if (written != frameCount) result.error = sf_strerror(file);
  // Closing flushes the encoder's last blocks and writes the headers' final fields.
  if (sf_close(file) != 0 && result.error.empty()) result.error = sf_strerror(nullptr);
  if (result.error.empty() && memory.bytes.empty()) result.error = "the encoder wrote nothing";
  if (result.error.empty()) result.bytes = std::move(memory.bytes);
  return result;
}

// Whether libsndfile lists a format among those it knows (majors or subtypes).
bool listed(int listCount, int listEntry, int wanted) {
  int count = 0;
  sf_command(nullptr, listCount, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO entry{};
    entry.format = i;
    if (sf_command(nullptr, listEntry, &entry, sizeof entry) == 0 && entry.format == wanted) return true;
  }
  return false;
}

// Asks libsndfile: the format and its encoding must be in its lists, pass its check, and
// a short trial file must encode (a library built without an encoder may still list it).
bool askSndfile(FileFormat format) {
  const int wanted = sndfileFormat(format, 16);
  if (!listed(SFC_GET_FORMAT_MAJOR_COUNT, SFC_GET_FORMAT_MAJOR, wanted & SF_FORMAT_TYPEMASK)) return false;
  if (!listed(SFC_GET_FORMAT_SUBTYPE_COUNT, SFC_GET_FORMAT_SUBTYPE, wanted & SF_FORMAT_SUBMASK)) return false;
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = wanted;
  if (sf_format_check(&info) == 0) return false;
  const std::array<std::int16_t, 480> silence{};
  return encode({silence, 1, 48000, 16}, format).error.empty();
}

// The buffer's frames as the encoder takes them (see PcmFrames).
std::vector<std::int16_t> bufferFrames(const AudioBuffer& buffer) {
  const std::size_t frameSize = static_cast<std::size_t>(buffer.frameSize());
  const std::size_t count = buffer.dataSize() / frameSize * static_cast<std::size_t>(buffer.channels());
  std::vector<std::int16_t> samples(count);
  const std::uint8_t* data = buffer.samples();
  if (buffer.bytesPerSample() == 1) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>((data[i] - 128) * 256);
  } else {
    for (std::size_t i = 0; i < count; ++i) samples[i] = loadPcm16(data + 2 * i);
  }
  return samples;
}

}  // namespace

bool canWriteFileFormat(FileFormat format) {
  if (format == FileFormat::wav) return true;
  static const std::array<bool, kFileFormats.size()> writable = [] {
    std::array<bool, kFileFormats.size()> answers{};
    for (std::size_t i = 0; i < kFileFormats.size(); ++i) {
      answers[i] = kFileFormats[i].format == FileFormat::wav || askSndfile(kFileFormats[i].format);
    }
    return answers;
  }();
  return writable[static_cast<std::size_t>(&namesOf(format) - kFileFormats.data())];
}

std::vector<FileFormat> writableFileFormats() {
  std::vector<FileFormat> formats;
  for (const FileFormatNames& names : kFileFormats) {
    if (canWriteFileFormat(names.format)) formats.push_back(names.format);
  }
  return formats;
}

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

EncodedFile encodeFrames(const PcmFrames& frames, FileFormat format) {
  if (format == FileFormat::wav) return {{}, "WAV files are not encoded by libsndfile"};
  if (frames.channels < 1) return {{}, "no channels"};
  return encode(frames, format);
}

AudioFileImage::AudioFileImage(const AudioBuffer& buffer, FileFormat format) : buffer_(buffer), format_(format) {
  wavHeader_ = wavFileHeader(buffer);
  // A buffer the WAV writer refuses is refused for every format: its fields cannot be
  // trusted.
  if (wavFileContent(buffer, wavHeader_).size() == 0) {
    error_ = "No valid WAV header in the buffer";
    return;
  }
  if (format == FileFormat::wav) return;
  if (!canWriteFileFormat(format)) {
    error_ = "this libsndfile cannot write " + std::string(namesOf(format).label) + " files";
    return;
  }
  const std::vector<std::int16_t> samples = bufferFrames(buffer);
  PcmFrames frames{samples, buffer.channels(), buffer.sampleRate(), buffer.bytesPerSample() * 8};
  ResampledFrames resampled;
  const int rate = encodedSampleRate(format, frames.sampleRate);
  if (rate != frames.sampleRate) {
    resampled = resampleFrames(samples, frames.channels, frames.sampleRate, rate);
    if (!resampled.error.empty()) {
      error_ = "cannot resample to " + std::to_string(rate) + "/s: " + resampled.error;
      return;
    }
    frames.samples = resampled.samples;
    frames.sampleRate = rate;
  }
  EncodedFile encoded = encodeFrames(frames, format);
  if (!encoded.error.empty()) {
    error_ = encoded.error;
    return;
  }
  encoded_ = std::move(encoded.bytes);
}

FileContent AudioFileImage::content() const {
  if (!ok()) return FileContent({});
  if (format_ == FileFormat::wav) return wavFileContent(buffer_, wavHeader_);
  return FileContent(encoded_);
}

FileWriteResult writeAudioFile(const AudioBuffer& buffer, FileFormat format, const std::string& path) {
  if (format == FileFormat::wav) return writeWavFile(buffer, path);
  const AudioFileImage image(buffer, format);
  if (!image.ok()) return {false, image.error()};
  return saveFile(path, image.content());
}

}  // namespace wobble
