#pragma once

#include <optional>

namespace wobble {

// The two tones of a DTMF key, in Hz.
struct DtmfPair {
  int lowHz;
  int highHz;
};

// The ITU-T Q.23 pair of a key: 0-9, *, #, and A-D in either case. Empty for others.
std::optional<DtmfPair> dtmfPair(char key);

// Space, "-" and "." stand for a silence of one tone duration.
bool isDtmfGap(char c);

}  // namespace wobble
