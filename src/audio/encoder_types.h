#pragma once
// What the encoders of the compressed formats take and give. Plain data only: the encoders
// live in the codec module (codec_module.h), which the programs load at first use.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wobble {

// Interleaved signed 16-bit frames as the encoders take them. `bitsPerSample` 8 says the
// values are 8-bit samples shifted left by 8, which FLAC then stores as 8-bit PCM.
struct PcmFrames {
  std::span<const std::int16_t> samples;
  int channels = 1;
  int sampleRate = 44100;
  int bitsPerSample = 16;
};

// The words a file carries about itself, where its format holds tags: valid UTF-8, as
// Vorbis comments and the ID3v2 text frames want. Empty fields are left out.
struct FileTags {
  std::string software;  // the program that made the file, "Wobbletone 2.00"
  std::string title;     // the recipe's name, or "Demo 03"
};

struct EncodedFile {
  std::vector<std::uint8_t> bytes;
  std::string error;  // the encoder's reason when the encoding failed; then there are no bytes
};

}  // namespace wobble
