#include "workbench/undo_history.h"

#include <unordered_set>

namespace wobble {
namespace {

SharedSnapshot snapshotOf(const AudioBuffer& buffer, const SharedSnapshot& previous) {
  if (previous && previous->version() == buffer.version()) return previous;
  return std::make_shared<const BufferSnapshot>(buffer);
}

bool sameBuffer(const SharedSnapshot& a, const SharedSnapshot& b) {
  return a && b ? a->version() == b->version() : a == b;
}

// A rerun of the generator with the settings it ran with writes the buffer again with the
// very bytes it held: the version moved, the sound did not.
bool sameSound(const SharedSnapshot& a, const SharedSnapshot& b) {
  if (!a || !b) return a == b;
  return a->version() == b->version() || a->sameBytes(*b);
}

// Nothing happened between two states: the same buffers, text and settings.
bool sameState(const WorkbenchState& a, const WorkbenchState& b) {
  return sameBuffer(a.single, b.single) && sameBuffer(a.composite, b.composite) && a.looks == b.looks &&
         *a.recipeText == *b.recipeText && a.recipeEncoding == b.recipeEncoding && a.settings == b.settings;
}

bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The recipe text after moving from a step's `from` text to its `to` text. Lines that
// capture appended during the step are taken out (or put back) where they stand, keeping
// whatever was captured or typed after them; any other change of the text (a demo, an
// erase, a load) gives back the text as it was.
std::string movedRecipeText(const std::string& current, const std::string& from, const std::string& to) {
  if (from == to) return current;
  if (startsWith(from, to) || startsWith(to, from)) {
    // Captured lines, taken out or put back behind the text they followed; when the
    // user has edited that text since, it is left as the user made it.
    return startsWith(current, from) ? to + current.substr(from.size()) : current;
  }
  return to;
}

// A setting the step changed takes its value in `to`; one it did not change keeps the
// value the user gave it since. Each note is a setting of its own.
template <class T>
void moveSetting(T& current, const T& from, const T& to) {
  if (from != to) current = to;
}
template <class T, std::size_t N>
void moveSetting(std::array<T, N>& current, const std::array<T, N>& from, const std::array<T, N>& to) {
  for (std::size_t i = 0; i < N; ++i) moveSetting(current[i], from[i], to[i]);
}

void moveSettings(PanelState& current, const PanelState& from, const PanelState& to) {
  forEachSetting([&](const auto& row) { moveSetting(current.*row.member, from.*row.member, to.*row.member); });
}

// Puts snapshot `to` back into the buffer unless it holds that state already; says
// whether it did.
bool restoreBuffer(Workbench& wb, BufferId id, const SharedSnapshot& to) {
  AudioBuffer& buffer = wb.buffer(id);
  if (!to || buffer.version() == to->version()) return false;
  // The sound slot plays a copy; a restored buffer is a different sound.
  wb.report().freeSoundSlot(id);
  buffer = to->restore();
  return true;
}

BufferChanges moveWorkbench(Workbench& wb, const WorkbenchState& from, const WorkbenchState& to) {
  WorkbenchObserver& report = wb.report();
  const bool formatChanged = wb.format != to.looks.format;
  static_cast<SoundLooks&>(wb) = to.looks;
  const bool singleChanged = restoreBuffer(wb, BufferId::Single, to.single);
  const bool compositeChanged = restoreBuffer(wb, BufferId::Composite, to.composite);
  if (formatChanged) {
    // Chords and DTMF tones are made in the scratch buffer, which follows the format.
    wb.scratchBuffer = allocateScratchBuffer(wb.singleBuffer);
    report.outputFormatRestored();
    report.updateSpanLabels();
  }
  const bool changed[2] = {singleChanged, compositeChanged};
  for (BufferId id : {BufferId::Single, BufferId::Composite}) {
    const bool hasData = id == BufferId::Single ? wb.singleHasData : wb.compositeHasData;
    report.setPlayButtonLook(id, hasData);
    if (changed[static_cast<int>(id)] || formatChanged) report.resetScrollPosition(id);
    report.updateViewStart(id);
    if (hasData) {
      report.drawBufferView(id);
    } else {
      report.drawEmptyView(id);
    }
  }

  const std::string text = movedRecipeText(wb.recipeText, *from.recipeText, *to.recipeText);
  if (text != wb.recipeText || from.recipeEncoding != to.recipeEncoding) {
    wb.recipeText = text;
    if (from.recipeEncoding != to.recipeEncoding) wb.recipeEncoding = to.recipeEncoding;
    report.recipeTextReplaced();
  }

  moveSettings(wb.panel, from.settings.panel, to.settings.panel);
  // The other settings, each named so that a new one cannot be passed over unseen.
  const auto& [panel, lastGenerator, captureOn, blinkingButton, lastDtmfDuration] = to.settings;
  moveSetting(wb.lastGenerator, from.settings.lastGenerator, lastGenerator);
  moveSetting(wb.captureOn, from.settings.captureOn, captureOn);
  moveSetting(wb.lastDtmfDuration, from.settings.lastDtmfDuration, lastDtmfDuration);
  if (from.settings.blinkingButton != blinkingButton) {
    if (wb.blinkingButton != BlinkButton::None) report.stopBlink(wb.blinkingButton);
    wb.blinkingButton = blinkingButton;
    if (wb.blinkingButton != BlinkButton::None) report.startBlink(wb.blinkingButton);
  }
  wb.noise = to.noise;
  report.panelChanged();
  return {singleChanged, compositeChanged};
}

}  // namespace

WorkbenchState takeState(const Workbench& wb, const WorkbenchState* previous) {
  WorkbenchState state;
  state.single = snapshotOf(wb.singleBuffer, previous ? previous->single : nullptr);
  state.composite = snapshotOf(wb.compositeBuffer, previous ? previous->composite : nullptr);
  state.looks = wb;
  state.recipeText = previous != nullptr && *previous->recipeText == wb.recipeText
                         ? previous->recipeText
                         : std::make_shared<const std::string>(wb.recipeText);
  state.recipeEncoding = wb.recipeEncoding;
  state.settings = wb;
  state.noise = wb.noise;
  return state;
}

void UndoHistory::reset(const Workbench& wb) {
  runGoesOn_ = false;
  steps_.clear();
  done_ = 0;
  changed_ = {};
  current_ = takeState(wb, nullptr);
}

void UndoHistory::begin(const Workbench& wb) { pending_ = takeState(wb, &current_); }

bool UndoHistory::finish(const Workbench& wb, const std::string& name, ActionKind kind, const std::string& run) {
  WorkbenchState after = takeState(wb, &pending_);
  const WorkbenchState& before = pending_;
  // A command counts any write; a setting's rerun only one that changed the bytes.
  const auto same = kind == ActionKind::Command ? sameBuffer : sameSound;
  changed_ = {!same(before.single, after.single), !same(before.composite, after.composite)};
  const bool soundChanged = changed_.single || changed_.composite || before.looks != after.looks;
  const bool textChanged = after.recipeText != before.recipeText || before.recipeEncoding != after.recipeEncoding;
  const bool textReplaced = textChanged && !startsWith(*after.recipeText, *before.recipeText);
  const bool settingsChanged = before.settings != after.settings;
  const bool isStep =
      kind == ActionKind::Command ? soundChanged || textChanged || settingsChanged : soundChanged || textReplaced;
  const bool continuesRun = isStep && runGoesOn_ && !run.empty() && done_ == steps_.size() && !steps_.empty() &&
                            steps_.back().run == run && sameState(steps_.back().after, before);
  if (continuesRun) {
    steps_.back().after = after;
    trim();
  } else if (isStep) {
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
    steps_.push_back(Step{name, std::move(pending_), after, run});
    done_ = steps_.size();
    trim();
  }
  if (isStep) runGoesOn_ = !run.empty();
  current_ = std::move(after);
  pending_ = WorkbenchState();
  return isStep;
}

void UndoHistory::abandon(Workbench& wb) {
  const WorkbenchState after = takeState(wb, &pending_);
  moveWorkbench(wb, after, pending_);
  // Nothing changed in the end, so nothing plays.
  changed_ = {};
  current_ = takeState(wb, &pending_);
  pending_ = WorkbenchState();
}

void UndoHistory::undo(Workbench& wb) {
  changed_ = {};
  runGoesOn_ = false;
  if (!canUndo()) return;
  const Step& step = steps_[--done_];
  changed_ = moveWorkbench(wb, step.after, step.before);
  current_ = takeState(wb, &step.before);
}

void UndoHistory::redo(Workbench& wb) {
  changed_ = {};
  runGoesOn_ = false;
  if (!canRedo()) return;
  const Step& step = steps_[done_++];
  changed_ = moveWorkbench(wb, step.before, step.after);
  current_ = takeState(wb, &step.after);
}

std::size_t UndoHistory::storedBytes() const { return countedBytes(&BufferSnapshot::storedBytes); }

std::size_t UndoHistory::heldBytes() const { return countedBytes(&BufferSnapshot::heldBytes); }

std::size_t UndoHistory::countedBytes(std::size_t (BufferSnapshot::*size)() const) const {
  std::unordered_set<const void*> counted;
  std::size_t bytes = 0;
  auto count = [&](const SharedSnapshot& snapshot) {
    if (snapshot && counted.insert(snapshot.get()).second) bytes += ((*snapshot).*size)();
  };
  auto countText = [&](const std::shared_ptr<const std::string>& text) {
    if (text && counted.insert(text.get()).second) bytes += text->size();
  };
  for (const Step& step : steps_) {
    count(step.before.single);
    count(step.before.composite);
    count(step.after.single);
    count(step.after.composite);
    countText(step.before.recipeText);
    countText(step.after.recipeText);
  }
  return bytes;
}

void UndoHistory::trim() {
  // The newest step always stays: it is the one the user can take back right now.
  while (steps_.size() > 1 && (steps_.size() > kMaxSteps || storedBytes() > kMaxBytes || heldBytes() > kMaxHeldBytes)) {
    steps_.pop_front();
    --done_;
  }
}

}  // namespace wobble
