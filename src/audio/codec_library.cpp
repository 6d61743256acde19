#include "audio/codec_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace wobble {
namespace {

// The folder of the running program file, links resolved (the package links /usr/bin/wobbletone
// to the folder that holds the programs and the module).
std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string self(path, static_cast<std::size_t>(length));
  return self.substr(0, self.find_last_of('/'));
}

CodecLibrary load() {
  CodecLibrary library;
  const std::string folder = programFolder();
  void* handle = nullptr;
  std::string besideProgram;
  if (!folder.empty()) {
    const std::string path = folder + "/codecs/" + kCodecModuleName;
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && ::access(path.c_str(), F_OK) == 0) {
      // The module is there but cannot load (a library it needs is missing): say that,
      // not that it was not found elsewhere.
      library.error = ::dlerror();
      return library;
    }
  }
  if (handle == nullptr) handle = ::dlopen(kCodecModuleName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    library.error = ::dlerror();
    return library;
  }
  using Entry = const WobbleCodecApi* (*)();
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle, WOBBLE_CODEC_API_SYMBOL));
  const WobbleCodecApi* api = entry != nullptr ? entry() : nullptr;
  if (api == nullptr || api->abiVersion != kWobbleCodecAbiVersion) {
    library.error = std::string(kCodecModuleName) + " is from another version of Wobbletone";
    return library;
  }
  library.api = api;
  return library;
}

}  // namespace

const CodecLibrary& codecLibrary() {
  static const CodecLibrary library = load();
  return library;
}

}  // namespace wobble
