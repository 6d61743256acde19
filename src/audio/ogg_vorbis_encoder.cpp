#include "audio/ogg_vorbis_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>

#include "audio/ogg_page_writer.h"
#include "audio/ogg_stream_serial.h"

namespace wobble {
namespace {

// Frames handed to the analysis at a time, as oggenc does: the encoder's buffer stays
// small and the work grows with the length of the sound, not faster.
constexpr std::size_t kBlockFrames = 1024;

EncodedFile failed(std::string reason) { return {{}, std::move(reason)}; }

// libvorbis's error codes (vorbis/codec.h) have no text of their own.
std::string vorbisReason(int code) {
  switch (code) {
    case OV_EIMPL: return "libvorbis has no mode for this channel count, rate and quality";
    case OV_EINVAL: return "libvorbis refused the channel count, rate or quality";
    case OV_EFAULT: return "libvorbis failed inside";
    default: return "libvorbis failed (" + std::to_string(code) + ")";
  }
}

// The encoder's four states, cleared in the reverse order of their set-up whatever
// happens in between.
class VorbisState {
 public:
  VorbisState() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comments);
  }
  ~VorbisState() {
    if (analysing_) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comments);
    vorbis_info_clear(&info);
  }
  VorbisState(const VorbisState&) = delete;
  VorbisState& operator=(const VorbisState&) = delete;

  // Call once the encoder is set up in `info`.
  bool startAnalysis() {
    if (vorbis_analysis_init(&dsp, &info) != 0) return false;
    if (vorbis_block_init(&dsp, &block) != 0) {
      vorbis_dsp_clear(&dsp);
      return false;
    }
    analysing_ = true;
    return true;
  }

  vorbis_info info{};
  vorbis_comment comments{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};

 private:
  bool analysing_ = false;
};

// Moves every block the analysis has ready through the bit-rate manager into pages.
// Returns libvorbis's error code, or 0.
int drainBlocks(VorbisState& vorbis, OggPageWriter& pages) {
  int ready = 0;
  while ((ready = vorbis_analysis_blockout(&vorbis.dsp, &vorbis.block)) == 1) {
    if (const int code = vorbis_analysis(&vorbis.block, nullptr); code != 0) return code;
    if (const int code = vorbis_bitrate_addblock(&vorbis.block); code != 0) return code;
    ogg_packet packet;
    int flushed = 0;
    while ((flushed = vorbis_bitrate_flushpacket(&vorbis.dsp, &packet)) == 1) {
      if (!pages.add(packet)) return OV_EFAULT;
    }
    if (flushed < 0) return flushed;
  }
  return ready < 0 ? ready : 0;
}

EncodedFile encode(const PcmFrames& frames, const FileTags& tags, float quality) {
  const auto channels = static_cast<std::size_t>(frames.channels);
  const std::size_t frameCount = frames.samples.size() / channels;

  VorbisState vorbis;
  if (const int code = vorbis_encode_init_vbr(&vorbis.info, frames.channels, frames.sampleRate, quality); code != 0) {
    return failed(vorbisReason(code));
  }
  // The vendor string is libvorbis's own, put in by vorbis_analysis_headerout.
  if (!tags.software.empty()) vorbis_comment_add_tag(&vorbis.comments, "ENCODER", tags.software.c_str());
  if (!tags.title.empty()) vorbis_comment_add_tag(&vorbis.comments, "TITLE", tags.title.c_str());
  if (!vorbis.startAnalysis()) return failed("libvorbis could not start the analysis");

  OggPageWriter pages(oggStreamSerial(frames));
  if (!pages.ok()) return failed("libogg could not start a stream");
  ogg_packet identification;
  ogg_packet comment;
  ogg_packet setup;
  if (const int code = vorbis_analysis_headerout(&vorbis.dsp, &vorbis.comments, &identification, &comment, &setup);
      code != 0) {
    return failed(vorbisReason(code));
  }
  // The identification header alone on the first page, the other two after it, and the
  // audio from a fresh page: the layout Vorbis players expect.
  if (!pages.add(identification) || !pages.flush() || !pages.add(comment) || !pages.add(setup) || !pages.flush()) {
    return failed("libogg could not grow its buffers");
  }

  for (std::size_t start = 0; start < frameCount; start += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frameCount - start);
    float** buffer = vorbis_analysis_buffer(&vorbis.dsp, static_cast<int>(count));
    if (buffer == nullptr) return failed("libvorbis could not grow its buffer");
    const std::int16_t* in = frames.samples.data() + start * channels;
    for (std::size_t i = 0; i < count; ++i) {
      // 32768 is full scale for 16 bits, as 1.0 is for the encoder.
      for (std::size_t c = 0; c < channels; ++c) buffer[c][i] = static_cast<float>(*in++) / 32768.0f;
    }
    if (const int code = vorbis_analysis_wrote(&vorbis.dsp, static_cast<int>(count)); code != 0) {
      return failed(vorbisReason(code));
    }
    if (const int code = drainBlocks(vorbis, pages); code != 0) return failed(vorbisReason(code));
  }
  // No more samples: the last blocks come out, the final one marked as the end of stream
  // with the exact sample count as its granule position.
  if (const int code = vorbis_analysis_wrote(&vorbis.dsp, 0); code != 0) return failed(vorbisReason(code));
  if (const int code = drainBlocks(vorbis, pages); code != 0) return failed(vorbisReason(code));
  if (!pages.flush()) return failed("libogg could not grow its buffers");
  return {pages.takeBytes(), {}};
}

}  // namespace

EncodedFile encodeOggVorbis(const PcmFrames& frames, const FileTags& tags, float quality) {
  if (frames.channels < 1) return failed("no channels");
  if (frames.samples.size() % static_cast<std::size_t>(frames.channels) != 0) {
    return failed("the samples do not make whole frames");
  }
  try {
    return encode(frames, tags, quality);
  } catch (const std::bad_alloc&) {
    return failed("out of memory");
  }
}

}  // namespace wobble
