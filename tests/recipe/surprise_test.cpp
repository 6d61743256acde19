// Surprise me: every kind, a hundred seeds each, run through the interpreter as Build Recipe
// runs them; each sound is measured from its samples for the traits its name promises.

#include "recipe/surprise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/output_format.h"
#include "recipe/mutate.h"
#include "recipe/recipe_text.h"
#include "recipe/run_recipe.h"
#include "support/recording_observer.h"
#include "support/sound_traits.h"
#include "support/tone_analysis.h"
#include "synth/loudness_meter.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

constexpr double kRate = 44100.0;
constexpr int kSeeds = 100;

struct Rendered {
  std::vector<double> samples;  // 16-bit levels of the Composite
  std::string bytes;            // the Composite's data, to tell sounds apart
  int warnings = 0;
};

// Runs the recipe as Build Recipe does, at the start format, with the noise seeded alike
// for every recipe, so that two sounds differ only when their recipes do.
Rendered render(const std::string& recipe, int sampleRate = OutputFormat{}.sampleRate) {
  test::RecordingObserver rec;
  Workbench wb;
  wb.observer = &rec;
  wb.format.sampleRate = sampleRate;
  wb.noise = NoiseGenerator(20240601);
  startUpBuffers(wb);
  wb.recipeText = recipe;
  runRecipe(wb);
  Rendered r;
  r.samples = test::channelSamples(wb.compositeBuffer);
  r.bytes.assign(reinterpret_cast<const char*>(wb.compositeBuffer.samples()), wb.compositeBuffer.dataSize());
  for (const std::string& event : rec.events) r.warnings += event.starts_with("warn") ? 1 : 0;
  return r;
}

double seconds(const Rendered& r) { return static_cast<double>(r.samples.size()) / kRate; }

// Each trait returns "" when it holds, or what was measured instead.
using Trait = std::function<std::string(const Rendered&, const std::string& recipe)>;

std::string describe(const std::vector<test::Note>& notes) {
  std::string text = "notes";
  for (const test::Note& n : notes) {
    text += " " + std::to_string(static_cast<int>(n.hz)) + "Hz@" +
            std::to_string(static_cast<int>(n.startSeconds * 1000)) + "-" +
            std::to_string(static_cast<int>(n.endSeconds * 1000)) + "ms";
  }
  return text;
}

// Two or more short notes, a later one at least 2.5 semitones above the first, which lasts
// at most 0.3 s.
std::string pickupTrait(const Rendered& r, const std::string&) {
  const auto notes = test::notesOf(test::pitchTrack(r.samples, kRate, 1024, 128, 0.1), 0.03, 4);
  if (notes.size() < 2) return describe(notes);
  if (notes[0].endSeconds - notes[0].startSeconds > 0.3) return "first note long: " + describe(notes);
  for (std::size_t i = 1; i < notes.size(); ++i) {
    if (notes[i].hz >= notes[0].hz * std::pow(2.0, 2.5 / 12.0)) return {};
  }
  return "no higher note: " + describe(notes);
}

// Within the first half second the pitch falls to at most 0.8 of where it starts.
std::string laserTrait(const Rendered& r, const std::string&) {
  const auto track = test::pitchTrack(r.samples, kRate, 1024, 128, 0.05);
  if (track.size() < 3) return "too short to track";
  double lowest = track[0].hz;
  for (const test::PitchPoint& p : track) {
    if (p.seconds <= 0.5) lowest = std::min(lowest, p.hz);
  }
  if (lowest <= 0.8 * track[0].hz) return {};
  return "from " + std::to_string(track[0].hz) + " Hz only down to " + std::to_string(lowest);
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The pitch of the last third of the loud part is at least 1.25 times that of the first.
std::string jumpTrait(const Rendered& r, const std::string&) {
  const auto track = test::pitchTrack(r.samples, kRate, 1024, 128, 0.1);
  if (track.size() < 6) return "too short to track";
  std::vector<double> first;
  std::vector<double> last;
  for (std::size_t i = 0; i < track.size(); ++i) {
    if (i < track.size() / 3) first.push_back(track[i].hz);
    if (i >= track.size() * 2 / 3) last.push_back(track[i].hz);
  }
  const double from = median(first);
  const double to = median(last);
  if (to >= 1.25 * from) return {};
  return "from " + std::to_string(from) + " to " + std::to_string(to) + " Hz";
}

// Three or more steady notes, each step up from the one before at least twice, the last
// above the first.
std::string powerUpTrait(const Rendered& r, const std::string&) {
  const auto notes = test::notesOf(test::pitchTrack(r.samples, kRate, 2048, 256, 0.1), 0.03, 3);
  if (notes.size() < 3) return describe(notes);
  int rises = 0;
  for (std::size_t i = 1; i < notes.size(); ++i) rises += notes[i].hz > notes[i - 1].hz * 1.05 ? 1 : 0;
  if (rises >= 2 && notes.back().hz > notes.front().hz * 1.1) return {};
  return describe(notes);
}

// Noise-like (flat spectrum), loudest early and fading: the last quarter's level is under
// half the loudest.
std::string fallingNoise(const Rendered& r, double flatnessFloor) {
  const double flatness = test::spectralFlatness(r.samples, 2048);
  if (flatness < flatnessFloor) return "flatness " + std::to_string(flatness);
  const std::vector<double> envelope = test::rmsEnvelope(r.samples, static_cast<std::size_t>(kRate * 0.01));
  const auto loudest = std::max_element(envelope.begin(), envelope.end());
  if (loudest - envelope.begin() > static_cast<std::ptrdiff_t>(envelope.size() * 3 / 10)) return "loudest late";
  double tail = 0.0;
  const std::size_t from = envelope.size() * 3 / 4;
  for (std::size_t i = from; i < envelope.size(); ++i) tail += envelope[i];
  tail /= static_cast<double>(envelope.size() - from);
  if (tail >= 0.5 * *loudest) return "no fall: tail " + std::to_string(tail / *loudest);
  return {};
}

// Tones lie under 0.05 (sweeps of the richest styles reach 0.2), white noise about 0.56.
constexpr double kNoiseFlatness = 0.1;

std::string hitTrait(const Rendered& r, const std::string&) { return fallingNoise(r, kNoiseFlatness); }

// How long a sound is heard: from the first to the last 10 ms window whose level reaches a
// tenth (-20 dB) of the loudest window's.
double heardSeconds(const Rendered& r) {
  const std::vector<double> envelope = test::rmsEnvelope(r.samples, static_cast<std::size_t>(kRate * 0.01));
  if (envelope.empty()) return 0.0;
  const double loudest = *std::max_element(envelope.begin(), envelope.end());
  std::size_t first = envelope.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < envelope.size(); ++i) {
    if (envelope[i] >= 0.1 * loudest) {
      first = std::min(first, i);
      last = i;
    }
  }
  return first > last ? 0.0 : static_cast<double>(last + 1 - first) * 0.01;
}

// As a hit, and it sounds for longer than 0.3 s.
std::string explosionTrait(const Rendered& r, const std::string&) {
  if (std::string why = fallingNoise(r, kNoiseFlatness); !why.empty()) return why;
  const double heard = heardSeconds(r);
  return heard > 0.3 ? "" : "heard for " + std::to_string(heard) + " s";
}

std::string blipTrait(const Rendered& r, const std::string&) {
  return seconds(r) < 0.3 ? "" : "lasts " + std::to_string(seconds(r)) + " s";
}

// Bursts of sound with silence between them: in when the 5 ms level reaches a fifth of the
// loudest, out when it falls under a twentieth.
std::string alarmTrait(const Rendered& r, const std::string&) {
  const std::vector<double> envelope = test::rmsEnvelope(r.samples, static_cast<std::size_t>(kRate * 0.005));
  const double loudest = *std::max_element(envelope.begin(), envelope.end());
  int bursts = 0;
  bool in = false;
  for (double level : envelope) {
    if (!in && level >= 0.2 * loudest) {
      in = true;
      ++bursts;
    } else if (in && level < 0.05 * loudest) {
      in = false;
    }
  }
  return bursts >= 3 ? "" : std::to_string(bursts) + " bursts";
}

// The keys decoded from the sound are the digits the recipe's second line names.
std::string ringTrait(const Rendered& r, const std::string& recipe) {
  const std::vector<std::string> lines = recipeLines(recipe);
  const std::string prefix = "< Dials ";
  if (lines.size() < 2 || !lines[1].starts_with(prefix)) return "no number named";
  std::string named;
  for (char c : lines[1].substr(prefix.size())) {
    if (c >= '0' && c <= '9') named += c;
  }
  const std::string decoded = test::decodeDtmf(r.samples, kRate);
  return decoded == named ? "" : "decoded " + decoded + " for " + named;
}

// Three or more notes at once: spectral peaks of at least a twentieth of the strongest's
// power in the first 186 ms after the onset.
std::string chimeTrait(const Rendered& r, const std::string&) {
  const auto power = test::powerSpectrum(r.samples, static_cast<std::size_t>(kRate * 0.01), 8192);
  const int peaks = test::spectralPeaks(power, 0.05, 4);
  return peaks >= 3 ? "" : std::to_string(peaks) + " notes";
}

// The share of the power in the first 186 ms below `hz`.
double powerBelow(const Rendered& r, double hz) {
  constexpr std::size_t kBins = 8192;
  const auto power = test::powerSpectrum(r.samples, 0, kBins);
  double below = 0.0;
  double all = 0.0;
  for (std::size_t bin = 0; bin < power.size(); ++bin) {
    all += power[bin];
    if (static_cast<double>(bin) * kRate / kBins < hz) below += power[bin];
  }
  return all > 0.0 ? below / all : 0.0;
}

// Over within 60 ms: heard for at most 50 ms, and no longer than a tenth of a second.
std::string clickTrait(const Rendered& r, const std::string&) {
  const double heard = heardSeconds(r);
  if (heard > 0.05 || seconds(r) > 0.1) return "heard " + std::to_string(heard) + " s of " + std::to_string(seconds(r));
  return {};
}

// Short and low: heard for at most a quarter of a second, with at least two thirds of its
// power under 1 kHz.
std::string footstepTrait(const Rendered& r, const std::string&) {
  const double heard = heardSeconds(r);
  if (heard > 0.25) return "heard " + std::to_string(heard) + " s";
  const double low = powerBelow(r, 1000.0);
  return low >= 2.0 / 3.0 ? "" : std::to_string(low) + " of the power under 1 kHz";
}

struct KindCase {
  SurpriseKind kind;
  Trait trait;
};

const std::vector<KindCase>& kindCases() {
  static const std::vector<KindCase> cases = {
      {SurpriseKind::Pickup, pickupTrait}, {SurpriseKind::Laser, laserTrait},
      {SurpriseKind::Jump, jumpTrait},     {SurpriseKind::PowerUp, powerUpTrait},
      {SurpriseKind::Hit, hitTrait},       {SurpriseKind::Explosion, explosionTrait},
      {SurpriseKind::Blip, blipTrait},     {SurpriseKind::Alarm, alarmTrait},
      {SurpriseKind::Ring, ringTrait},     {SurpriseKind::Chime, chimeTrait},
      {SurpriseKind::Click, clickTrait},   {SurpriseKind::Footstep, footstepTrait},
  };
  return cases;
}

const Trait& traitOf(SurpriseKind kind) {
  for (const KindCase& c : kindCases()) {
    if (c.kind == kind) return c.trait;
  }
  throw std::logic_error("a kind without a trait");
}

std::string kindWord(SurpriseKind kind) { return std::string(surpriseKindRow(kind).word); }

// The first line: "< Surprise: laser, seed 48211 >".
std::string firstLine(const std::string& recipe) { return recipe.substr(0, recipe.find('\n')); }

// What a game needs of every sound, measured from its samples: "" when it holds.
// No DC: the mean within 1 % of full scale. No click: no step above a tenth of full scale
// into or out of silence (its start, its end, or a millisecond or more of zeros), and a
// last sample under a hundredth.
std::string shipQuality(const Rendered& r) {
  constexpr double kFull = 32768.0;
  const std::vector<double>& s = r.samples;
  double sum = 0.0;
  for (double v : s) sum += v;
  const double dc = sum / static_cast<double>(s.size()) / kFull;
  if (std::abs(dc) >= 0.01) return "DC " + std::to_string(dc);
  if (std::abs(s.front()) > 0.1 * kFull) return "starts at " + std::to_string(s.front() / kFull);
  if (std::abs(s.back()) >= 0.01 * kFull) return "ends at " + std::to_string(s.back() / kFull);
  const std::size_t shortestSilence = static_cast<std::size_t>(kRate / 1000);
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != 0.0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && s[end] == 0.0) ++end;
    if (end - i >= shortestSilence) {
      if (i > 0 && std::abs(s[i - 1]) > 0.1 * kFull) return "steps into silence at " + std::to_string(i);
      if (end < s.size() && std::abs(s[end]) > 0.1 * kFull) return "steps out of silence at " + std::to_string(end);
    }
    i = end;
  }
  return {};
}

double loudnessOf(const Rendered& r) {
  std::vector<double> scaled(r.samples);
  for (double& v : scaled) v /= 32768.0;
  return maxMomentaryLoudness(scaled, 1, kRate);
}

// Every kind ends on this loudness, in LUFS.
constexpr double kTargetLoudness = -20.0;

class SurpriseKindTest : public ::testing::TestWithParam<SurpriseKind> {};

TEST_P(SurpriseKindTest, AHundredSeedsRunCleanlySoundLikeTheKindAndDiffer) {
  const SurpriseKind kind = GetParam();
  std::set<std::string> sounds;
  int traitsHeld = 0;
  std::string failures;
  std::vector<double> loudness;
  std::vector<double> lengths;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    const std::string recipe = surpriseRecipe(kind, static_cast<std::uint64_t>(seed));
    SCOPED_TRACE(recipe);
    const Rendered r = render(recipe);
    ASSERT_EQ(r.warnings, 0);
    const std::string line = firstLine(recipe);
    ASSERT_TRUE(line.starts_with("< Surprise: ")) << line;
    ASSERT_TRUE(line.ends_with(", seed " + std::to_string(seed) + " >")) << line;
    // The kind it names: this one, or the one Any picked.
    const std::string named = line.substr(12, line.find(',') - 12);
    const std::optional<SurpriseKind> madeAs = surpriseKindNamed(named);
    ASSERT_TRUE(madeAs.has_value()) << line;
    if (kind != SurpriseKind::Any) {
      ASSERT_EQ(*madeAs, kind);
    }
    ASSERT_NE(*madeAs, SurpriseKind::Any);
    // Heard (its loudness is checked below) and within 3 s.
    ASSERT_FALSE(r.samples.empty());
    EXPECT_LE(seconds(r), 3.0);
    const std::string why = traitOf(*madeAs)(r, recipe);
    if (why.empty()) {
      ++traitsHeld;
    } else {
      failures += "seed " + std::to_string(seed) + " (" + named + "): " + why + "\n";
    }
    sounds.insert(r.bytes);
    EXPECT_EQ(shipQuality(r), "") << "seed " << seed;
    loudness.push_back(loudnessOf(r));
    lengths.push_back(seconds(r));
  }
  const double medianLoudness = median(loudness);
  const auto near = std::count_if(loudness.begin(), loudness.end(),
                                  [](double lufs) { return std::abs(lufs - kTargetLoudness) <= 1.5; });
  std::cout << kindWord(kind) << ": the traits held for " << traitsHeld << " of " << kSeeds << " seeds; "
            << sounds.size() << " different sounds; loudness median " << medianLoudness << " LUFS, " << near
            << " within 1.5 LU of " << kTargetLoudness << "; median length " << median(lengths) << " s\n"
            << failures;
  EXPECT_GE(traitsHeld, 90) << failures;
  EXPECT_GE(sounds.size(), 95u);
  EXPECT_NEAR(medianLoudness, kTargetLoudness, 1.0);
  EXPECT_GE(near, 90);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SurpriseKindTest,
                         ::testing::Values(SurpriseKind::Pickup, SurpriseKind::Laser, SurpriseKind::Jump,
                                           SurpriseKind::PowerUp, SurpriseKind::Hit, SurpriseKind::Explosion,
                                           SurpriseKind::Blip, SurpriseKind::Alarm, SurpriseKind::Ring,
                                           SurpriseKind::Chime, SurpriseKind::Click, SurpriseKind::Footstep,
                                           SurpriseKind::Any),
                         [](const ::testing::TestParamInfo<SurpriseKind>& info) {
                           std::string name(surpriseKindRow(info.param).name);
                           std::erase(name, '-');
                           return name;
                         });

constexpr int kPresses = 30;
constexpr int kMutatedSeeds = 40;
// How far the length may drift over the presses, either way.
constexpr double kLengthFactor = 1.3;

// Thirty presses of Mutate in a row keep a sound of its kind: the traits it is measured by
// (the pitch's direction among them: a laser falls, a jump and an arpeggio climb) and its
// length, heard and whole, within a factor of 1.3 of the first sound's. Of the seeds whose
// first sound has its kind's traits, nine in ten keep them.
class MutatedKindTest : public ::testing::TestWithParam<SurpriseKind> {};

TEST_P(MutatedKindTest, ThirtyPressesKeepTheKindsTraitsAndLength) {
  const SurpriseKind kind = GetParam();
  const Trait& trait = traitOf(kind);
  int measured = 0;
  int traitsKept = 0;
  int heardKept = 0;
  int lengthKept = 0;
  std::string failures;
  for (int seed = 1; seed <= kMutatedSeeds; ++seed) {
    const std::string original = surpriseRecipe(kind, static_cast<std::uint64_t>(seed));
    const Rendered before = render(original);
    if (!trait(before, original).empty()) continue;
    ++measured;
    std::string recipe = original;
    for (int press = 1; press <= kPresses; ++press) {
      recipe = mutateRecipe(recipe, static_cast<std::uint64_t>(seed) * 1000 + static_cast<std::uint64_t>(press));
    }
    const Rendered after = render(recipe);
    SCOPED_TRACE(original + "---- after " + std::to_string(kPresses) + " presses:\n" + recipe);
    ASSERT_EQ(after.warnings, 0);
    const std::string why = trait(after, recipe);
    const double heard = heardSeconds(after) / heardSeconds(before);
    const double whole = seconds(after) / seconds(before);
    const auto within = [](double ratio) { return ratio <= kLengthFactor && ratio >= 1.0 / kLengthFactor; };
    traitsKept += why.empty() ? 1 : 0;
    heardKept += within(heard) ? 1 : 0;
    lengthKept += within(whole) ? 1 : 0;
    if (!why.empty() || !within(heard) || !within(whole)) {
      failures += "seed " + std::to_string(seed) + ": " + (why.empty() ? "" : why + "; ") + "heard x" +
                  std::to_string(heard) + ", whole x" + std::to_string(whole) + "\n";
    }
  }
  std::cout << kindWord(kind) << " after " << kPresses << " presses, of " << measured << " seeds: traits kept by "
            << traitsKept << ", heard length by " << heardKept << ", whole length by " << lengthKept << "\n"
            << failures;
  ASSERT_GE(measured, kMutatedSeeds * 8 / 10);
  EXPECT_GE(traitsKept * 10, measured * 9) << failures;
  EXPECT_GE(heardKept * 10, measured * 9) << failures;
  EXPECT_GE(lengthKept * 10, measured * 9) << failures;
}

INSTANTIATE_TEST_SUITE_P(Kinds, MutatedKindTest,
                         ::testing::Values(SurpriseKind::Pickup, SurpriseKind::Laser, SurpriseKind::Jump,
                                           SurpriseKind::PowerUp, SurpriseKind::Hit, SurpriseKind::Explosion,
                                           SurpriseKind::Blip, SurpriseKind::Alarm, SurpriseKind::Ring,
                                           SurpriseKind::Chime, SurpriseKind::Click, SurpriseKind::Footstep),
                         [](const ::testing::TestParamInfo<SurpriseKind>& info) {
                           std::string name(surpriseKindRow(info.param).name);
                           std::erase(name, '-');
                           return name;
                         });

TEST(SurpriseTest, AnyWritesTheRecipeOfTheKindItNamesForTheSameSeed) {
  std::set<SurpriseKind> picked;
  for (std::uint64_t seed : std::vector<std::uint64_t>{0, 1, 2, 7, 48211, 999999, kLargestSurpriseSeed}) {
    const std::string any = surpriseRecipe(SurpriseKind::Any, seed);
    const SurpriseKind kind = kindForAny(seed);
    EXPECT_EQ(any, surpriseRecipe(kind, seed));
    EXPECT_EQ(firstLine(any), "< Surprise: " + kindWord(kind) + ", seed " + std::to_string(seed) + " >");
  }
  for (std::uint64_t seed = 0; seed < 200; ++seed) picked.insert(kindForAny(seed));
  EXPECT_EQ(picked.size(), kSurpriseKinds.size() - 1);
  EXPECT_EQ(picked.count(SurpriseKind::Any), 0u);
}

// At every rate of the Options menu a surprise runs without a warning; where a filter's
// cutoff lies above half the rate, its line is left out and every other line stays.
TEST(SurpriseTest, AtEveryRateTheRecipesRunCleanly) {
  int leftOut = 0;
  for (const SampleRateChoice& rate : kSampleRates) {
    for (const SurpriseKindRow& row : kSurpriseKinds) {
      for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const std::string recipe = surpriseRecipe(row.kind, seed, rate.rate);
        SCOPED_TRACE(std::to_string(rate.rate) + "/s:\n" + recipe);
        EXPECT_EQ(render(recipe, rate.rate).warnings, 0);
        std::string kept;
        for (const std::string& line : recipeLines(surpriseRecipe(row.kind, seed))) {
          if (recipe.find(line + '\n') != std::string::npos || line.empty()) {
            kept += line.empty() ? "" : line + '\n';
          } else {
            EXPECT_TRUE(line.starts_with("LowPass ") || line.starts_with("HighPass ")) << line;
            ++leftOut;
          }
        }
        EXPECT_EQ(kept, recipe);
      }
    }
  }
  // The low rates do leave some out.
  EXPECT_GT(leftOut, 0);
}

TEST(SurpriseTest, KindsAreNamedInAnyCase) {
  EXPECT_EQ(surpriseKindNamed("laser"), SurpriseKind::Laser);
  EXPECT_EQ(surpriseKindNamed("LASER"), SurpriseKind::Laser);
  EXPECT_EQ(surpriseKindNamed("Power-up"), SurpriseKind::PowerUp);
  EXPECT_EQ(surpriseKindNamed("powerup"), SurpriseKind::PowerUp);
  EXPECT_EQ(surpriseKindNamed("any"), SurpriseKind::Any);
  EXPECT_EQ(surpriseKindNamed("lazer"), std::nullopt);
  EXPECT_EQ(surpriseKindNamed(""), std::nullopt);
}

TEST(SurpriseTest, RandomSeedsAreSixDigitsAtMostAndVary) {
  std::set<std::uint64_t> seeds;
  for (int i = 0; i < 20; ++i) {
    const std::uint64_t seed = randomSurpriseSeed();
    EXPECT_LT(seed, 1000000u);
    seeds.insert(seed);
  }
  EXPECT_GE(seeds.size(), 18u);
}

}  // namespace
}  // namespace wobble
