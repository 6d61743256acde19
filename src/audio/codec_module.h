#pragma once
// The boundary between the programs and the codec module, wobbletone-codecs.so: the one
// place that links libsndfile, libvorbisenc, libopus, libogg and libsamplerate. The
// programs load it only when a compressed format is written or offered (codec_library.h),
// so a WAV render, --help and --version never map those libraries. Plain C types only:
// the two sides agree on nothing but this header.

#include <cstddef>
#include <cstdint>

extern "C" {

// Raised whenever the structures below change, so a stale module is refused, not misread.
inline constexpr int kWobbleCodecAbiVersion = 1;

struct WobbleEncodeRequest {
  const std::int16_t* samples;  // interleaved frames, as PcmFrames holds them
  std::size_t sampleCount;      // samples, not frames
  int channels;
  int sampleRate;        // of the samples
  int bitsPerSample;     // 8 or 16, as PcmFrames says
  int format;            // a wobble::FileFormat other than wav
  int fileRate;          // the rate the file is written at; the samples are resampled to it
  const char* software;  // tags; "" leaves one out
  const char* title;
};

// Receives the finished file's bytes, once, before encode returns success.
typedef void (*WobbleByteSink)(void* context, const std::uint8_t* bytes, std::size_t size);

struct WobbleCodecApi {
  int abiVersion;
  // 1 when the module can write the format (a wobble::FileFormat), 0 otherwise.
  int (*canEncode)(int format);
  // 1 on success; 0 with a reason of at most errorSize - 1 bytes in `error` otherwise.
  int (*encode)(const WobbleEncodeRequest* request, void* sinkContext, WobbleByteSink sink, char* error,
                std::size_t errorSize);
};

// The module's one exported symbol.
const WobbleCodecApi* wobble_codec_api(void);
#define WOBBLE_CODEC_API_SYMBOL "wobble_codec_api"
}
