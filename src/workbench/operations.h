#pragma once

#include <array>
#include <string_view>

#include "synth/combine_buffers.h"
#include "workbench/effect_settings.h"
#include "workbench/workbench.h"

namespace wobble {

// combineBuffers with its effects on the program: the destination's full bit, the
// Composite Play button's has-data look after Add, Append or MixAtEnd into it, and the
// redraw of the Composite view whenever its Play button has data.
void combineInto(Workbench& workbench, const AudioBuffer& source, AudioBuffer& destination, BufferOperation operation);

// An operation button: the Single buffer combined into the Composite buffer.
void applyOperation(Workbench& workbench, BufferOperation operation);

// An effect on the Composite buffer with its effects on the program: the full bit set when
// an echo's tail ran out of room and cleared when a trim shortened the sound, and the
// Composite view redrawn, or drawn empty with the
// empty Play button when a trim left no sound. An empty Composite buffer is left alone.
// A Loudness stopped at the peak ceiling is reported as a warning of recipe line
// `lineNumber` quoting `argument` (0 and the number as capture writes it when the effect
// comes from the menu or the command line), whether or not a sample changed.
// Returns whether anything changed.
bool applyEffect(Workbench& workbench, const EffectSettings& settings, int lineNumber = 0,
                 std::string_view argument = {});

// The operations a button applies, top to bottom, each with the word its button shows and
// the recipe line that does it ("Add" .. "-3dB"): the buttons, capture and the interpreter
// read them here.
struct OperationRow {
  BufferOperation operation;
  const char* word;
};
inline constexpr std::array<OperationRow, 6> kOperationRows{{
    {BufferOperation::Add, "Add"},
    {BufferOperation::Append, "Append"},
    {BufferOperation::Mult, "Mult"},
    {BufferOperation::Mirror, "Mirror"},
    {BufferOperation::Plus3dB, "+3dB"},
    {BufferOperation::Minus3dB, "-3dB"},
}};

// The word of an operation's row; "" for one without a button (MixAtEnd).
const char* operationWord(BufferOperation operation);

}  // namespace wobble
