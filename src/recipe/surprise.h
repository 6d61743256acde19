#pragma once
// Surprise me: a new recipe of a kind of sound (a pickup, a laser, an explosion, ...) from a
// seed. The result is an ordinary recipe in the keywords the interpreter knows, its first
// line a comment naming the kind and the seed, so the same seed gives the same text again.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/output_format.h"

namespace wobble {

enum class SurpriseKind { Pickup, Laser, Jump, PowerUp, Hit, Explosion, Blip, Alarm, Ring, Chime, Any };

struct SurpriseKindRow {
  SurpriseKind kind;
  std::string_view word;  // as the command line and the recipe's first line write it
  std::string_view name;  // as the menu shows it
};

// In the order of the menu; Any, which picks one of the others, comes last.
inline constexpr std::array kSurpriseKinds = {
    SurpriseKindRow{SurpriseKind::Pickup, "pickup", "Pickup"},
    SurpriseKindRow{SurpriseKind::Laser, "laser", "Laser"},
    SurpriseKindRow{SurpriseKind::Jump, "jump", "Jump"},
    SurpriseKindRow{SurpriseKind::PowerUp, "power-up", "Power-up"},
    SurpriseKindRow{SurpriseKind::Hit, "hit", "Hit"},
    SurpriseKindRow{SurpriseKind::Explosion, "explosion", "Explosion"},
    SurpriseKindRow{SurpriseKind::Blip, "blip", "Blip"},
    SurpriseKindRow{SurpriseKind::Alarm, "alarm", "Alarm"},
    SurpriseKindRow{SurpriseKind::Ring, "ring", "Ring"},
    SurpriseKindRow{SurpriseKind::Chime, "chime", "Chime"},
    SurpriseKindRow{SurpriseKind::Any, "any", "Any"},
};

inline constexpr int kSurpriseKindCount = static_cast<int>(kSurpriseKinds.size());

// The rows are in the order of the enum, so a kind finds its row by its value.
static_assert([] {
  for (std::size_t i = 0; i < kSurpriseKinds.size(); ++i) {
    if (static_cast<std::size_t>(kSurpriseKinds[i].kind) != i) return false;
  }
  return true;
}());

inline const SurpriseKindRow& surpriseKindRow(SurpriseKind kind) {
  return kSurpriseKinds[static_cast<std::size_t>(kind)];
}

// The kind a word names, in any case; "powerup" is taken for "power-up" too.
std::optional<SurpriseKind> surpriseKindNamed(std::string_view word);

// The seeds a user gives or the program picks: any whole number up to 18 digits. A seed
// the program picks has at most six, so it is easy to read off the comment and type.
inline constexpr std::uint64_t kLargestSurpriseSeed = 999999999999999999u;
std::uint64_t randomSurpriseSeed();

// The recipe. Any picks a kind from the seed and writes that kind's recipe for the same
// seed, so its comment's kind and seed give the very same text again. Every recipe ends
// with a line break. A Ring's second line names the number it dials: "< Dials 555-0142 >".
// For a rate whose half lies under a filter's cutoff the filter's line is left out (a
// low-pass there would change nothing, and the interpreter refuses the cutoff); the rest
// of the text is the same at every rate.
std::string surpriseRecipe(SurpriseKind kind, std::uint64_t seed, int sampleRate = OutputFormat{}.sampleRate);

// The kind Any picks for `seed`.
SurpriseKind kindForAny(std::uint64_t seed);

}  // namespace wobble
