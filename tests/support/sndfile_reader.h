#pragma once
// Reads WAV files back with libsndfile, a reader nobody here wrote.

#include <string>
#include <vector>

namespace wobble::test {

struct SndfileContent {
  bool opened = false;
  int channels = 0;
  int sampleRate = 0;
  int format = 0;  // libsndfile's SF_FORMAT_* bits
  long long frames = 0;
  std::vector<int> samples;  // interleaved, in the file's own scale (8-bit: -128..127)
};

SndfileContent readWithSndfile(const std::string& path);

}  // namespace wobble::test
