// One save and nothing else, for tests that stop a save from outside at each of its system
// calls (under strace): save_probe TARGET CONTENT-FILE. It prints "saved" or "refused: " and
// the reason, then the save's notice, and exits 0 when the save succeeded.

#include <unistd.h>

#include <cstdio>
#include <span>
#include <string>

#include "core/read_file.h"
#include "core/save_file.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fputs("usage: save_probe TARGET CONTENT-FILE\n", stderr);
    return 2;
  }
  const wobble::FileReadResult content = wobble::readFile(argv[2]);
  if (!content.ok) {
    std::fprintf(stderr, "save_probe: %s: %s\n", argv[2], content.error.c_str());
    return 2;
  }
  // Marks where the save begins in a trace: the program's start before it is not the save's.
  ::getppid();
  const wobble::FileWriteResult result = wobble::saveFile(
      argv[1], std::span(reinterpret_cast<const std::uint8_t *>(content.bytes.data()), content.bytes.size()));
  std::printf("%s%s\n%s\n", result.ok ? "saved" : "refused: ", result.error.c_str(), result.notice.c_str());
  return result.ok ? 0 : 1;
}
