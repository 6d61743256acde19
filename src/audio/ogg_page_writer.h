#pragma once
// One logical Ogg stream written into memory: packets go in, finished pages come out as
// bytes. Both Ogg encoders (Vorbis, Opus) frame their packets through it.

#include <ogg/ogg.h>

#include <cstdint>
#include <vector>

namespace wobble {

class OggPageWriter {
 public:
  explicit OggPageWriter(std::uint32_t serial);
  ~OggPageWriter();
  OggPageWriter(const OggPageWriter&) = delete;
  OggPageWriter& operator=(const OggPageWriter&) = delete;

  // False once libogg failed to set up or to grow its buffers; nothing more is written then.
  bool ok() const { return !failed_; }
  // Adds a packet (its granule position and flags as the codec's mapping says); the pages
  // it fills are appended to the bytes. May throw std::bad_alloc.
  bool add(ogg_packet& packet);
  // Closes the page in progress even when it is not full: header packets must end their
  // pages before the audio starts, and the last page must go out.
  bool flush();

  std::vector<std::uint8_t> takeBytes() { return std::move(bytes_); }

 private:
  void append(const ogg_page& page);
  bool fail();

  ogg_stream_state stream_{};
  bool initialised_ = false;
  bool failed_ = false;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace wobble
