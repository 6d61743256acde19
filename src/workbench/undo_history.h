#pragma once
// Undo and redo of the user's steps: every action that changes a buffer, the recipe text
// or the output format is one step, which can be taken back and done again.
//
// A step keeps the state before it and the state after it. Buffers are kept as
// snapshots, and a buffer that a step did not change is the very same snapshot in the
// states on both sides, so a step costs one packed copy of each buffer it changed; the
// recipe text is shared the same way. The history holds at most kMaxSteps steps,
// kMaxBytes of sound and recipe texts together, and kMaxHeldBytes of memory for them (a
// sound that does not pack, such as noise, reaches this first), dropping the oldest first.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "audio/buffer_snapshot.h"
#include "workbench/workbench.h"

namespace wobble {

// What a step may change: the Workbench's parts, its buffers as snapshots.
struct WorkbenchState {
  SharedSnapshot single;
  SharedSnapshot composite;
  SoundLooks looks;
  // Shared, like the buffers, with the neighbouring state when unchanged: a long recipe is
  // held once, not twice for every step.
  std::shared_ptr<const std::string> recipeText = std::make_shared<const std::string>();
  TextEncoding recipeEncoding = TextEncoding::Utf8;
  // A step gives back only the settings it changed itself.
  WorkbenchSettings settings;
  // The noise draws a step made are drawn again when it is redone, or by the next step
  // after an undo, as if the undone step had never run.
  NoiseGenerator noise;
};

// Which of the two buffers with a view a user action or an undo changed.
struct BufferChanges {
  bool single = false;
  bool composite = false;
};

// The workbench's state now. A buffer whose version equals that of the same buffer in
// `previous`, and a recipe text equal to its text, share what `previous` holds instead of
// being copied.
WorkbenchState takeState(const Workbench& workbench, const WorkbenchState* previous);

class UndoHistory {
 public:
  static constexpr std::size_t kMaxSteps = 100;
  static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;
  // At worst, a full 20 s stereo buffer of full-scale noise (which does not pack at all)
  // changed by every step, this keeps about the last 32 steps.
  static constexpr std::size_t kMaxHeldBytes = std::size_t{128} << 20;

  // Starts the history at the workbench's current state (start-up): nothing to undo.
  void reset(const Workbench& workbench);

  // What the user did: a command (a button or menu item that acts) or a change of a
  // setting, which may rerun the last generator.
  enum class ActionKind { Command, Setting };

  // Around each user action: `begin` before it runs, `finish` after, with the name the
  // Edit menu shows. A command is a step when it changed anything; a setting is a step
  // only when it changed a buffer's bytes or the output format (a rerun), since the setting and
  // the line capture wrote for it are the user's to change back. A recorded step drops
  // the steps that were undone. Returns whether a step was recorded.
  // A step of a named `run` (a number turned again and again) that follows a step of the
  // same run, with nothing changed, undone or redone in between, joins it: one Undo takes
  // the whole run back.
  void begin(const Workbench& workbench);
  bool finish(const Workbench& workbench, const std::string& name, ActionKind kind, const std::string& run = {});
  // Instead of finish: the action was given up (a recipe run stopped by the user), so the
  // workbench is put back as begin() found it and no step is recorded.
  void abandon(Workbench& workbench);

  // The buffers the last finish, undo or redo changed. For finish, judged as the step is: a
  // command's write counts, a setting's rerun only when it changed the bytes.
  const BufferChanges& changedBuffers() const { return changed_; }

  bool canUndo() const { return done_ > 0; }
  bool canRedo() const { return done_ < steps_.size(); }
  // The name of the step Undo or Redo would act on; empty when there is none.
  std::string undoName() const { return canUndo() ? steps_[done_ - 1].name : std::string(); }
  std::string redoName() const { return canRedo() ? steps_[done_].name : std::string(); }

  // Puts the workbench back to the state before the last step that stands, or forward to
  // the state after the next undone one, and tells the workbench's observer what to show.
  // Buffers that change are restored from their snapshots; settings change only where the
  // step changed them; captured recipe lines are taken out or put back where they stand.
  void undo(Workbench& workbench);
  void redo(Workbench& workbench);

  std::size_t stepCount() const { return steps_.size(); }
  // The sound (as its unpacked bytes) and recipe texts of all steps, each counted once:
  // what the cap counts.
  std::size_t storedBytes() const;
  // The memory the same snapshots and texts hold, the snapshots packed.
  std::size_t heldBytes() const;

 private:
  struct Step {
    std::string name;
    WorkbenchState before;
    WorkbenchState after;
    std::string run;
  };
  void trim();
  // Each snapshot's `size` and each recipe text's length, each counted once.
  std::size_t countedBytes(std::size_t (BufferSnapshot::*size)() const) const;

  std::deque<Step> steps_;
  std::size_t done_ = 0;    // steps_[0, done_) stand; the rest were undone
  bool runGoesOn_ = false;  // the last step recorded may be joined by the next of its run
  WorkbenchState current_;
  WorkbenchState pending_;  // the state at `begin`
  BufferChanges changed_;
};

}  // namespace wobble
