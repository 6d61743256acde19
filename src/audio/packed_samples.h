#pragma once
// A fast lossless packing of PCM sample bytes, for the copies the undo history keeps: each
// channel's samples are predicted from the ones before them, and only the prediction errors
// are stored, Rice-coded in short blocks, each block with the predictor (a polynomial of
// order 0 to 4) and the code parameter that suit it. A tone costs a third to a half of its
// bytes, a clipped one or silence next to nothing, and noise no more than itself. Unpacking
// gives back every byte, whatever the bytes were.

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
