#pragma once
// What the Workbench's actions do to things only a window has. The main window implements
// this; a headless run ignores it; tests record it.

#include <string>

namespace wobble {

// The two buffers that have a view, a Play button and a sound slot (0 and 1).
enum class BufferId { Single = 0, Composite = 1 };

// The only two buttons that ever blink: the generators whose inputs can change while they
// show as selected.
enum class BlinkButton { None, BuildChord, DtmfSend };

class WorkbenchObserver {
 public:
  virtual ~WorkbenchObserver() = default;

  // Free the buffer's sound slot if it holds a sound.
  virtual void freeSoundSlot(BufferId) {}
  // Stop the buffer's sound slot if it holds a sound; the next play starts from the start.
  virtual void stopSoundSlot(BufferId) {}
  // Start the 350 ms blink timer for `button`, or stop it and restore the button's colours.
  virtual void startBlink(BlinkButton) {}
  virtual void stopBlink(BlinkButton) {}
  // Give the buffer's Play button its has-data look (enabled) or its empty look (disabled).
  virtual void setPlayButtonLook(BufferId, bool /*hasData*/) {}
  // Put the buffer's view-start scroll bar at position 0.
  virtual void resetScrollPosition(BufferId) {}
  // Recompute the view-start scroll range and label for the buffer's current data.
  virtual void updateViewStart(BufferId) {}
  // Redraw the buffer's view from the buffer.
  virtual void drawBufferView(BufferId) {}
  // Draw the buffer's view empty: background and centre line only.
  virtual void drawEmptyView(BufferId) {}
  // Undo or redo put back another output format: show it (menu, status bar, sound output).
  virtual void outputFormatRestored() {}
  // Rewrite both span labels (the sample rate changed).
  virtual void updateSpanLabels() {}
  // Panel settings changed by the program: show them again.
  virtual void panelChanged() {}
  // `inserted` was appended to the end of the recipe text (a line break and a line).
  virtual void recipeTextAppended(const std::string& /*inserted*/) {}
  // The recipe text was replaced as a whole (erased, loaded, a demo).
  virtual void recipeTextReplaced() {}
  // Discard every pending window event without handling it.
  virtual void discardPendingEvents() {}
  // A run of the recipe text begins: the warnings of the last run are over.
  virtual void recipeRunStarted() {}
  // A recipe line could not be carried out as written; the run goes on. `lineNumber`
  // counts from 1; `quoted` is shown in double quotes on a second line. An effect from the
  // Effects menu or the command line that could not do all it was asked (Loudness stopped
  // at the peak ceiling) warns the same way with `lineNumber` 0.
  virtual void recipeWarning(int /*lineNumber*/, const std::string& /*firstLine*/, const std::string& /*quoted*/) {}
};

}  // namespace wobble
