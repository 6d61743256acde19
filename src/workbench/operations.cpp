/*
 * Wraps the buffer-combining and effect functions with what they change in the workbench: the full
 * bits, the Composite Play button and view, and recipe warnings. Operations and effects act on the
 * Composite buffer, while combineInto also serves generators that build into the Single buffer.
 */
#include "workbench/operations.h"

#include <algorithm>
#include <string>

#include "workbench/buffer_clear.h"

namespace wobble {

void combineInto(Workbench& wb, const AudioBuffer& source, AudioBuffer& destination, BufferOperation operation) {
  const CombineResult result = combineBuffers(source, destination, operation, wb.format);
  if (result.skipped) return;
  // The Composite buffer is recognised by address, so any other destination counts as Single.
  const bool intoComposite = &destination == &wb.compositeBuffer;
  if (result.filled) wb.fullFlags |= intoComposite ? kCompositeFullBit : kSingleFullBit;
  const bool adds = operation == BufferOperation::Add || operation == BufferOperation::Append ||
                    operation == BufferOperation::MixAtEnd;
  if (adds && intoComposite) markHasData(wb, BufferId::Composite);
  // The Composite view is redrawn even after a combine into Single, whenever Composite has data.
  if (wb.compositeHasData) wb.report().drawBufferView(BufferId::Composite);
}

void applyOperation(Workbench& wb, BufferOperation operation) {
  combineInto(wb, wb.singleBuffer, wb.compositeBuffer, operation);
}

bool applyEffect(Workbench& wb, const EffectSettings& settings, int lineNumber, std::string_view argument) {
  const std::uint32_t sizeBefore = wb.compositeBuffer.dataSize();
  const EffectResult result =
      effectKeyword(settings.effect).apply(wb.compositeBuffer, wb.format, effectArguments(settings));
  if (result.changed) {
    if (result.filled) wb.fullFlags |= kCompositeFullBit;
    // A trimmed sound no longer fills the buffer.
    if (wb.compositeBuffer.dataSize() < sizeBefore) wb.fullFlags &= ~kCompositeFullBit;
    if (wb.compositeBuffer.dataSize() == 0) {
      clearCompositeBuffer(wb);
    } else if (wb.compositeHasData) {
      wb.report().drawBufferView(BufferId::Composite);
    }
  }
  // After the redraw, so the warning shows over the sound as it now is.
  if (result.stoppedAtLufs) {
    const std::string line = effectLine(settings);
    // The numbers start after the word and its blank: "Loudness -16" gives offset 9 and quotes
    // "-16"; min keeps the offset within a line that has no numbers.
    const std::size_t numbers = std::min(line.size(), effectKeyword(settings.effect).word.size() + 1);
    wb.report().recipeWarning(lineNumber, std::string(kLoudnessCeilingWarning),
                              argument.empty() ? line.substr(numbers) : std::string(argument));
  }
  return result.changed;
}

const char* operationWord(BufferOperation operation) {
  for (const OperationRow& row : kOperationRows) {
    if (row.operation == operation) return row.word;
  }
  return "";
}

}  // namespace wobble
