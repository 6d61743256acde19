#include "workbench/operations.h"

#include "synth/buffer_effects.h"
#include "workbench/buffer_clear.h"

namespace wobble {

void combineInto(Workbench& wb, const AudioBuffer& source, AudioBuffer& destination, BufferOperation operation) {
  const CombineResult result = combineBuffers(source, destination, operation, wb.format);
  if (result.skipped) return;
  const bool intoComposite = &destination == &wb.compositeBuffer;
  if (result.filled) wb.fullFlags |= intoComposite ? kCompositeFullBit : kSingleFullBit;
  const bool adds = operation == BufferOperation::Add || operation == BufferOperation::Append ||
                    operation == BufferOperation::MixAtEnd;
  if (adds && intoComposite) markHasData(wb, BufferId::Composite);
  if (wb.compositeHasData) wb.report().drawBufferView(BufferId::Composite);
}

void applyOperation(Workbench& wb, BufferOperation operation) {
  combineInto(wb, wb.singleBuffer, wb.compositeBuffer, operation);
}

namespace {

EffectResult runEffect(AudioBuffer& buffer, const OutputFormat& format, const EffectSettings& settings) {
  // The numbers as the recipe writes them: hertz, seconds, percent, bits.
  const EffectKeyword& keyword = effectKeyword(settings.effect);
  double number[2] = {};
  for (std::size_t i = 0; i < static_cast<std::size_t>(keyword.count); ++i) {
    number[i] = static_cast<double>(settings.values[i]) / keyword.numbers[i].unitsPerRecipeUnit;
  }
  const auto [first, second] = settings.values;
  switch (settings.effect) {
    case Effect::LowPass: return filterSound(buffer, format, FilterResponse::LowPass, number[0], number[1]);
    case Effect::HighPass: return filterSound(buffer, format, FilterResponse::HighPass, number[0], number[1]);
    case Effect::Echo: return echoSound(buffer, format, number[0], number[1] / 100.0);
    case Effect::Crush: return crushSound(buffer, format, first, second);
    case Effect::Normalize: return normalizeSound(buffer, format, first);
    case Effect::Trim: return trimSound(buffer, format);
  }
  return {};
}

}  // namespace

bool applyEffect(Workbench& wb, const EffectSettings& settings) {
  const std::uint32_t sizeBefore = wb.compositeBuffer.dataSize();
  const EffectResult result = runEffect(wb.compositeBuffer, wb.format, settings);
  if (!result.changed) return false;
  if (result.filled) wb.fullFlags |= kCompositeFullBit;
  // A trimmed sound no longer fills the buffer.
  if (wb.compositeBuffer.dataSize() < sizeBefore) wb.fullFlags &= ~kCompositeFullBit;
  if (wb.compositeBuffer.dataSize() == 0) {
    clearCompositeBuffer(wb);
  } else if (wb.compositeHasData) {
    wb.report().drawBufferView(BufferId::Composite);
  }
  return true;
}

const char* operationWord(BufferOperation operation) {
  switch (operation) {
    case BufferOperation::Add: return "Add";
    case BufferOperation::Append: return "Append";
    case BufferOperation::Mult: return "Mult";
    case BufferOperation::Mirror: return "Mirror";
    case BufferOperation::Plus3dB: return "+3dB";
    case BufferOperation::Minus3dB: return "-3dB";
    case BufferOperation::MixAtEnd: return "";
  }
  return "";
}

}  // namespace wobble
