// The codec module's entry point (see codec_module.h): resampling where the file's rate
// differs from the sound's, then the format's encoder.

#include "audio/codec_module.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "audio/encoder_types.h"
#include "audio/file_format.h"
#include "audio/flac_encoder.h"
#include "audio/mp3_encoder.h"
#include "audio/ogg_opus_encoder.h"
#include "audio/ogg_vorbis_encoder.h"
#include "audio/resample.h"

namespace wobble {
namespace {

// Null tag pointers become empty strings. `resampled` is declared outside the `if` because
// `frames.samples` is only a view: after resampling it points into `resampled`'s storage, which
// must live until the chosen encoder returns. WAV leaves the switch and falls through to the
// error.
EncodedFile encodeRequest(const WobbleEncodeRequest& request) {
  const auto format = static_cast<FileFormat>(request.format);
  PcmFrames frames{{request.samples, request.sampleCount}, request.channels, request.sampleRate, request.bitsPerSample};
  const FileTags tags{request.software != nullptr ? request.software : "",
                      request.title != nullptr ? request.title : ""};
  ResampledFrames resampled;
  // Resampling runs only when the rates differ, so a request at its own rate reaches the encoder
  // untouched.
  if (request.fileRate != request.sampleRate) {
    resampled = resampleFrames(frames.samples, frames.channels, frames.sampleRate, request.fileRate);
    if (!resampled.error.empty()) {
      return {{}, "cannot resample to " + std::to_string(request.fileRate) + "/s: " + resampled.error};
    }
    frames.samples = resampled.samples;
    frames.sampleRate = request.fileRate;
  }
  switch (format) {
    case FileFormat::flac: return encodeFlac(frames, tags);
    case FileFormat::mp3: return encodeMp3(frames, tags);
    case FileFormat::oggVorbis: return encodeOggVorbis(frames, tags, kVorbisQuality);
    case FileFormat::opus: return encodeOggOpus(frames, tags, opusBitrateFor(frames.channels));
    case FileFormat::wav: break;
  }
  return {{}, "WAV files are not encoded by the codec module"};
}

// Every format but WAV: the module links each encoder it needs, so loading it is the test.
int canEncode(int format) {
  // An integer that matches no table entry counts as unknown and gives 0, just as WAV does.
  const auto known = std::find_if(kFileFormats.begin(), kFileFormats.end(), [format](const FileFormatNames& names) {
    return static_cast<int>(names.format) == format;
  });
  return known != kFileFormats.end() && known->format != FileFormat::wav ? 1 : 0;
}

// Every outcome returns 1 or 0. The sink is called only on success, and only once, with the whole
// file.
int encode(const WobbleEncodeRequest* request, void* sinkContext, WobbleByteSink sink, char* error,
           std::size_t errorSize) {
  std::string reason;
  try {
    // The channel count is checked first, so the modulo never divides by zero. For example, 7
    // samples in 2 channels are refused because they leave half a frame.
    if (request->channels < 1 || request->sampleCount % static_cast<std::size_t>(request->channels) != 0) {
      reason = "no whole frames";
    } else if (canEncode(request->format) == 0) {
      reason = "this format cannot be written";
    } else {
      const EncodedFile encoded = encodeRequest(*request);
      if (encoded.error.empty()) {
        sink(sinkContext, encoded.bytes.data(), encoded.bytes.size());
        return 1;
      }
      reason = encoded.error;
    }
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
  } catch (...) {
    // Nothing may cross into the program, whose C++ runtime is not this module's.
    reason = "the encoder failed";
  }
  // The reason is cut to `errorSize - 1` bytes and then terminated: a 300-byte reason with
  // `errorSize` 256 keeps 255 bytes. With `errorSize` 0 the buffer is not touched.
  if (errorSize > 0) {
    const std::size_t n = std::min(reason.size(), errorSize - 1);
    std::memcpy(error, reason.data(), n);
    error[n] = '\0';
  }
  return 0;
}

constexpr WobbleCodecApi kApi{kWobbleCodecAbiVersion, &canEncode, &encode};

}  // namespace
}  // namespace wobble

// Default visibility keeps this symbol exported, so the program's `dlsym` lookup by
// `WOBBLE_CODEC_API_SYMBOL` finds it. The pointer it returns refers to a constant that lasts as
// long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const WobbleCodecApi* wobble_codec_api(void) { return &wobble::kApi; }
