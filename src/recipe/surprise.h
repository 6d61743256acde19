#pragma once
// Surprise me: a new recipe of a kind of sound (a pickup, a laser, an explosion, ...) from a
// seed. The result is an ordinary recipe in the keywords the interpreter knows, its first
// line a comment naming the kind and the seed, so the same seed gives the same text again.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/access_letters.h"
#include "core/output_format.h"
#include "synth/random_source.h"

namespace wobble {

enum class SurpriseKind {
  Pickup,
  Laser,
  Jump,
  PowerUp,
  Hit,
  Explosion,
  Blip,
  Alarm,
  Ring,
  Chime,
  Click,
  Footstep,
  Any
};

// Writes a kind's recipe, line by line (surprise.cpp has it), from the kind's own stream of
// the seeded generator.
class SurpriseWriter;
class RecipeRandom;
using SurpriseGenerator = void (*)(SurpriseWriter& out, RecipeRandom& random);

// Each kind's generator, in surprise.cpp.
namespace surprise_generators {
void pickup(SurpriseWriter& out, RecipeRandom& random);
void laser(SurpriseWriter& out, RecipeRandom& random);
void jump(SurpriseWriter& out, RecipeRandom& random);
void powerUp(SurpriseWriter& out, RecipeRandom& random);
void hit(SurpriseWriter& out, RecipeRandom& random);
void explosion(SurpriseWriter& out, RecipeRandom& random);
void blip(SurpriseWriter& out, RecipeRandom& random);
void alarm(SurpriseWriter& out, RecipeRandom& random);
void ring(SurpriseWriter& out, RecipeRandom& random);
void chime(SurpriseWriter& out, RecipeRandom& random);
void click(SurpriseWriter& out, RecipeRandom& random);
void footstep(SurpriseWriter& out, RecipeRandom& random);
}  // namespace surprise_generators

struct SurpriseKindRow {
  SurpriseKind kind;
  std::string_view word;       // as the command line and the recipe's first line write it
  std::string_view name;       // as the menu shows it
  int accessLetter;            // the position in `name` of the menu item's access letter
  SurpriseGenerator generate;  // none for Any, which picks one of the others
};

// In the order of the menu; Any, which picks one of the others, comes last. "Po&wer-up"
// and "An&y" leave P and A to Pickup and Alarm, "Clic&k" C to Chime.
inline constexpr std::array kSurpriseKinds = {
    SurpriseKindRow{SurpriseKind::Pickup, "pickup", "Pickup", 0, surprise_generators::pickup},
    SurpriseKindRow{SurpriseKind::Laser, "laser", "Laser", 0, surprise_generators::laser},
    SurpriseKindRow{SurpriseKind::Jump, "jump", "Jump", 0, surprise_generators::jump},
    SurpriseKindRow{SurpriseKind::PowerUp, "power-up", "Power-up", 2, surprise_generators::powerUp},
    SurpriseKindRow{SurpriseKind::Hit, "hit", "Hit", 0, surprise_generators::hit},
    SurpriseKindRow{SurpriseKind::Explosion, "explosion", "Explosion", 0, surprise_generators::explosion},
    SurpriseKindRow{SurpriseKind::Blip, "blip", "Blip", 0, surprise_generators::blip},
    SurpriseKindRow{SurpriseKind::Alarm, "alarm", "Alarm", 0, surprise_generators::alarm},
    SurpriseKindRow{SurpriseKind::Ring, "ring", "Ring", 0, surprise_generators::ring},
    SurpriseKindRow{SurpriseKind::Chime, "chime", "Chime", 0, surprise_generators::chime},
    SurpriseKindRow{SurpriseKind::Click, "click", "Click", 4, surprise_generators::click},
    SurpriseKindRow{SurpriseKind::Footstep, "footstep", "Footstep", 0, surprise_generators::footstep},
    SurpriseKindRow{SurpriseKind::Any, "any", "Any", 2, nullptr},
};

// Any picks among the rows before it, so it is the last row, and the only Any.
static_assert(kSurpriseKinds.back().kind == SurpriseKind::Any);
static_assert(std::count_if(kSurpriseKinds.begin(), kSurpriseKinds.end(),
                            [](const SurpriseKindRow& row) { return row.kind == SurpriseKind::Any; }) == 1);

// The Surprise me menu holds the kinds alone: no two share an access letter.
static_assert(accessLettersAreDistinct(kSurpriseKinds), "two kinds of Surprise me share an access letter");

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
inline constexpr std::uint64_t kLargestSurpriseSeed = kLargestUserSeed;
std::uint64_t randomSurpriseSeed();

// The recipe. Any picks a kind from the seed and writes that kind's recipe for the same
// seed, so its comment's kind and seed give the very same text again. Every recipe ends
// with a line break. A Ring's second line names the number it dials: "< Dials 555-0142 >".
// A recipe whose sound draws noise has "Seed N" (N the seed) as its second line, so its
// noise too is the same on every run.
// For a rate whose half lies under a filter's cutoff the filter's line is left out (a
// low-pass there would change nothing, and the interpreter refuses the cutoff); the rest
// of the text is the same at every rate.
std::string surpriseRecipe(SurpriseKind kind, std::uint64_t seed, int sampleRate = OutputFormat{}.sampleRate);

// The kind Any picks for `seed`.
SurpriseKind kindForAny(std::uint64_t seed);

}  // namespace wobble
