/*
 * Opens a file with libsndfile and returns its layout and every interleaved sample, scaled from
 * libsndfile's 32-bit integers back to the file's own width. A file it cannot open gives `opened`
 * false and zeros.
 */
#include "support/sndfile_reader.h"

#include <sndfile.h>

namespace wobble::test {

SndfileContent readWithSndfile(const std::string& path) {
  SndfileContent content;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return content;
  content.opened = true;
  content.channels = info.channels;
  content.sampleRate = info.samplerate;
  content.format = info.format;
  content.frames = info.frames;
  // Read as 32-bit ints and scale back to the file's own sample width.
  std::vector<int> raw(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_int(file, raw.data(), info.frames);
  // A short read keeps only the frames that were read.
  raw.resize(static_cast<std::size_t>(got * info.channels));
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  // libsndfile sets integer samples left-justified, so a 16-bit 32767 arrives as 32767 << 16 and
  // shifts back by 16.
  const int shift = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8 ? 24 : 16;
  content.samples.reserve(raw.size());
  for (int v : raw) content.samples.push_back(v >> shift);
  sf_close(file);
  return content;
}

}  // namespace wobble::test
