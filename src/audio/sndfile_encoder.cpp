#include "audio/sndfile_encoder.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace wobble {
namespace {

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

// libsndfile's major format and subtype for each format it writes for us.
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

}  // namespace

EncodedFile encodeWithSndfile(const PcmFrames& frames, const FileTags& tags, FileFormat format) {
  EncodedFile result;
  SF_INFO info{};
  info.samplerate = frames.sampleRate;
  info.channels = frames.channels;
  info.format = sndfileFormat(format, frames.bitsPerSample);
  const bool lossless = lossyQuality(format) < 0.0;
  MemoryFile memory;
  SF_VIRTUAL_IO io{&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write, &MemoryFile::tell};
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (file == nullptr) {
    result.error = sf_strerror(nullptr);
    return result;
  }
  // Tags go in before the first sample: both writers put them at the front of the file.
  if (!tags.software.empty()) sf_set_string(file, SF_STR_SOFTWARE, tags.software.c_str());
  if (!tags.title.empty()) sf_set_string(file, SF_STR_TITLE, tags.title.c_str());
  if (double quality = lossyQuality(format); quality >= 0.0) {
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  const auto frameCount = static_cast<sf_count_t>(frames.samples.size() / static_cast<std::size_t>(frames.channels));
  sf_count_t written = 0;
  if (frameCount == 0) {
    // Nothing to write: the file is its headers alone.
  } else if (lossless) {
    // Integers into a lossless file stay exactly what they are.
    written = sf_writef_short(file, frames.samples.data(), frameCount);
  } else {
    // libsndfile 1.2.0's MP3 encoder copies only half of each block of 16-bit stereo
    // samples (the rest is noise); its float path is whole. 1.0 is full scale, as 32768 is
    // for 16 bits.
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

bool sndfileCanEncode(FileFormat format) {
  const int wanted = sndfileFormat(format, 16);
  if (!listed(SFC_GET_FORMAT_MAJOR_COUNT, SFC_GET_FORMAT_MAJOR, wanted & SF_FORMAT_TYPEMASK)) return false;
  if (!listed(SFC_GET_FORMAT_SUBTYPE_COUNT, SFC_GET_FORMAT_SUBTYPE, wanted & SF_FORMAT_SUBMASK)) return false;
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = wanted;
  if (sf_format_check(&info) == 0) return false;
  // A library built without an encoder may still list the format.
  const std::array<std::int16_t, 480> silence{};
  return encodeWithSndfile({silence, 1, 48000, 16}, {}, format).error.empty();
}

}  // namespace wobble
