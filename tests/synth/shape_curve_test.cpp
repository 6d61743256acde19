// The shape's curves as the Shape window draws them: the envelope's level and the pitch at
// moments worked out by hand, and the level against what the synthesizer actually plays.

#include "synth/shape_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "audio/audio_buffer.h"
#include "support/tone_analysis.h"

namespace wobble {
namespace {

ToneShape envelope(float attack, float decay, float sustain, float release) {
  ToneShape shape;
  shape.attackSec = attack;
  shape.decaySec = decay;
  shape.sustainLevel = sustain;
  shape.releaseSec = release;
  return shape;
}

struct LevelCase {
  const char* name;
  ToneShape shape;
  float durationSec;
  float timeSec;
  float level;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

const LevelCase kLevels[] = {
    {"FlatAtStart", {}, 1.0f, 0.0f, 1.0f},
    {"FlatAtEnd", {}, 1.0f, 1.0f, 1.0f},
    // Attack 0.2, decay 0.2 to 0.5, release 0.2 in a 1 s tone.
    {"HalfwayUp", envelope(0.2f, 0.2f, 0.5f, 0.2f), 1.0f, 0.1f, 0.5f},
    {"AtThePeak", envelope(0.2f, 0.2f, 0.5f, 0.2f), 1.0f, 0.2f, 1.0f},
    {"HalfwayDown", envelope(0.2f, 0.2f, 0.5f, 0.2f), 1.0f, 0.3f, 0.75f},
    {"Sustained", envelope(0.2f, 0.2f, 0.5f, 0.2f), 1.0f, 0.6f, 0.5f},
    {"HalfwayReleased", envelope(0.2f, 0.2f, 0.5f, 0.2f), 1.0f, 0.9f, 0.25f},
    {"Ended", envelope(0.2f, 0.2f, 0.5f, 0.2f), 1.0f, 1.0f, 0.0f},
    // No attack and no decay: the sustain level from the first moment.
    {"SustainOnly", envelope(0.0f, 0.0f, 0.3f, 0.0f), 1.0f, 0.0f, 0.3f},
    // 1 + 1 s in a 0.5 s tone shrink to 0.25 s each: the peak in the middle.
    {"ShrunkPeak", envelope(1.0f, 0.0f, 1.0f, 1.0f), 0.5f, 0.25f, 1.0f},
    {"ShrunkRising", envelope(1.0f, 0.0f, 1.0f, 1.0f), 0.5f, 0.125f, 0.5f},
    {"ShrunkFalling", envelope(1.0f, 0.0f, 1.0f, 1.0f), 0.5f, 0.375f, 0.5f},
    // 0.4 + 0.4 + 0.4 s in 1 s shrink to a third each: halfway through the release, half
    // the sustain level.
    {"ShrunkRelease", envelope(0.4f, 0.4f, 0.6f, 0.4f), 1.0f, 5.0f / 6.0f, 0.3f},
    {"ShrunkDecay", envelope(0.4f, 0.4f, 0.6f, 0.4f), 1.0f, 0.5f, 0.8f},
};

class ShapeLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ShapeLevelTest, FollowsTheEnvelope) {
  const LevelCase& c = GetParam();
  EXPECT_NEAR(shapeLevelAt(c.shape, c.durationSec, c.timeSec), c.level, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShapeLevelTest, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeCurve, PitchSwingsWithTheVibratoAndStepsAtItsTime) {
  ToneShape shape;
  shape.vibratoCents = 50.0f;
  shape.vibratoRateHz = 2.0f;
  shape.pitchStepSemitones = -7.0f;
  shape.pitchStepSec = 0.5f;
  // 2 Hz: the top of the swing at 0.125 s, the bottom at 0.375 s; the step from 0.5 s on.
  EXPECT_NEAR(shapeSemitonesAt(shape, 0.0f), 0.0f, 1e-5);
  EXPECT_NEAR(shapeSemitonesAt(shape, 0.125f), 0.5f, 1e-5);
  EXPECT_NEAR(shapeSemitonesAt(shape, 0.375f), -0.5f, 1e-5);
  EXPECT_NEAR(shapeSemitonesAt(shape, 0.4999f), 0.0f, 1e-3);
  EXPECT_NEAR(shapeSemitonesAt(shape, 0.5f), -7.0f, 1e-5);
  EXPECT_NEAR(shapeSemitonesAt(shape, 0.625f), -6.5f, 1e-5);
  EXPECT_FLOAT_EQ(shapeSemitonesAt(ToneShape{}, 0.3f), 0.0f);
}

// What the picture draws is what is heard: a full-scale square's sample magnitude is the
// level, frame by frame (frame / 44100 s), within the rounding to 16 bits.
TEST(ShapeCurve, LevelIsTheSquaresMagnitude) {
  for (const ToneShape& shape : {envelope(0.2f, 0.2f, 0.5f, 0.2f), envelope(1.0f, 0.0f, 1.0f, 1.0f),
                                 envelope(0.01f, 0.2f, 0.0f, 0.0f), envelope(0.0f, 0.3f, 0.25f, 0.05f)}) {
    AudioBuffer buffer = allocateSingleBuffer(20.0f, 1, 2, 44100);
    buffer.setDataSize(0);
    NoiseGenerator noise(1);
    synthesizeWaveform(&buffer, 441.0f, 100, 0.5f, WaveStyle::square, shape, noise);
    ASSERT_EQ(buffer.dataSize(), 44100u);
    for (int frame = 0; frame < 22050; ++frame) {
      const float expected = shapeLevelAt(shape, 0.5f, static_cast<float>(frame) / 44100.0f);
      const double played = std::abs(test::sampleAt(buffer, static_cast<std::size_t>(frame))) / 32767.0;
      ASSERT_NEAR(played, expected, 1e-4) << "attack " << shape.attackSec << ", frame " << frame;
    }
  }
}

}  // namespace
}  // namespace wobble
