#include "audio/ogg_opus_encoder.h"

#include <opus/opus.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "audio/ogg_page_writer.h"
#include "audio/ogg_stream_serial.h"

namespace wobble {
namespace {

// Ogg Opus counts its granule positions and pre-skip in 48 kHz samples whatever the input
// rate; we only ever encode at that rate.
constexpr int kOpusRate = 48000;
// 20 ms, the frame size opusenc uses by default: the best quality per bit for music.
constexpr int kPacketFrames = 960;
// libopus's advice for the output buffer of one opus_encode call: no packet is larger.
constexpr int kMaxPacketBytes = 4000;

EncodedFile failed(std::string reason) { return {{}, std::move(reason)}; }

struct EncoderDeleter {
  void operator()(OpusEncoder* encoder) const { opus_encoder_destroy(encoder); }
};

void appendLe(std::vector<std::uint8_t>& out, std::uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendText(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// The identification header, 19 bytes: magic, version, channels, pre-skip, the input rate
// (informational only), output gain and channel mapping family, little-endian.
std::vector<std::uint8_t> opusHead(int channels, int preSkip) {
  std::vector<std::uint8_t> head;
  head.reserve(19);
  appendText(head, "OpusHead");
  head.push_back(1);  // version 1: the only one there is
  head.push_back(static_cast<std::uint8_t>(channels));
  appendLe(head, static_cast<std::uint32_t>(preSkip), 2);
  appendLe(head, kOpusRate, 4);
  appendLe(head, 0, 2);  // output gain, Q7.8 dB: play as encoded
  head.push_back(0);     // mapping family 0: mono or stereo, no mapping table follows
  return head;
}

// The comment header: magic, vendor string, then the comments as KEY=value, each with a
// 32-bit little-endian length before it.
std::vector<std::uint8_t> opusTags(const FileTags& tags) {
  std::vector<std::string> comments;
  if (!tags.software.empty()) comments.push_back("ENCODER=" + tags.software);
  if (!tags.title.empty()) comments.push_back("TITLE=" + tags.title);
  const std::string_view vendor = opus_get_version_string();
  std::vector<std::uint8_t> out;
  appendText(out, "OpusTags");
  appendLe(out, static_cast<std::uint32_t>(vendor.size()), 4);
  appendText(out, vendor);
  appendLe(out, static_cast<std::uint32_t>(comments.size()), 4);
  for (const std::string& comment : comments) {
    appendLe(out, static_cast<std::uint32_t>(comment.size()), 4);
    appendText(out, comment);
  }
  return out;
}

ogg_packet packetOf(std::vector<std::uint8_t>& bytes, ogg_int64_t number) {
  ogg_packet packet{};
  packet.packet = bytes.data();
  packet.bytes = static_cast<long>(bytes.size());
  packet.b_o_s = number == 0 ? 1 : 0;
  packet.granulepos = 0;  // header pages carry granule position 0
  packet.packetno = number;
  return packet;
}

EncodedFile encode(const PcmFrames& frames, const FileTags& tags, int bitrateBitsPerSecond) {
  const auto channels = static_cast<std::size_t>(frames.channels);
  const std::size_t frameCount = frames.samples.size() / channels;

  int status = OPUS_OK;
  const std::unique_ptr<OpusEncoder, EncoderDeleter> encoder(
      opus_encoder_create(kOpusRate, frames.channels, OPUS_APPLICATION_AUDIO, &status));
  if (status != OPUS_OK || encoder == nullptr) return failed(opus_strerror(status));
  // Unconstrained VBR, as opusenc: the bits go where the sound needs them.
  if ((status = opus_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(bitrateBitsPerSecond))) != OPUS_OK ||
      (status = opus_encoder_ctl(encoder.get(), OPUS_SET_VBR(1))) != OPUS_OK ||
      (status = opus_encoder_ctl(encoder.get(), OPUS_SET_VBR_CONSTRAINT(0))) != OPUS_OK) {
    return failed(opus_strerror(status));
  }
  // The encoder's delay: its output lags its input by this many samples, which the
  // decoder skips.
  opus_int32 preSkip = 0;
  if ((status = opus_encoder_ctl(encoder.get(), OPUS_GET_LOOKAHEAD(&preSkip))) != OPUS_OK) {
    return failed(opus_strerror(status));
  }

  OggPageWriter pages(oggStreamSerial(frames));
  if (!pages.ok()) return failed("libogg could not start a stream");
  // Each header ends its own page; the audio starts on a fresh one.
  std::vector<std::uint8_t> head = opusHead(frames.channels, preSkip);
  std::vector<std::uint8_t> comments = opusTags(tags);
  ogg_packet headPacket = packetOf(head, 0);
  ogg_packet commentPacket = packetOf(comments, 1);
  if (!pages.add(headPacket) || !pages.flush() || !pages.add(commentPacket) || !pages.flush()) {
    return failed("libogg could not grow its buffers");
  }

  // The decoder's output lags by the pre-skip, so the last real sample comes out at
  // pre-skip + frameCount: encode whole packets, zeros after the sound, until that is
  // covered. An empty sound still makes one packet for the end-of-stream page.
  const auto endGranule = static_cast<ogg_int64_t>(preSkip) + static_cast<ogg_int64_t>(frameCount);
  const ogg_int64_t packetCount = (endGranule + kPacketFrames - 1) / kPacketFrames;
  std::vector<opus_int16> block(kPacketFrames * channels);
  std::array<unsigned char, kMaxPacketBytes> encoded{};
  for (ogg_int64_t k = 0; k < packetCount; ++k) {
    const std::size_t start = static_cast<std::size_t>(k) * kPacketFrames;
    const std::size_t real = start < frameCount ? std::min<std::size_t>(kPacketFrames, frameCount - start) : 0;
    const auto from = frames.samples.begin() + static_cast<std::ptrdiff_t>(start * channels);
    std::copy(from, from + static_cast<std::ptrdiff_t>(real * channels), block.begin());
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(real * channels), block.end(), opus_int16{0});
    const opus_int32 size = opus_encode(encoder.get(), block.data(), kPacketFrames, encoded.data(), kMaxPacketBytes);
    if (size < 0) return failed(opus_strerror(size));

    const bool last = k + 1 == packetCount;
    ogg_packet packet{};
    packet.packet = encoded.data();
    packet.bytes = size;
    packet.e_o_s = last ? 1 : 0;
    // Samples decoded up to the end of this packet, pre-skip included; on the last page
    // the true end, which tells the decoder to drop the padding after it.
    packet.granulepos = last ? endGranule : (k + 1) * kPacketFrames;
    packet.packetno = k + 2;
    if (!pages.add(packet)) return failed("libogg could not grow its buffers");
  }
  if (!pages.flush()) return failed("libogg could not grow its buffers");
  return {pages.takeBytes(), {}};
}

}  // namespace

EncodedFile encodeOggOpus(const PcmFrames& frames, const FileTags& tags, int bitrateBitsPerSecond) {
  if (frames.sampleRate != kOpusRate) {
    return failed("Opus is encoded here from 48000 frames per second, not " + std::to_string(frames.sampleRate));
  }
  if (frames.channels != 1 && frames.channels != 2) {
    return failed("Opus is encoded here from 1 or 2 channels, not " + std::to_string(frames.channels));
  }
  if (frames.samples.size() % static_cast<std::size_t>(frames.channels) != 0) {
    return failed("the samples do not make whole frames");
  }
  try {
    return encode(frames, tags, bitrateBitsPerSecond);
  } catch (const std::bad_alloc&) {
    return failed("out of memory");
  }
}

}  // namespace wobble
