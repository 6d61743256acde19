// `wobbletone render` to FLAC, Ogg Vorbis, Opus and MP3: the format from the output's
// extension or from --format, read back by libsndfile and by sox / opusdec.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_streams.h"
#include "audio/encoded_file.h"
#include "support/decoded_sound.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

constexpr double kToneHz = 440.0;
// One second of a 440 Hz sine in the Composite buffer.
const std::string kSineRecipe = "Style sine\nFrequency 440\nDuration 1.0\nBuildWaveform\nAdd\n";

test::ProgramRun render(const std::vector<std::string>& args, const std::string& standardInput = {}) {
  std::vector<std::string> all = {"render"};
  all.insert(all.end(), args.begin(), args.end());
  return test::runProgram(test::kWobbletoneProgram, all, standardInput);
}

struct RenderCase {
  const char* name;
  const char* extension;
  FileFormat format;
  int fileRate;  // the file's rate for a render at 22050/s
  double soxExtraSeconds;
};
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

const RenderCase kLossyCases[] = {
    {"OggVorbis", ".ogg", FileFormat::oggVorbis, 22050, 0.0},
    {"Opus", ".opus", FileFormat::opus, 48000, 0.0},
    {"Mp3", ".mp3", FileFormat::mp3, 22050, test::mp3PaddingSeconds(22050)},
};

class LossyRenderTest : public testing::TestWithParam<RenderCase> {
 protected:
  test::TempFolder folder;
};

// The extension chooses the format; the sound is the WAV render's, as a listener hears it.
TEST_P(LossyRenderTest, TheExtensionGivesTheFormatAndTheSameTone) {
  const RenderCase& c = GetParam();
  if (!canWriteFileFormat(c.format))
    GTEST_SKIP() << "the installed libsndfile cannot write " << namesOf(c.format).label;
  const std::string wav = folder.file("tone.wav");
  const std::string encoded = folder.file(std::string("tone") + c.extension);
  for (const std::string& out : {wav, encoded}) {
    const test::ProgramRun run = render({"-", "-o", out, "--channels", "2", "--rate", "22050"}, kSineRecipe);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  const test::DecodedSound original = test::decodeWithSndfile(wav);
  ASSERT_EQ(original.problem, "");
  {
    SCOPED_TRACE("libsndfile");
    test::expectSameTone(test::decodeWithSndfile(encoded), original, c.fileRate, 0.0, kToneHz);
  }
  {
    SCOPED_TRACE("sox / opusdec");
    test::expectSameTone(test::decodeWithCommandLineTool(encoded, folder.path().string()), original, c.fileRate,
                         c.soxExtraSeconds, kToneHz);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, LossyRenderTest, testing::ValuesIn(kLossyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A demo rendered as FLAC holds the WAV render's samples exactly, 8-bit and 16-bit, read by
// libsndfile and decoded by sox.
TEST(FlacRender, HoldsTheWavRendersSamples) {
  if (!canWriteFileFormat(FileFormat::flac)) GTEST_SKIP() << "the installed libsndfile cannot write FLAC";
  test::TempFolder folder;
  for (const char* bits : {"8", "16"}) {
    SCOPED_TRACE(bits);
    const std::vector<std::string> format = {"--demo", "7", "--channels", "2", "--bits", bits, "--rate", "11025"};
    std::vector<std::string> toWav = format;
    toWav.insert(toWav.end(), {"-o", folder.file("demo.wav")});
    std::vector<std::string> toFlac = format;
    toFlac.insert(toFlac.end(), {"-o", folder.file("demo.flac")});
    ASSERT_EQ(render(toWav).exitStatus, 0);
    ASSERT_EQ(render(toFlac).exitStatus, 0);
    const test::DecodedSound wav = test::decodeWithSndfile(folder.file("demo.wav"));
    const test::DecodedSound flac = test::decodeWithSndfile(folder.file("demo.flac"));
    EXPECT_EQ(flac.sndfileFormat, SF_FORMAT_FLAC | (bits == std::string("8") ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16));
    EXPECT_EQ(flac.sampleRate, 11025);
    EXPECT_TRUE(flac.samples == wav.samples);
    // sox widens 8-bit samples to 16 bits, which keeps their values on the full scale.
    const test::DecodedSound bySox = test::decodeWithCommandLineTool(folder.file("demo.flac"), folder.path().string());
    EXPECT_EQ(bySox.problem, "");
    EXPECT_EQ(bySox.sampleRate, 11025);
    EXPECT_TRUE(bySox.samples == wav.samples);
  }
}

// --format names the format whatever the name says, and is how "-o -" gets one; without it
// an extension in capitals still counts, and a name without one is WAV.
struct FormatChoice {
  const char* name;
  std::vector<std::string> args;  // shell words after "render --demo 2"; OUT stands for the output file
  int sndfileFormat;
};
void PrintTo(const FormatChoice& c, std::ostream* os) { *os << c.name; }

class FormatChoiceTest : public testing::TestWithParam<FormatChoice> {};

TEST_P(FormatChoiceTest, WritesTheChosenFormat) {
  const FormatChoice& c = GetParam();
  for (const FileFormatNames& names : kFileFormats) {
    const int major = c.sndfileFormat & SF_FORMAT_TYPEMASK;
    const bool needed = (names.format == FileFormat::flac && major == SF_FORMAT_FLAC) ||
                        (names.format == FileFormat::oggVorbis && major == SF_FORMAT_OGG);
    if (needed && !canWriteFileFormat(names.format)) GTEST_SKIP() << "cannot write " << names.label;
  }
  test::TempFolder folder;
  const std::string out = folder.file("out");
  std::string command = "\"$0\" render --demo 2";
  for (std::string arg : c.args) {
    if (const std::size_t at = arg.find("OUT"); at != std::string::npos) arg.replace(at, 3, "\"$1\"");
    command += " " + arg;
  }
  const test::ProgramRun run = test::runProgram("sh", {"-c", command, test::kWobbletoneProgram, out});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const test::DecodedSound sound = test::decodeWithSndfile(out);
  EXPECT_EQ(sound.problem, "");
  EXPECT_EQ(sound.sndfileFormat, c.sndfileFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, FormatChoiceTest,
    testing::Values(
        FormatChoice{
            "DashOutputWithFormat", {"-o", "-", "--format", "flac", ">", "OUT"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        FormatChoice{
            "FormatBeforeDashOutput", {"--format", "ogg", "-o", "-", ">", "OUT"}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        FormatChoice{"FormatOverTheExtension",
                     {"-o", "OUT.wav", "--format", "ogg", "&&", "mv", "OUT.wav", "OUT"},
                     SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        FormatChoice{"WavOverTheExtension",
                     {"-o", "OUT.flac", "--format", "wav", "&&", "mv", "OUT.flac", "OUT"},
                     SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        FormatChoice{"ExtensionInCapitals",
                     {"-o", "OUT.FLAC", "&&", "mv", "OUT.FLAC", "OUT"},
                     SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        FormatChoice{"DashOutputWithoutFormatIsWav", {"-o", "-", ">", "OUT"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16}),
    [](const auto& info) { return std::string(info.param.name); });

// The value on the line of sox's "stat" report that starts with `label`.
std::string statValue(const std::string& report, const std::string& label) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(label, 0) != 0) continue;
    std::istringstream rest(line.substr(label.size()));
    std::string value;
    rest >> value;
    return value;
  }
  return "(no line " + label + ")";
}

// The pipe of the README: a FLAC stream on standard output that sox reads as it comes.
TEST(FlacRender, StandardOutputIntoSox) {
  if (!canWriteFileFormat(FileFormat::flac)) GTEST_SKIP() << "the installed libsndfile cannot write FLAC";
  const test::ProgramRun run = test::runProgram(
      "bash",
      {"-c", "set -o pipefail; \"$0\" render --demo 1 -o - --format flac | sox -t flac - -n stat", test::kWobbletoneProgram});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // Demo 1 lasts five seconds at the default 44100/s.
  EXPECT_EQ(statValue(run.err, "Samples read:"), "220500") << run.err;
  EXPECT_EQ(statValue(run.err, "Length (seconds):"), "5.000000") << run.err;
}

// A format word it does not know is a usage error of one line.
TEST(FormatOption, AnUnknownWordIsAUsageError) {
  const std::vector<std::vector<const char*>> cases = {
      {"wobbletone", "render", "--demo", "1", "-o", "-", "--format", "aiff"},
      {"wobbletone", "render", "--demo", "1", "-o", "-", "--format"},
  };
  for (const std::vector<const char*>& args : cases) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runCommandLine(static_cast<int>(args.size()), args.data(), in, out, err), 2);
    const std::string message = err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("--format takes wav, flac, ogg, opus or mp3"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace wobble
