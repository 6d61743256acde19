#include "app/unsaved_work.h"

namespace wobble {
namespace {

// The recipe as the interpreter runs it: lines beginning with "<" (the marker lines a save
// adds, notes) are skipped by it, so they do not make another sound.
std::string runLines(const std::string& text) {
  std::string kept;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end == start || text[start] != '<') kept.append(text, start, end - start).push_back('\n');
    start = end + 1;
  }
  return kept;
}

}  // namespace

std::uint64_t UnsavedWork::compositeHash(const Workbench& wb) {
  // FNV-1a over the header and the samples it holds: the format and the sound both count.
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  const AudioBuffer& buffer = wb.compositeBuffer;
  const std::size_t size = AudioBuffer::kHeaderSize + buffer.dataSize();
  std::uint64_t hash = kOffsetBasis;
  const std::uint8_t* bytes = buffer.block();
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kPrime;
  return hash;
}

void UnsavedWork::compositeSaved(const Workbench& wb) {
  savedComposite_ = compositeHash(wb);
  compositeEverSaved_ = true;
}

void UnsavedWork::recipeKept(const Workbench& wb) { keptRecipe_ = wb.recipeText; }

void UnsavedWork::recipeRun(const Workbench& wb) {
  recipeMadeComposite_ = compositeHash(wb);
  recipeThatMadeIt_ = runLines(wb.recipeText);
  recipeMadeIt_ = true;
}

UnsavedParts UnsavedWork::unsaved(const Workbench& wb) const {
  UnsavedParts parts;
  parts.recipe = !wb.recipeText.empty() && wb.recipeText != keptRecipe_;
  if (wb.compositeBuffer.dataSize() == 0) return parts;
  const std::uint64_t now = compositeHash(wb);
  const bool saved = compositeEverSaved_ && now == savedComposite_;
  const bool remade =
      recipeMadeIt_ && !parts.recipe && now == recipeMadeComposite_ && runLines(wb.recipeText) == recipeThatMadeIt_;
  parts.composite = !saved && !remade;
  return parts;
}

}  // namespace wobble
