#pragma once
// A fast lossless packing of PCM sample bytes, for the copies the undo history keeps: each
// channel's samples are predicted from the two before them and only the small prediction
// errors are stored, bit-packed in short blocks, each block with the predictor and bit width
// that suit it. A tone costs about half its bytes, silence next to nothing, and noise little
// more than itself. Unpacking gives back every byte, whatever the bytes were.

#include <cstddef>
#include <cstdint>
#include <span>

namespace wobble {

// The largest packed size of `byteCount` sample bytes, for sizing the room to pack into.
std::size_t packedSamplesBound(std::size_t byteCount, int channels, int bytesPerSample);

// Packs `samples` (interleaved frames of `channels` samples of `bytesPerSample` bytes:
// 16-bit signed little-endian or 8-bit unsigned; bytes past the last whole frame are kept
// as they are) into `out`, which holds packedSamplesBound bytes; returns the bytes used.
std::size_t packSamples(std::span<const std::uint8_t> samples, int channels, int bytesPerSample, std::uint8_t* out);

// Writes the `samples.size()` bytes that `packed` was made from, given the same layout.
void unpackSamples(std::span<const std::uint8_t> packed, int channels, int bytesPerSample,
                   std::span<std::uint8_t> samples);

}  // namespace wobble
