#pragma once
// `wobbletone surprise` and `wobbletone mutate`: a new recipe of a kind of sound, or a
// recipe with its numbers moved a little, printed to standard output, so that either can be
// read, kept, or piped into `wobbletone render -`.

#include <string>
#include <vector>

#include "app/console.h"

namespace wobble {

// Each runs with the arguments after its word and returns the exit status: 0 done; 2 a
// usage error, a file or standard input that could not be read, or standard output that
// could not be written.
int runSurprise(const std::vector<std::string>& args, ConsoleOutput& out, ConsoleOutput& err);
int runMutate(const std::vector<std::string>& args, ConsoleInput& in, ConsoleOutput& out, ConsoleOutput& err);

// "pickup, laser, ... or any": the kinds as the help and the refusals list them.
std::string surpriseKindWords(const std::string& separator, const std::string& lastSeparator);

}  // namespace wobble
