#include "recipe/surprise.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <span>
#include <vector>

#include "core/number_text.h"
#include "recipe/recipe_random.h"
#include "recipe/recipe_text.h"
#include "workbench/effect_settings.h"

namespace wobble {
namespace {

// 2^(k/12) for k = 0..11, in millionths: the equal-tempered semitones, so that notes are
// worked out in whole numbers, the same on every machine.
constexpr std::array<std::int64_t, 12> kSemitoneMillionths = {1000000, 1059463, 1122462, 1189207, 1259921, 1334840,
                                                              1414214, 1498307, 1587401, 1681793, 1781797, 1887749};

// `hz` moved by `semitones` (0 or more), to the nearest whole hertz.
int transposed(int hz, int semitones) {
  const std::int64_t scaled = std::int64_t{hz} * kSemitoneMillionths[static_cast<std::size_t>(semitones % 12)]
                              << (semitones / 12);
  return static_cast<int>((scaled + 500000) / 1000000);
}

// The note `semitones` from the A of 440 Hz (-24 to +36), to the nearest whole hertz.
int noteHz(int semitones) {
  // From the A two octaves down, 110 Hz, so the shift is never negative.
  return transposed(110, semitones + 24);
}

// `hz` times percent / 100, to the nearest whole hertz.
int scaledHz(int hz, int percent) { return (hz * percent + 50) / 100; }

// How many repeats an echo at `ratioPercent` keeps of the loudest sound a sample holds:
// those whose peak stays one step or more.
int echoRepeats(int ratioPercent) {
  double peak = 32767.0;
  const double ratio = ratioPercent / 100.0;
  int repeats = 0;
  while (peak * ratio >= 1.0) {
    peak *= ratio;
    ++repeats;
  }
  return repeats;
}

// Every sound stays within this, its echo included.
constexpr int kLongestMs = 3000;

// The loudness every kind ends on, in tenths of LUFS (the loudest 400 ms): -20. A short
// burst of noise (a hit, a footstep) or a tenth-second shot with an echo has peaks up to
// 18 dB above its loudness, so a louder target would stop some of them at the -1 dBFS
// ceiling, short of the others; at -20 every kind reaches it with room to spare, and a
// game's mix raises them all alike.
constexpr int kSurpriseLoudnessTenths = -200;

// Styles as the style list spells them: those whose strongest partial is the note itself.
constexpr std::array<std::string_view, 5> kToneStyles = {"square", "saw", "triangle", "sine", "BuzzSaw"};

}  // namespace

class SurpriseWriter {
 public:
  SurpriseWriter(SurpriseKind kind, std::uint64_t seed, int sampleRate)
      : seed_(seed), highestCutoffHz_(effectNumberMax(effectKeyword(Effect::LowPass).numbers[0], sampleRate)) {
    text_ = "< Surprise: ";
    text_ += surpriseKindRow(kind).word;
    text_ += ", seed " + std::to_string(seed) + " >\n";
  }

  void line(std::string_view keyword, const std::string& argument = {}) {
    text_ += keyword;
    if (!argument.empty()) text_ += ' ' + argument;
    text_ += '\n';
  }
  void number(std::string_view keyword, int value) { line(keyword, std::to_string(value)); }
  // A noise style: the recipe then carries its seed (see text()).
  void noiseStyle(std::string_view style) {
    drawsNoise_ = true;
    line("Style", std::string(style));
  }
  // A time in milliseconds as the recipe writes seconds: "0.05".
  void seconds(std::string_view keyword, int ms) { line(keyword, unitsText(ms, 1000)); }
  void duration(int tenths) { line("Duration", unitsText(tenths, 10)); }

  // A tone's style; a square gets a pulse width now and then.
  void style(RecipeRandom& random, std::span<const std::string_view> styles, int narrowestDuty) {
    const std::string_view style = random.pick(styles);
    line("Style", std::string(style));
    if (style == "square" && random.chance(50)) number("Duty", random.between(narrowestDuty, 49));
  }
  void envelope(int attackMs, int decayMs, int sustainPercent, int releaseMs) {
    seconds("Attack", attackMs);
    seconds("Decay", decayMs);
    number("Sustain", sustainPercent);
    seconds("Release", releaseMs);
  }
  void vibrato(int cents, int rateTenths) { line("Vibrato", std::to_string(cents) + ' ' + unitsText(rateTenths, 10)); }
  void filter(std::string_view keyword, int cutoffHz, int qThousandths) {
    if (cutoffHz > highestCutoffHz_) return;
    line(keyword, std::to_string(cutoffHz) + ' ' + unitsText(qThousandths, 1000));
  }
  // An echo, when the sound of `soundMs` has room for its tail within the longest length.
  void echoWithin(RecipeRandom& random, int soundMs, int shortestDelayMs, int longestDelayMs, int lowestPercent,
                  int highestPercent) {
    const int delayMs = random.between(shortestDelayMs, longestDelayMs);
    const int percent = random.between(lowestPercent, highestPercent);
    if (soundMs + echoRepeats(percent) * delayMs > kLongestMs) return;
    line("Echo", unitsText(delayMs, 1000) + ' ' + std::to_string(percent));
  }
  // A crushed sound keeps a buzz of half a step wherever its source is not quite silent,
  // so one that is to be crushed dies away within its length (no sustain, no release) and
  // ends on silence; five bits or more keep that last half step small.
  void crushableEnvelope(int attackMs, int decayMs) { envelope(attackMs, decayMs, 0, 0); }
  void crush(RecipeRandom& random, int fewestBits, int mostBits, int longestHold) {
    line("Crush",
         std::to_string(random.between(fewestBits, mostBits)) + ' ' + std::to_string(random.between(1, longestHold)));
  }
  // Tones with corners band-limited: nothing folds back from above half the rate.
  void smooth() { line("Smooth", "On"); }
  // Every kind ends on one loudness, so a game can use the sounds side by side as they are.
  void level() { line("Loudness", unitsText(kSurpriseLoudnessTenths, 10)); }

  // A recipe whose sound draws noise seeds it under its first line, with the surprise's
  // own seed, so that it renders the same on every run and machine without `--seed`.
  std::string text() && {
    if (drawsNoise_) text_.insert(text_.find('\n') + 1, "Seed " + std::to_string(seed_) + '\n');
    return std::move(text_);
  }

 private:
  std::string text_;
  std::uint64_t seed_;
  bool drawsNoise_ = false;
  int highestCutoffHz_;  // the largest a filter's cutoff may be at the rate
};

namespace surprise_generators {

// A coin or an item picked up: a note and a higher one (or three rising), short.
void pickup(SurpriseWriter& out, RecipeRandom& random) {
  out.smooth();
  out.style(random, kToneStyles, 25);
  out.number("Amplitude", random.between(40, 70));
  const int baseHz = noteHz(random.between(3, 20));
  int soundMs = 0;
  if (random.chance(50)) {
    // One tone that steps up part-way: the classic coin.
    const int tenths = random.between(2, 4);
    soundMs = tenths * 100;
    constexpr std::array<int, 5> kIntervals = {3, 4, 5, 7, 12};
    out.number("Frequency", baseHz);
    out.duration(tenths);
    out.envelope(random.between(1, 5), random.between(soundMs * 6 / 10, soundMs), random.between(0, 30),
                 random.between(10, 60));
    out.line("PitchStep", std::to_string(random.pick(kIntervals)) + ' ' + unitsText(random.between(50, 110), 1000));
    out.line("BuildWaveform");
    out.line("Add");
  } else {
    // Two or three notes, each higher than the one before, the last one rings longer.
    constexpr std::array<int, 4> kIntervals = {3, 4, 5, 7};
    const int notes = random.between(2, 3);
    const int lastTenths = random.between(1, 3);
    soundMs = (notes - 1) * 100 + lastTenths * 100;
    out.envelope(random.between(1, 5), random.between(60, 100), random.between(20, 60), random.between(10, 40));
    out.line("BuildWaveform");
    out.duration(1);
    int semitones = 0;
    for (int note = 0; note < notes; ++note) {
      if (note > 0) semitones += random.pick(kIntervals);
      if (note == notes - 1 && lastTenths != 1) out.duration(lastTenths);
      out.number("Frequency", transposed(baseHz, semitones));
      out.line("Append");
    }
  }
  if (random.chance(35)) out.echoWithin(random, soundMs, 60, 120, 15, 35);
  out.level();
}

// A shot: a bright tone that sweeps down fast.
void laser(SurpriseWriter& out, RecipeRandom& random) {
  out.smooth();
  out.style(random, kToneStyles, 20);
  const int startHz = random.between(800, 2600);
  const int stopHz = std::max(60, scaledHz(startHz, random.between(8, 35)));
  // Most shots are over in a tenth of a second, as in games.
  const int tenths = random.chance(70) ? 1 : 2;
  const int ms = tenths * 100;
  out.number("Frequency", startHz);
  out.line("Sweep", "On");
  out.number("FreqStop", stopHz);
  out.duration(tenths);
  out.number("Amplitude", random.between(40, 70));
  const bool crushed = random.chance(15);
  if (crushed) {
    out.crushableEnvelope(random.between(1, 3), random.between(ms * 7 / 10, ms - 10));
  } else {
    out.envelope(random.between(1, 3), random.between(ms / 2, ms), random.between(0, 50), random.between(5, 40));
  }
  if (random.chance(25)) out.vibrato(random.between(20, 80), random.between(150, 400));
  out.line("BuildWaveform");
  out.line("Add");
  int soundMs = ms;
  // Now and then a second shot right after the first.
  if (tenths == 1 && random.chance(30)) {
    out.line("Append");
    soundMs += ms;
  }
  if (random.chance(20)) out.filter("LowPass", random.between(std::min(2 * startHz, 8000), 9000), 707);
  if (crushed) out.crush(random, 5, 8, 3);
  // A light echo: a heavier one on a tenth-second shot is mostly tail.
  if (random.chance(30)) out.echoWithin(random, soundMs, 40, 100, 10, 25);
  out.level();
}

// A jump: a tone that sweeps up.
void jump(SurpriseWriter& out, RecipeRandom& random) {
  constexpr std::array<std::string_view, 4> kStyles = {"square", "triangle", "sine", "saw"};
  out.smooth();
  out.style(random, kStyles, 25);
  const int startHz = random.between(150, 450);
  const int tenths = random.between(2, 5);
  const int ms = tenths * 100;
  out.number("Frequency", startHz);
  out.line("Sweep", "On");
  out.number("FreqStop", scaledHz(startHz, random.between(160, 300)));
  out.duration(tenths);
  out.number("Amplitude", random.between(40, 70));
  out.envelope(random.between(1, 10), random.between(ms / 2, ms), random.between(20, 70), random.between(20, 80));
  if (random.chance(20))
    out.line("PitchStep", std::to_string(random.between(2, 5)) + ' ' + unitsText(ms * 6 / 10, 1000));
  out.line("BuildWaveform");
  out.line("Add");
  if (random.chance(15)) out.echoWithin(random, ms, 60, 120, 10, 25);
  out.level();
}

// A power-up: notes climbing in steps.
void powerUp(SurpriseWriter& out, RecipeRandom& random) {
  static constexpr std::array<int, 6> kMajor = {0, 4, 7, 12, 16, 19};
  static constexpr std::array<int, 6> kMinor = {0, 3, 7, 12, 15, 19};
  static constexpr std::array<int, 6> kWholeTones = {0, 2, 4, 6, 8, 10};
  static constexpr std::array<int, 5> kFourths = {0, 5, 10, 15, 20};
  static constexpr std::array<int, 8> kScale = {0, 2, 4, 5, 7, 9, 11, 12};
  static constexpr std::array<std::span<const int>, 5> kPatterns = {kMajor, kMinor, kWholeTones, kFourths, kScale};
  out.smooth();
  out.style(random, kToneStyles, 25);
  const std::span<const int> pattern = random.pick(kPatterns);
  const int baseHz = noteHz(random.between(-12, 3));
  // Half a second or so: a quick climb with its last note held a little.
  const int steps = random.between(3, 5);
  const int noteTenths = 1;
  const int lastTenths = random.between(1, 3);
  const int soundMs = ((steps - 1) * noteTenths + lastTenths) * 100;
  out.number("Amplitude", random.between(40, 70));
  out.envelope(random.between(1, 5), random.between(40, noteTenths * 100), random.between(40, 90),
               random.between(10, 40));
  if (random.chance(30)) out.vibrato(random.between(10, 30), random.between(60, 150));
  out.line("BuildWaveform");
  out.duration(noteTenths);
  for (int step = 0; step < steps; ++step) {
    if (step == steps - 1 && lastTenths != noteTenths) out.duration(lastTenths);
    out.number("Frequency", transposed(baseHz, pattern[static_cast<std::size_t>(step)]));
    out.line("Append");
  }
  if (random.chance(20)) out.echoWithin(random, soundMs, 50, 100, 10, 25);
  out.level();
}

// Noise, now and then guided by a tone, for a hit.
static void noise(SurpriseWriter& out, RecipeRandom& random, int lowestGuideHz, int highestGuideHz) {
  if (random.chance(20)) {
    out.noiseStyle("guidedNoise");
    out.number("Frequency", random.between(lowestGuideHz, highestGuideHz));
  } else {
    out.noiseStyle("noise");
  }
}

// A hit: a short burst of noise that dies away at once.
void hit(SurpriseWriter& out, RecipeRandom& random) {
  noise(out, random, 80, 600);
  // A crushed hit keeps the silence after it (see crushableEnvelope), so it is short.
  const bool crushed = random.chance(25);
  const int tenths = crushed ? 1 : random.between(1, 3);
  const int ms = tenths * 100;
  out.duration(tenths);
  out.number("Amplitude", random.between(50, 80));
  out.crushableEnvelope(random.between(1, 3), random.between(40, ms - 10));
  out.line("BuildWaveform");
  out.line("Add");
  if (crushed) out.crush(random, 5, 8, 4);
  const int filters = random.between(0, 3);
  switch (filters) {
    case 0: out.filter("LowPass", random.between(1500, 8000), random.between(707, 1200)); break;
    case 1: out.filter("HighPass", random.between(200, 1500), 707); break;
    case 2:
      out.filter("HighPass", random.between(200, 800), 707);
      out.filter("LowPass", random.between(2000, 8000), 707);
      break;
    default: break;
  }
  // A short burst of noise can lean to one side: what lies under hearing would be an offset.
  if (filters == 0 || filters == 3) out.filter("HighPass", 30, 707);
  if (!crushed) out.line("Trim");
  out.level();
}

// An explosion: a long rumble of low noise that fades.
void explosion(SurpriseWriter& out, RecipeRandom& random) {
  out.noiseStyle("noise");
  // Under a second: a game's blast is a short boom and a quick fade.
  const int tenths = random.between(5, 9);
  const int ms = tenths * 100;
  const int attackMs = random.between(1, 20);
  const int releaseMs = random.between(50, 150);
  out.duration(tenths);
  out.number("Amplitude", random.between(50, 80));
  const bool crushed = random.chance(25);
  if (crushed) {
    out.crushableEnvelope(attackMs, random.between(ms * 8 / 10, ms - 10 - attackMs));
  } else {
    out.envelope(attackMs, random.between(ms * 6 / 10, ms - releaseMs - attackMs), random.between(0, 15), releaseMs);
  }
  out.line("BuildWaveform");
  out.line("Add");
  // Crushed before the low-pass, which then rounds off the held steps.
  if (crushed) out.crush(random, 6, 10, 3);
  out.filter("LowPass", random.between(400, 2000), random.between(707, 1200));
  // Low-passed noise wanders slowly: what lies under hearing would be an offset.
  out.filter("HighPass", 30, 707);
  if (random.chance(25)) out.echoWithin(random, ms, 60, 150, 10, 30);
  out.level();
}

// A blip: one short tone, under three tenths of a second.
void blip(SurpriseWriter& out, RecipeRandom& random) {
  constexpr std::array<std::string_view, 4> kStyles = {"square", "sine", "triangle", "saw"};
  out.smooth();
  out.style(random, kStyles, 25);
  const int tenths = random.between(1, 2);
  const int ms = tenths * 100;
  out.number("Frequency", random.between(400, 2000));
  out.duration(tenths);
  out.number("Amplitude", random.between(40, 70));
  const bool crushed = random.chance(20);
  if (crushed) {
    out.crushableEnvelope(random.between(1, 5), random.between(30, ms - 10));
  } else {
    out.envelope(random.between(1, 5), random.between(30, ms), random.between(0, 60), random.between(10, 40));
  }
  if (random.chance(40)) {
    const int semitones = random.between(2, 12);
    out.line("PitchStep", std::to_string(random.chance(50) ? semitones : -semitones) + ' ' +
                              unitsText(random.between(20, ms / 2), 1000));
  }
  out.line("BuildWaveform");
  out.line("Add");
  if (crushed) out.crush(random, 5, 8, 2);
  out.level();
}

// An alarm: a beep, a high-low pair or a rising whoop, three times or more, with a pause
// after each.
void alarm(SurpriseWriter& out, RecipeRandom& random) {
  constexpr std::array<std::string_view, 4> kStyles = {"square", "saw", "triangle", "sine"};
  out.smooth();
  out.style(random, kStyles, 25);
  const int amplitude = random.between(40, 70);
  const int gapTenths = random.between(1, 2);
  const int variant = random.between(0, 2);
  int firstHz = random.between(500, 1600);
  int secondHz = 0;
  int toneTenths = random.between(1, 3);
  int tonesPerRepeat = 1;
  if (variant == 1) {
    constexpr std::array<int, 3> kLowerPercent = {67, 75, 80};
    secondHz = scaledHz(firstHz, random.pick(kLowerPercent));
    tonesPerRepeat = 2;
  } else if (variant == 2) {
    firstHz = random.between(300, 700);
    toneTenths = random.between(3, 5);
  }
  const int repeatTenths = tonesPerRepeat * toneTenths + gapTenths;
  const int repeats = random.between(3, std::min(6, kLongestMs / 100 / repeatTenths));
  out.number("Frequency", firstHz);
  if (variant == 2) {
    out.line("Sweep", "On");
    out.number("FreqStop", scaledHz(firstHz, random.between(150, 250)));
  }
  out.envelope(random.between(2, 5), 0, 100, random.between(10, 30));
  out.line("BuildWaveform");
  for (int repeat = 0; repeat < repeats; ++repeat) {
    out.number("Amplitude", amplitude);
    out.duration(toneTenths);
    if (variant == 1) out.number("Frequency", firstHz);
    out.line("Append");
    if (variant == 1) {
      out.number("Frequency", secondHz);
      out.line("Append");
    }
    // The pause: the same tone at no level.
    out.number("Amplitude", 0);
    out.duration(gapTenths);
    out.line("Append");
  }
  out.level();
}

// A telephone number dialled as DTMF, a pause between the keys, in the telephone band.
void ring(SurpriseWriter& out, RecipeRandom& random) {
  std::string dialled;
  // Seven digits, or ten with an area code; none of the groups starts with 0 or 1.
  const std::vector<int> groups = random.chance(50) ? std::vector<int>{3, 4} : std::vector<int>{3, 3, 4};
  std::string keys;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) {
      dialled += '-';
      keys += " - ";
    }
    for (int d = 0; d < groups[g]; ++d) {
      const char digit =
          static_cast<char>('0' + (d == 0 && g + 1 < groups.size() ? random.between(2, 9) : random.between(0, 9)));
      dialled += digit;
      if (d > 0) keys += ' ';
      keys += digit;
    }
  }
  out.line("< Dials " + dialled + " >");
  out.number("Amplitude", random.between(30, 60));
  out.line("DTMFduration", "0.1");
  // Soft enough at both ends of each key that it does not click, even crushed.
  out.seconds("Attack", random.between(2, 5));
  out.seconds("Release", random.between(3, 8));
  out.line("Send", keys);
  out.line("Add");
  if (random.chance(60)) out.filter("HighPass", random.between(250, 350), 707);
  if (random.chance(60)) out.filter("LowPass", random.between(3000, 3600), 707);
  if (random.chance(20)) out.crush(random, 6, 8, 4);
  out.level();
}

// A chime: three or four notes at once that ring and fade.
void chime(SurpriseWriter& out, RecipeRandom& random) {
  static constexpr std::array<std::string_view, 7> kChords = {"A C# E", "A C E",     "A C# E G#", "A C E G",
                                                              "A D E",  "A C# E F#", "A C# F#"};
  constexpr std::array<std::string_view, 3> kStyles = {"sine", "sine", "triangle"};
  out.smooth();
  out.line("Style", std::string(random.pick(kStyles)));
  out.number("Frequency", noteHz(random.between(-5, 12)));
  const int tenths = random.between(8, 20);
  const int ms = tenths * 100;
  out.duration(tenths);
  out.number("Amplitude", random.between(50, 80));
  out.envelope(random.between(1, 10), random.between(300, ms), random.between(0, 30), random.between(100, 500));
  if (random.chance(20)) out.vibrato(random.between(5, 15), random.between(40, 70));
  out.line("BuildChord", std::string(random.pick(kChords)));
  out.line("Add");
  if (random.chance(40)) out.echoWithin(random, ms, 100, 300, 15, 35);
  out.level();
}

// A click of a user interface: a few milliseconds of a high tone or of noise, trimmed to
// what is heard.
void click(SurpriseWriter& out, RecipeRandom& random) {
  if (random.chance(60)) {
    out.smooth();
    constexpr std::array<std::string_view, 3> kStyles = {"sine", "triangle", "square"};
    out.style(random, kStyles, 30);
    out.number("Frequency", random.between(1200, 4000));
  } else {
    out.noiseStyle("noise");
  }
  out.duration(1);
  out.number("Amplitude", random.between(40, 70));
  out.envelope(1, random.between(5, 25), 0, 0);
  out.line("BuildWaveform");
  out.line("Add");
  if (random.chance(50)) out.filter("HighPass", random.between(800, 3000), 707);
  out.line("Trim");
  out.level();
}

// A footstep: a short low thump of filtered noise, now and then with a low sine knock
// under it.
void footstep(SurpriseWriter& out, RecipeRandom& random) {
  out.noiseStyle("noise");
  const int tenths = random.between(1, 2);
  out.duration(tenths);
  out.number("Amplitude", random.between(50, 70));
  out.envelope(random.between(1, 4), random.between(60, tenths * 100 - 20), 0, 0);
  out.line("BuildWaveform");
  out.line("Add");
  out.filter("LowPass", random.between(250, 900), random.between(707, 1200));
  if (random.chance(50)) {
    out.line("Style", "sine");
    out.number("Frequency", random.between(80, 140));
    out.number("Amplitude", random.between(25, 45));
    out.envelope(random.between(2, 5), random.between(30, 80), 0, 0);
    out.line("BuildWaveform");
    out.line("Add");
  }
  // The knock starts on a rising half wave and dies within a few cycles: an offset the
  // high-pass takes out, with the slow wander of the low-passed noise.
  out.filter("HighPass", 40, 707);
  out.line("Trim");
  out.level();
}

}  // namespace surprise_generators

namespace {

// The generator of each kind draws from a stream of its own, so Any and the kind it picks
// give the same text for a seed.
RecipeRandom streamFor(SurpriseKind kind, std::uint64_t seed) {
  return RecipeRandom(seed ^ (0xD1B54A32D192ED03u * (static_cast<std::uint64_t>(kind) + 1)));
}

}  // namespace

std::optional<SurpriseKind> surpriseKindNamed(std::string_view word) {
  const std::string lowered = toLowerAscii(word);
  if (lowered == "powerup") return SurpriseKind::PowerUp;
  for (const SurpriseKindRow& row : kSurpriseKinds) {
    if (lowered == row.word) return row.kind;
  }
  return std::nullopt;
}

std::uint64_t randomSurpriseSeed() {
  // Only the pick of a seed is left to the machine; the seed's recipe is not.
  std::random_device device;
  const std::uint64_t drawn = (std::uint64_t{device()} << 32) ^ device() ^
                              static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return RecipeRandom(drawn).next() % 1000000u;
}

SurpriseKind kindForAny(std::uint64_t seed) {
  RecipeRandom random = streamFor(SurpriseKind::Any, seed);
  return kSurpriseKinds[static_cast<std::size_t>(random.between(0, kSurpriseKindCount - 2))].kind;
}

std::string surpriseRecipe(SurpriseKind kind, std::uint64_t seed, int sampleRate) {
  if (kind == SurpriseKind::Any) kind = kindForAny(seed);
  SurpriseWriter out(kind, seed, sampleRate);
  RecipeRandom random = streamFor(kind, seed);
  surpriseKindRow(kind).generate(out, random);
  return std::move(out).text();
}

}  // namespace wobble
