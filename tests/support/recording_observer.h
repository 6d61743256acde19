#pragma once

#include <string>
#include <vector>

#include "workbench/workbench_observer.h"

namespace wobble::test {

// Records every report as a short text, e.g. "free single", "look composite empty",
// "draw single", "stop composite", "blink dtmf", "unblink chord",
// "warn 3 Unrecognized recipe style|sinus", so tests can check what
// reached the window and in which order.
class RecordingObserver : public WorkbenchObserver {
 public:
  std::vector<std::string> events;

  void freeSoundSlot(BufferId id) override;
  void stopSoundSlot(BufferId id) override;
  void startBlink(BlinkButton button) override;
  void stopBlink(BlinkButton button) override;
  void setPlayButtonLook(BufferId id, bool hasData) override;
  void resetScrollPosition(BufferId id) override;
  void updateViewStart(BufferId id) override;
  void drawBufferView(BufferId id) override;
  void drawEmptyView(BufferId id) override;
  void updateSpanLabels() override;
  void panelChanged() override;
  void recipeTextAppended(const std::string& inserted) override;
  void recipeTextReplaced() override;
  void discardPendingEvents() override;
  // "warn <line> <first line>|<quoted text>"
  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override;

  int count(const std::string& event) const;
  void clear() { events.clear(); }
};

}  // namespace wobble::test
