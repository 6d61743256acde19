#pragma once
// Standard streams as the command line's console, for the tests and benchmarks that run it
// in-process with strings: a stream that fails behaves as a failing descriptor does.

#include <cerrno>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>

#include "app/command_line.h"
#include "app/console.h"

namespace wobble {

class StreamOutput final : public ConsoleOutput {
 public:
  explicit StreamOutput(std::ostream& stream) : stream_(stream) {}
  bool write(std::string_view bytes) override {
    stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream_.flush();
    return static_cast<bool>(stream_);
  }

 private:
  std::ostream& stream_;
};

class StreamInput final : public ConsoleInput {
 public:
  explicit StreamInput(std::istream& stream) : stream_(stream) {}
  FileReadResult readAll() override {
    // A read that fails ends as badbit here; stream-buffer iterators would throw instead.
    FileReadResult result;
    char chunk[65536];
    while (stream_.read(chunk, sizeof chunk) || stream_.gcount() > 0) {
      if (result.bytes.size() + static_cast<std::size_t>(stream_.gcount()) > kLargestRecipeBytes) {
        return {false, {}, kTooLargeMessage};
      }
      result.bytes.append(chunk, static_cast<std::size_t>(stream_.gcount()));
    }
    result.ok = !stream_.bad();
    if (!result.ok) result.error = std::strerror(EIO);
    return result;
  }

 private:
  std::istream& stream_;
};

inline std::optional<int> runCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                                         std::ostream& err) {
  StreamInput input(in);
  StreamOutput output(out);
  StreamOutput errors(err);
  return runCommandLine(argc, argv, input, output, errors);
}

}  // namespace wobble
