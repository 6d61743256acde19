#pragma once
// The command line's standard input, output and error, without the stream library: setting
// up iostreams and their locales cost a third of `wobbletone --version`, and a render
// needs none of it. The process's descriptors are one kind; tests hand in strings through
// console_streams.h.

#include <string>
#include <string_view>

#include "core/read_file.h"

namespace wobble {

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  // Writes every byte, in order. False, with errno saying why where the system knows, when
  // they could not all be written.
  virtual bool write(std::string_view bytes) = 0;
  // A terminal, where a sound file would make no sense.
  virtual bool isTerminal() const { return false; }

  ConsoleOutput& operator<<(std::string_view text) {
    write(text);
    return *this;
  }
  ConsoleOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
  ConsoleOutput& operator<<(int number) { return *this << std::string_view(std::to_string(number)); }
};

class ConsoleInput {
 public:
  virtual ~ConsoleInput() = default;
  // The rest of the input; a read that fails is !ok with the reason.
  virtual FileReadResult readAll() = 0;
  // Whether the input is the file at `path` (the same device and inode), so that an
  // output there would overwrite what is being read.
  virtual bool isFileAt(const std::string& /*path*/) const { return false; }
};

// An open descriptor of the process (1 or 2), written directly.
class DescriptorOutput final : public ConsoleOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  bool write(std::string_view bytes) override;
  bool isTerminal() const override;

 private:
  int fd_;
};

class DescriptorInput final : public ConsoleInput {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}
  FileReadResult readAll() override { return readFromDescriptor(fd_); }
  bool isFileAt(const std::string& path) const override;

 private:
  int fd_;
};

}  // namespace wobble
