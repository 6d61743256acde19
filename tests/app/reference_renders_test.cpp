// The synthesis against renders made before it was rewritten (tests/fixtures/synthesis):
// the same header, and every sample within one step of the reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_streams.h"
#include "audio/pcm16.h"
#include "core/little_endian.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

struct ReferenceCase {
  std::string name;
  std::vector<std::string> options;
  std::string recipe;  // lines separated by "\n"
};
void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReferenceCase> loadCases() {
  std::vector<ReferenceCase> cases;
  std::ifstream list(std::string(test::kFixturesFolder) + "/synthesis/cases.txt");
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    ReferenceCase c;
    std::string options;
    std::getline(fields, c.name, '\t');
    std::getline(fields, options, '\t');
    std::getline(fields, c.recipe);
    for (char& ch : c.recipe) {
      if (ch == ';') ch = '\n';
    }
    std::istringstream words(options);
    for (std::string word; words >> word;) c.options.push_back(word);
    cases.push_back(c);
  }
  return cases;
}

int sampleAt(const std::string& wav, std::size_t offset, int bits) {
  if (bits == 8) return static_cast<unsigned char>(wav[offset]) - 128;
  return loadPcm16(reinterpret_cast<const std::uint8_t*>(wav.data()) + offset);
}

class ReferenceRenderTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceRenderTest, EverySampleWithinOneStep) {
  const ReferenceCase& c = GetParam();
  const std::string reference = test::readFileBytes(std::string(test::kFixturesFolder) + "/synthesis/" + c.name + ".wav");
  ASSERT_GT(reference.size(), 44u) << "missing reference " << c.name;

  std::vector<std::string> args = {"wobbletone", "render", "-", "-o", "-"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream in(c.recipe + "\n");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err), 0) << err.str();
  const std::string rendered = out.str();

  ASSERT_EQ(rendered.size(), reference.size());
  EXPECT_EQ(rendered.substr(0, 44), reference.substr(0, 44));
  const int bits = static_cast<unsigned char>(reference[34]);
  const std::size_t step = bits == 8 ? 1 : 2;
  std::size_t differing = 0;
  int largest = 0;
  std::size_t firstLargest = 0;
  for (std::size_t offset = 44; offset + step <= reference.size(); offset += step) {
    const int difference = std::abs(sampleAt(rendered, offset, bits) - sampleAt(reference, offset, bits));
    if (difference != 0) ++differing;
    if (difference > largest) {
      largest = difference;
      firstLargest = (offset - 44) / step;
    }
  }
  EXPECT_LE(largest, 1) << "sample " << firstLargest << " differs by " << largest;
  RecordProperty("differing_samples", static_cast<int>(differing));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceRenderTest, testing::ValuesIn(loadCases()),
                         [](const testing::TestParamInfo<ReferenceCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// ---------------------------------------------------------------------------------------
// Where the renders differ from the references on purpose.

std::string renderToMemory(const std::string& recipe, std::vector<std::string> options) {
  std::vector<std::string> args = {"wobbletone", "render", "-", "-o", "-"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream in(recipe);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err), 0) << err.str();
  return out.str();
}

std::uint32_t dataSizeOf(const std::string& wav) {
  return readLe32(reinterpret_cast<const std::uint8_t*>(wav.data()) + 40);
}

// Whole-cycle rounding used to land some frequencies exactly on half the rate, where every
// sample is a zero crossing: 30000 Hz at 44100/s for 0.4 s became 8820 cycles = 22050 Hz
// and a silent file. One cycle fewer keeps the tone.
struct HalfRateCase {
  const char* name;
  const char* rate;
  const char* duration;
};
void PrintTo(const HalfRateCase& c, std::ostream* os) { *os << c.name; }

class HalfRateTest : public testing::TestWithParam<HalfRateCase> {};

TEST_P(HalfRateTest, ToneNearHalfTheRateIsNotSilence) {
  const std::string wav = renderToMemory(
      std::string("Frequency 30000\nAmplitude 100\nDuration ") + GetParam().duration + "\nBuildWaveform\nAdd\n",
      {"--rate", GetParam().rate});
  ASSERT_GT(wav.size(), 44u);
  int peak = 0;
  for (std::size_t offset = 44; offset + 2 <= wav.size(); offset += 2)
    peak = std::max(peak, std::abs(sampleAt(wav, offset, 16)));
  // Just below half the rate the samples beat slowly between 0 and full scale.
  EXPECT_GT(peak, 30000);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, HalfRateTest,
    testing::Values(HalfRateCase{"At44100For0_2s", "44100", "0.2"}, HalfRateCase{"At44100For0_4s", "44100", "0.4"},
                    HalfRateCase{"At44100For0_5s", "44100", "0.5"}, HalfRateCase{"At11025For0_4s", "11025", "0.4"},
                    HalfRateCase{"At22050For0_4s", "22050", "0.4"}, HalfRateCase{"At48000For0_4s", "48000", "0.4"}),
    [](const testing::TestParamInfo<HalfRateCase>& info) { return std::string(info.param.name); });

// In 16-bit stereo a size used to end half-way through a frame (0.1 s at 11025/s was 4410
// bytes, 1102.5 frames), so everything appended after it had its channels one sample
// apart. Every size is now whole frames, and both channels of every frame agree.
TEST(WholeFrames, AppendsKeepBothChannelsTogether) {
  struct {
    const char* recipe;
    const char* rate;
  } cases[] = {
      {"Duration 0.1\nBuildWaveform\nAppend\nAppend\nAppend\n", "11025"},
      {"Duration 0.1\nBuildWaveform\nAppend\nAppend\nAppend\n", "5512.5"},
      // Appending until the buffer is full: the limit is whole frames too.
      {"Duration 7\nBuildWaveform\nAppend\nAppend\nAppend\nMirror\n", "48000"},
  };
  for (const auto& c : cases) {
    const std::string wav = renderToMemory(c.recipe, {"--rate", c.rate, "--channels", "2"});
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(dataSizeOf(wav) % 4, 0u) << c.rate;
    std::size_t apart = 0;
    for (std::size_t offset = 44; offset + 4 <= wav.size(); offset += 4) {
      if (sampleAt(wav, offset, 16) != sampleAt(wav, offset + 2, 16)) ++apart;
    }
    EXPECT_EQ(apart, 0u) << c.rate;
  }
}

}  // namespace
}  // namespace wobble
