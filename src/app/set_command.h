#pragma once
// The command line's sets: `render RECIPE... -d FOLDER` and `surprise KIND --count N -d
// FOLDER`. Both make their sounds with makeSet (sets/make_set.h), on one thread per core
// unless -j says otherwise, and report on standard error: each recipe's warnings as
// FILE:LINE: warning: ..., one line per recipe that failed, and, on a terminal, the progress
// of a run that takes more than a second. Ctrl+C lets the sounds under way finish whole and
// stops.
// Exit status: 0 every file made or up to date; 1 some recipes failed (the others were
// made); 2 a usage error, a format that cannot be written, or a folder or manifest that
// could not be made or written; 130 stopped by Ctrl+C.

#include <cstdint>
#include <string>

#include "app/command_options.h"
#include "app/console.h"
#include "recipe/surprise.h"

namespace wobble {

int runRenderSet(const RenderRequest& request, ConsoleOutput& err);

int runSurpriseSet(SurpriseKind kind, std::uint64_t firstSeed, int count, const RenderRequest& sound,
                   ConsoleOutput& err);

}  // namespace wobble
