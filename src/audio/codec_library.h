#pragma once
// Loads the codec module (codec_module.h) at first use: from the folder codecs/ beside the
// running program, where the build and the package put it, else by the loader's own search
// (a test program finds it through its run path). Loaded once per run and never unloaded.

#include <string>

#include "audio/codec_module.h"

namespace wobble {

// The module's file name.
inline constexpr const char* kCodecModuleName = "wobbletone-codecs.so";

struct CodecLibrary {
  const WobbleCodecApi* api = nullptr;  // null when the module could not be loaded
  std::string error;                    // then why: the loader's own words
};

const CodecLibrary& codecLibrary();

}  // namespace wobble
