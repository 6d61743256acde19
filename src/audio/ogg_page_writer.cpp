#include "audio/ogg_page_writer.h"

namespace wobble {

OggPageWriter::OggPageWriter(std::uint32_t serial) {
  // libogg keeps the serial as an int; the same 32 bits go into every page header.
  initialised_ = ogg_stream_init(&stream_, static_cast<int>(serial)) == 0;
  failed_ = !initialised_;
}

OggPageWriter::~OggPageWriter() {
  if (initialised_) ogg_stream_clear(&stream_);
}

bool OggPageWriter::add(ogg_packet& packet) {
  if (!ok()) return false;
  // libogg clears the stream when it cannot grow its buffers; ogg_stream_check says so.
  if (ogg_stream_packetin(&stream_, &packet) != 0 || ogg_stream_check(&stream_) != 0) return fail();
  ogg_page page;
  while (ogg_stream_pageout(&stream_, &page) != 0) append(page);
  return true;
}

bool OggPageWriter::flush() {
  if (!ok()) return false;
  ogg_page page;
  while (ogg_stream_flush(&stream_, &page) != 0) append(page);
  return ogg_stream_check(&stream_) == 0 || fail();
}

bool OggPageWriter::fail() {
  failed_ = true;
  return false;
}

void OggPageWriter::append(const ogg_page& page) {
  bytes_.insert(bytes_.end(), page.header, page.header + page.header_len);
  bytes_.insert(bytes_.end(), page.body, page.body + page.body_len);
}

}  // namespace wobble
