/*
 * Turns each observer notification into a short text event appended to events in call order. Tests
 * can then compare whole sequences or count a single event. Buffer ids are written as "single" or
 * "composite", and blink buttons as "chord", "dtmf" or "none".
 */
#include "support/recording_observer.h"

#include <algorithm>

namespace wobble::test {
namespace {
std::string name(BufferId id) { return id == BufferId::Single ? "single" : "composite"; }
// None, and any value the switch does not name, falls through to "none".
std::string name(BlinkButton button) {
  switch (button) {
    case BlinkButton::BuildChord: return "chord";
    case BlinkButton::DtmfSend: return "dtmf";
    case BlinkButton::None: break;
  }
  return "none";
}
}  // namespace

void RecordingObserver::freeSoundSlot(BufferId id) { events.push_back("free " + name(id)); }
void RecordingObserver::stopSoundSlot(BufferId id) { events.push_back("stop " + name(id)); }
void RecordingObserver::startBlink(BlinkButton button) { events.push_back("blink " + name(button)); }
void RecordingObserver::stopBlink(BlinkButton button) { events.push_back("unblink " + name(button)); }
void RecordingObserver::setPlayButtonLook(BufferId id, bool hasData) {
  events.push_back("look " + name(id) + (hasData ? " data" : " empty"));
}
void RecordingObserver::resetScrollPosition(BufferId id) { events.push_back("scroll0 " + name(id)); }
void RecordingObserver::updateViewStart(BufferId id) { events.push_back("viewstart " + name(id)); }
void RecordingObserver::drawBufferView(BufferId id) { events.push_back("draw " + name(id)); }
void RecordingObserver::drawEmptyView(BufferId id) { events.push_back("drawempty " + name(id)); }
void RecordingObserver::updateSpanLabels() { events.push_back("spanlabels"); }
void RecordingObserver::panelChanged() { events.push_back("panel"); }
// The inserted text follows "recipe+" directly, with no space.
void RecordingObserver::recipeTextAppended(const std::string& inserted) { events.push_back("recipe+" + inserted); }
void RecordingObserver::recipeTextReplaced() { events.push_back("recipe="); }
void RecordingObserver::discardPendingEvents() { events.push_back("discard"); }
// The result reads "warn", the line number, then the first line and the quoted text joined by a
// bar. Tests find warnings by the "warn" prefix.
void RecordingObserver::recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) {
  events.push_back("warn " + std::to_string(lineNumber) + " " + firstLine + "|" + quoted);
}

// Only exact matches count, so "draw single" never matches "drawempty single".
int RecordingObserver::count(const std::string& event) const {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

}  // namespace wobble::test
