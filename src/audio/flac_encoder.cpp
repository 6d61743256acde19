/*
 * Encodes PCM frames as a FLAC file in memory with libFLAC's stream encoder. encodeFlac builds an
 * encoder and a Vorbis comment block, sets the stream's format, then starts the encoder with three
 * callbacks that write, seek and tell on one MemoryOutput passed as client data. Samples go in
 * blocks of up to 4096 frames, widened to 32-bit integers, and finishing seeks back to complete
 * the header. Any failure gives an EncodedFile with error text and no bytes.
 */
#include "audio/flac_encoder.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <array>
#include <memory>

#include "audio/memory_output.h"

namespace wobble {
namespace {

// Frames handed to the encoder at a time.
constexpr std::size_t kBlockFrames = 4096;
// flac's own default level: a good size for little time.
constexpr unsigned kCompressionLevel = 5;

// A write that cannot get memory is reported as fatal, so libFLAC stops encoding instead of
// producing a truncated file.
FLAC__StreamEncoderWriteStatus writeBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                          uint32_t, void* output) {
  return static_cast<MemoryOutput*>(output)->write(buffer, bytes) ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                                  : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

FLAC__StreamEncoderSeekStatus seekTo(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* output) {
  // Seeking always succeeds: MemoryOutput only moves its position, and a later write grows the
  // bytes to reach it.
  static_cast<MemoryOutput*>(output)->seek(static_cast<std::size_t>(offset));
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus tellPosition(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* output) {
  *offset = static_cast<MemoryOutput*>(output)->position;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

struct EncoderDeleter {
  void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};
struct MetadataDeleter {
  void operator()(FLAC__StreamMetadata* block) const { FLAC__metadata_object_delete(block); }
};

// An empty value adds nothing and still counts as success; false means the entry could not be
// built or appended.
bool addComment(FLAC__StreamMetadata* block, const char* name, const std::string& value) {
  if (value.empty()) return true;
  FLAC__StreamMetadata_VorbisComment_Entry entry;
  if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name, value.c_str())) return false;
  // Handed over, not copied: the block frees it.
  return FLAC__metadata_object_vorbiscomment_append_comment(block, entry, false);
}

std::string stateText(const FLAC__StreamEncoder* encoder) {
  return FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder)];
}

}  // namespace

EncodedFile encodeFlac(const PcmFrames& frames, const FileTags& tags) {
  EncodedFile result;
  const std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
  const std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter> comments(
      FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT));
  // Every failure here is a failed allocation in libFLAC, so all four share one message.
  if (!encoder || !comments || !addComment(comments.get(), "ENCODER", tags.software) ||
      !addComment(comments.get(), "TITLE", tags.title)) {
    result.error = "out of memory";
    return result;
  }
  const auto channels = static_cast<std::size_t>(frames.channels);
  const std::size_t frameCount = frames.samples.size() / channels;
  const bool eightBit = frames.bitsPerSample == 8;
  FLAC__StreamEncoder* flac = encoder.get();
  FLAC__StreamMetadata* blocks[] = {comments.get()};
  FLAC__stream_encoder_set_channels(flac, static_cast<unsigned>(frames.channels));
  // Any depth other than 8 is written as 16-bit, the width of PcmFrames' samples.
  FLAC__stream_encoder_set_bits_per_sample(flac, eightBit ? 8 : 16);
  FLAC__stream_encoder_set_sample_rate(flac, static_cast<unsigned>(frames.sampleRate));
  FLAC__stream_encoder_set_compression_level(flac, kCompressionLevel);
  FLAC__stream_encoder_set_total_samples_estimate(flac, frameCount);
  // The comment block must stay alive until finishing; the unique_ptr holding it outlives the
  // encoder's use of it.
  FLAC__stream_encoder_set_metadata(flac, blocks, 1);
  MemoryOutput output;
  if (FLAC__stream_encoder_init_stream(flac, &writeBytes, &seekTo, &tellPosition, nullptr, &output) !=
      FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    result.error = stateText(flac);
    return result;
  }
  // One buffer reused for every block; for an empty sound it is empty and the loop never runs.
  std::vector<FLAC__int32> block(std::min(frameCount, kBlockFrames) * channels);
  bool ok = true;
  for (std::size_t first = 0; ok && first < frameCount; first += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frameCount - first);
    const std::int16_t* from = frames.samples.data() + first * channels;
    // 8-bit frames are stored shifted left by 8, so shifting back restores the real value: 0x7F00
    // becomes 127.
    for (std::size_t i = 0; i < count * channels; ++i) block[i] = eightBit ? from[i] >> 8 : from[i];
    ok = FLAC__stream_encoder_process_interleaved(flac, block.data(), static_cast<unsigned>(count));
  }
  // The state's text is read before finishing, which changes the encoder's state.
  std::string failure = ok ? std::string() : stateText(flac);
  // Finishing writes the last frame and fills in the stream information at the front.
  if (!FLAC__stream_encoder_finish(flac) && failure.empty()) failure = "the encoder could not finish the file";
  if (!failure.empty()) {
    result.error = failure;
    return result;
  }
  result.bytes = std::move(output.bytes);
  return result;
}

}  // namespace wobble
