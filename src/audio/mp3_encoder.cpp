#include "audio/mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>

#include "audio/memory_output.h"

namespace wobble {
namespace {

constexpr std::size_t kBlockFrames = 4096;
// LAME's VBR quality, 0 best to 9 smallest.
constexpr float kVbrQuality = 3.0f;

// LAME fills a table the whole process shares when an encoder is made, with no lock of its
// own: encoders started on several threads at once (a set) take turns until they are set up.
std::mutex lameSetUp;

struct LameDeleter {
  void operator()(lame_global_flags* lame) const { lame_close(lame); }
};

// An ID3v2 text frame, "TIT2=value", as LAME takes it: Latin-1 when the value is plain
// ASCII, otherwise UTF-16 with a byte-order mark. The value is valid UTF-8 (FileTags).
void setTextFrame(lame_global_flags* lame, const char* id, const std::string& value) {
  if (value.empty()) return;
  const bool ascii =
      std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    id3tag_set_fieldvalue(lame, (std::string(id) + '=' + value).c_str());
    return;
  }
  std::vector<unsigned short> text = {0xFEFF};
  for (const char c : std::string(id) + '=') text.push_back(static_cast<unsigned char>(c));
  for (std::size_t i = 0; i < value.size();) {
    const auto lead = static_cast<unsigned char>(value[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < value.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(value[i + k]) & 0x3F);
    }
    if (code >= 0x10000) {
      // A surrogate pair.
      code -= 0x10000;
      text.push_back(static_cast<unsigned short>(0xD800 + (code >> 10)));
      text.push_back(static_cast<unsigned short>(0xDC00 + (code & 0x3FF)));
    } else {
      text.push_back(static_cast<unsigned short>(code));
    }
    i += length;
  }
  text.push_back(0);
  id3tag_set_fieldvalue_utf16(lame, text.data());
}

}  // namespace

EncodedFile encodeMp3(const PcmFrames& frames, const FileTags& tags) {
  EncodedFile result;
  std::unique_lock<std::mutex> settingUp(lameSetUp);
  const std::unique_ptr<lame_global_flags, LameDeleter> owner(lame_init());
  lame_global_flags* lame = owner.get();
  if (lame == nullptr) {
    result.error = "out of memory";
    return result;
  }
  const bool stereo = frames.channels == 2;
  lame_set_num_channels(lame, frames.channels);
  lame_set_in_samplerate(lame, frames.sampleRate);
  // The file keeps the frames' rate: LAME would otherwise pick its own for low qualities.
  lame_set_out_samplerate(lame, frames.sampleRate);
  lame_set_mode(lame, stereo ? JOINT_STEREO : MONO);
  lame_set_VBR(lame, vbr_default);
  lame_set_VBR_quality(lame, kVbrQuality);
  lame_set_bWriteVbrTag(lame, 1);
  // The tags are placed by hand: ID3v2 in front, no ID3v1 behind.
  lame_set_write_id3tag_automatic(lame, 0);
  id3tag_init(lame);
  id3tag_v2_only(lame);
  setTextFrame(lame, "TSSE", tags.software);
  setTextFrame(lame, "TIT2", tags.title);
  const bool started = lame_init_params(lame) >= 0;
  settingUp.unlock();
  if (!started) {
    result.error = "LAME cannot encode " + std::to_string(frames.channels) + " channels at " +
                   std::to_string(frames.sampleRate) + "/s";
    return result;
  }
  try {
    MemoryOutput output;
    std::vector<unsigned char> tag(lame_get_id3v2_tag(lame, nullptr, 0));
    if (!tag.empty()) lame_get_id3v2_tag(lame, tag.data(), tag.size());
    output.write(tag.data(), tag.size());
    const std::size_t audioStart = output.position;

    const auto channels = static_cast<std::size_t>(frames.channels);
    const std::size_t frameCount = frames.samples.size() / channels;
    std::vector<float> left(kBlockFrames);
    std::vector<float> right(kBlockFrames);
    // LAME's own bound for one call's output: 1.25 × samples + 7200 bytes.
    std::vector<unsigned char> mp3(kBlockFrames * 5 / 4 + 7200);
    for (std::size_t first = 0; first < frameCount; first += kBlockFrames) {
      const std::size_t count = std::min(kBlockFrames, frameCount - first);
      const std::int16_t* from = frames.samples.data() + first * channels;
      for (std::size_t i = 0; i < count; ++i) {
        left[i] = static_cast<float>(from[i * channels]) / 32768.0f;
        right[i] = static_cast<float>(from[i * channels + channels - 1]) / 32768.0f;
      }
      const int made = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), static_cast<int>(count),
                                                     mp3.data(), static_cast<int>(mp3.size()));
      if (made < 0 || !output.write(mp3.data(), static_cast<std::size_t>(made))) {
        result.error = "LAME could not encode the sound";
        return result;
      }
    }
    const int made = lame_encode_flush(lame, mp3.data(), static_cast<int>(mp3.size()));
    if (made < 0 || !output.write(mp3.data(), static_cast<std::size_t>(made))) {
      result.error = "LAME could not finish the file";
      return result;
    }
    // The first frame was a placeholder for the LAME header, known only now: the frame
    // count, the delay and the padding.
    std::vector<unsigned char> header(lame_get_lametag_frame(lame, nullptr, 0));
    if (!header.empty() && lame_get_lametag_frame(lame, header.data(), header.size()) == header.size() &&
        audioStart + header.size() <= output.bytes.size()) {
      std::copy(header.begin(), header.end(), output.bytes.begin() + static_cast<std::ptrdiff_t>(audioStart));
    }
    result.bytes = std::move(output.bytes);
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  }
  return result;
}

}  // namespace wobble
