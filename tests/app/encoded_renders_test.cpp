// `wobbletone render` to the compressed formats as their own tools see the files: the end of
// the sound decoded by oggdec, opusdec and mpg123; the same bytes from the same recipe; the
// program's name and the title read back by metaflac, vorbiscomment, opusinfo and
// mutagen; and the codec libraries mapped only when a compressed format is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/resample.h"
#include "support/decoded_sound.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

// 2 s of a 1000 Hz sine at 90 % of full scale that stops dead: an encoder that does not
// flush its look-ahead garbles exactly this stop.
const std::string kStopRecipe = "Frequency 1000\nAmplitude 90\nDuration 2\nBuildWaveform\nAdd\n";

test::ProgramRun render(const std::vector<std::string>& args, const std::string& standardInput = {},
                        const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all = {"render"};
  all.insert(all.end(), args.begin(), args.end());
  test::ProgramSetting setting;
  setting.standardInput = standardInput;
  setting.environment = environment;
  return test::runProgram(test::kWobbletoneProgram, all, setting);
}

// Decoded by the format's reference decoder, which trims what the file says to trim (Opus
// pre-skip and end, MP3's LAME header), then read as a plain WAV.
test::DecodedSound decodeWithReferenceTool(const std::string& path, const std::string& extension,
                                           const test::TempFolder& folder) {
  const std::string wav = folder.file("decoded.wav");
  test::ProgramRun run;
  if (extension == ".opus") {
    run = test::runProgram("opusdec", {"--quiet", "--rate", "48000", path, wav});
  } else if (extension == ".ogg") {
    run = test::runProgram("oggdec", {"--quiet", "-o", wav, path});
  } else {
    run = test::runProgram("mpg123", {"--quiet", "-w", wav, path});
  }
  if (run.exitStatus != 0) {
    test::DecodedSound failed;
    failed.problem = "the decoder failed: " + run.err;
    return failed;
  }
  return test::decodeWithSndfile(wav);
}

// The WAV render as the encoder was given it: resampled as the program resamples where the
// file's rate differs.
std::vector<std::vector<double>> encoderInput(const test::DecodedSound& wav, int fileRate) {
  if (fileRate == wav.sampleRate) return wav.samples;
  std::vector<std::int16_t> interleaved;
  const std::size_t frames = wav.samples[0].size();
  for (std::size_t i = 0; i < frames; ++i) {
    for (const std::vector<double>& channel : wav.samples) {
      interleaved.push_back(static_cast<std::int16_t>(std::lround(channel[i] * 32768.0)));
    }
  }
  const auto channels = static_cast<int>(wav.samples.size());
  const ResampledFrames resampled = resampleFrames(interleaved, channels, wav.sampleRate, fileRate);
  std::vector<std::vector<double>> out(wav.samples.size());
  for (std::size_t i = 0; i < resampled.samples.size(); ++i) {
    out[i % wav.samples.size()].push_back(resampled.samples[i] / 32768.0);
  }
  return out;
}

// Energy of (got - want) over frames [begin, end) relative to the energy of `want`, in dB.
double errorDb(const std::vector<double>& got, const std::vector<double>& want, std::size_t begin, std::size_t end) {
  double error = 0.0;
  double signal = 0.0;
  for (std::size_t i = begin; i < end; ++i) {
    error += (got[i] - want[i]) * (got[i] - want[i]);
    signal += want[i] * want[i];
  }
  return 10.0 * std::log10(std::max(error, 1e-30) / signal);
}

struct EndCase {
  const char* name;
  const char* extension;
  const char* rate;  // as --rate takes it
  int channels;
  int fileRate;
  // How much worse than the middle the last 20 ms may be coded. MP3 codes a steady tone
  // 30 dB cleaner than any stop: there the end must instead stay this far below the signal,
  // which LAME's own command-line encoder does by 45 dB and more.
  double endAllowanceDb;
  double mp3EndFloorDb;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

const EndCase kEndCases[] = {
    {"OpusMonoFrom5512", ".opus", "5512.5", 1, 48000, 6.0, 0.0},
    {"OpusStereoFrom5512", ".opus", "5512.5", 2, 48000, 6.0, 0.0},
    {"OpusMonoFrom11025", ".opus", "11025", 1, 48000, 6.0, 0.0},
    {"OpusStereoFrom22050", ".opus", "22050", 2, 48000, 6.0, 0.0},
    {"OpusMonoFrom44100", ".opus", "44100", 1, 48000, 6.0, 0.0},
    {"OpusStereoFrom44100", ".opus", "44100", 2, 48000, 6.0, 0.0},
    {"OpusMonoAt48000", ".opus", "48000", 1, 48000, 6.0, 0.0},
    {"OpusStereoAt48000", ".opus", "48000", 2, 48000, 6.0, 0.0},
    {"VorbisStereoAt5512", ".ogg", "5512.5", 2, 5513, 6.0, 0.0},
    {"VorbisMonoAt22050", ".ogg", "22050", 1, 22050, 6.0, 0.0},
    {"VorbisStereoAt44100", ".ogg", "44100", 2, 44100, 6.0, 0.0},
    {"Mp3MonoFrom5512", ".mp3", "5512.5", 1, 8000, 0.0, -40.0},
    {"Mp3StereoAt11025", ".mp3", "11025", 2, 11025, 0.0, -40.0},
    {"Mp3StereoAt44100", ".mp3", "44100", 2, 44100, 0.0, -40.0},
};

class RenderEndTest : public testing::TestWithParam<EndCase> {
 protected:
  test::TempFolder folder;
};

TEST_P(RenderEndTest, TheLastTwentyMillisecondsDecodeAsWellAsTheMiddle) {
  const EndCase& c = GetParam();
  const std::string wav = folder.file("tone.wav");
  const std::string encoded = folder.file(std::string("tone") + c.extension);
  for (const std::string& out : {wav, encoded}) {
    const test::ProgramRun run =
        render({"-", "-o", out, "--rate", c.rate, "--channels", std::to_string(c.channels)}, kStopRecipe);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }
  const std::vector<std::vector<double>> want = encoderInput(test::decodeWithSndfile(wav), c.fileRate);
  const test::DecodedSound got = decodeWithReferenceTool(encoded, c.extension, folder);
  ASSERT_EQ(got.problem, "");
  ASSERT_EQ(got.channels, c.channels);
  ASSERT_EQ(got.sampleRate, c.fileRate);
  const std::size_t frames = want[0].size();
  // Every reference decoder gives back exactly the sound's length.
  ASSERT_EQ(got.samples[0].size(), frames);

  const std::size_t endBegin = frames - static_cast<std::size_t>(c.fileRate / 50);
  for (int ch = 0; ch < c.channels; ++ch) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    const auto i = static_cast<std::size_t>(ch);
    const double middleDb = errorDb(got.samples[i], want[i], frames / 4, frames * 3 / 4);
    const double endDb = errorDb(got.samples[i], want[i], endBegin, frames);
    if (c.mp3EndFloorDb < 0.0) {
      EXPECT_LT(endDb, c.mp3EndFloorDb) << "middle " << middleDb << " dB";
    } else {
      EXPECT_LE(endDb, middleDb + c.endAllowanceDb) << "middle " << middleDb << " dB, end " << endDb << " dB";
    }
  }
  if (c.channels == 2) {
    // The two channels are the same sound: they must end the same too.
    EXPECT_LT(errorDb(got.samples[1], got.samples[0], endBegin, frames), -60.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderEndTest, testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A tone near the top of what 5512.5/s holds keeps its level through the rate conversion and
// the encoder, as the decoders play it.
TEST(ResampledRender, A2700HzToneAt5512KeepsItsLevel) {
  test::TempFolder folder;
  const std::string recipe = "Frequency 2700\nAmplitude 50\nDuration 2\nBuildWaveform\nAdd\n";
  const std::string wav = folder.file("tone.wav");
  ASSERT_EQ(render({"-", "-o", wav, "--rate", "5512.5"}, recipe).exitStatus, 0);
  const test::DecodedSound original = test::decodeWithSndfile(wav);
  const double wantDb = test::levelDb(original.samples[0], original.sampleRate, 0.5, 1.5);
  for (const std::string extension : {".opus", ".mp3"}) {
    SCOPED_TRACE(extension);
    const std::string encoded = folder.file("tone" + extension);
    ASSERT_EQ(render({"-", "-o", encoded, "--rate", "5512.5"}, recipe).exitStatus, 0);
    const test::DecodedSound got = decodeWithReferenceTool(encoded, extension, folder);
    ASSERT_EQ(got.problem, "");
    EXPECT_NEAR(test::levelDb(got.samples[0], got.sampleRate, 0.5, 1.5), wantDb, 1.0);
  }
}

// --- The same bytes every time ---------------------------------------------------------------

class RepeatableRenderTest : public testing::TestWithParam<const char*> {
 protected:
  test::TempFolder folder;
};

// The same recipe, layout and seed give the same file, byte for byte: no random stream
// serial, no time stamp. A recipe with noise shows the seed is honoured as well.
TEST_P(RepeatableRenderTest, TwoRendersAreByteIdentical) {
  const std::string extension = GetParam();
  const std::string recipe = "Style noise\nDuration 0.5\nBuildWaveform\nAdd\nStyle square\nBuildWaveform\nAppend\n";
  std::vector<std::string> files;
  for (const std::string name : {"a", "b"}) {
    files.push_back(folder.file(name + extension));
    const test::ProgramRun run =
        render({"-", "-o", files.back(), "--channels", "2", "--rate", "22050", "--seed", "7"}, recipe);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }
  const std::string first = test::readFileBytes(files[0]);
  ASSERT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == test::readFileBytes(files[1]));
}

INSTANTIATE_TEST_SUITE_P(Formats, RepeatableRenderTest, testing::Values(".wav", ".flac", ".ogg", ".opus", ".mp3"),
                         [](const auto& info) { return std::string(info.param + 1); });

// --- The files name their maker --------------------------------------------------------------

struct TagCase {
  const char* name;
  const char* extension;
  std::vector<std::string> reader;  // the tool and its arguments; the file comes last
  std::string software;             // the lines the reader must print
  std::string title;
};
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

const TagCase kTagCases[] = {
    {"Flac", ".flac", {"metaflac", "--export-tags-to=-"}, "ENCODER=Wobbletone 2.00", "TITLE="},
    {"Vorbis", ".ogg", {"vorbiscomment", "-l"}, "ENCODER=Wobbletone 2.00", "TITLE="},
    {"Opus", ".opus", {"opusinfo"}, "\tENCODER=Wobbletone 2.00", "\tTITLE="},
    {"Mp3", ".mp3", {"mutagen-inspect"}, "TSSE=Wobbletone 2.00", "TIT2="},
};

class RenderTagsTest : public testing::TestWithParam<TagCase> {
 protected:
  std::string tagsOf(const std::string& path) {
    std::vector<std::string> args(GetParam().reader.begin() + 1, GetParam().reader.end());
    args.push_back(path);
    const test::ProgramRun run = test::runProgram(GetParam().reader[0], args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.out;
  }
  static bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
  }
  test::TempFolder folder;
};

// A demo is titled by its number, a recipe file by its name, a recipe on standard input by
// its name line; every file names the program.
TEST_P(RenderTagsTest, TheSoftwareAndTheTitleAreReadBack) {
  const TagCase& c = GetParam();
  const std::string demo = folder.file(std::string("demo") + c.extension);
  ASSERT_EQ(render({"--demo", "3", "-o", demo}).exitStatus, 0);
  const std::string demoTags = tagsOf(demo);
  EXPECT_TRUE(hasLine(demoTags, c.software)) << demoTags;
  EXPECT_TRUE(hasLine(demoTags, c.title + "Demo 03")) << demoTags;

  const std::string recipe = folder.file("rising alarm.apr");
  test::writeFileBytes(recipe, "Duration 0.3\nBuildWaveform\nAdd\n");
  const std::string fromFile = folder.file(std::string("file") + c.extension);
  ASSERT_EQ(render({recipe, "-o", fromFile}).exitStatus, 0);
  EXPECT_TRUE(hasLine(tagsOf(fromFile), c.title + "rising alarm")) << tagsOf(fromFile);

  const std::string named = folder.file(std::string("named") + c.extension);
  ASSERT_EQ(render({"-", "-o", named}, "< Wobbletone recipe >\n< Name: bell.apr >\nBuildWaveform\nAdd\n").exitStatus,
            0);
  EXPECT_TRUE(hasLine(tagsOf(named), c.title + "bell")) << tagsOf(named);

  // Without a name there is no title, but still the software.
  const std::string plain = folder.file(std::string("plain") + c.extension);
  ASSERT_EQ(render({"-", "-o", plain}, "BuildWaveform\nAdd\n").exitStatus, 0);
  const std::string plainTags = tagsOf(plain);
  EXPECT_TRUE(hasLine(plainTags, c.software)) << plainTags;
  EXPECT_EQ(plainTags.find(c.title), std::string::npos) << plainTags;
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderTagsTest, testing::ValuesIn(kTagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Codec libraries only when needed ----------------------------------------------------------

// The dynamic loader's own account (LD_DEBUG=files) of the shared objects a run opened.
std::string loadedObjects(const std::vector<std::string>& args) {
  const test::ProgramRun run = render(args, kStopRecipe, {"LD_DEBUG=files"});
  EXPECT_EQ(run.exitStatus, 0);
  std::string files;
  for (std::size_t at = run.err.find("file="); at != std::string::npos; at = run.err.find("file=", at + 1)) {
    files += run.err.substr(at, run.err.find_first_of(" \t\n", at) - at) + '\n';
  }
  return files;
}

TEST(CodecLoading, AWavRenderMapsNoCodecAFlacRenderDoes) {
  test::TempFolder folder;
  const std::string wavRun = loadedObjects({"-", "-o", folder.file("a.wav")});
  EXPECT_NE(wavRun.find("file=libc.so"), std::string::npos) << "the loader reported nothing:\n" << wavRun;
  for (const char* library :
       {"wobbletone-codecs", "libsndfile", "libFLAC", "libvorbis", "libopus", "libmp3lame", "libogg"}) {
    EXPECT_EQ(wavRun.find(library), std::string::npos) << library << " mapped for a WAV render:\n" << wavRun;
  }
  const std::string flacRun = loadedObjects({"-", "-o", folder.file("a.flac")});
  EXPECT_NE(flacRun.find("wobbletone-codecs.so"), std::string::npos) << flacRun;
  EXPECT_NE(flacRun.find("libFLAC"), std::string::npos) << flacRun;
}

// Without its codec module beside it the program still renders WAV, and a compressed format
// is one line saying why and exit status 2, with nothing written.
TEST(CodecLoading, AMissingModuleIsOneLineAndStatusTwo) {
  test::TempFolder folder;
  const fs::path alone = fs::path(folder.path()) / "wobbletone";
  fs::copy_file(test::kWobbletoneProgram, alone);
  const std::string target = folder.file("out.flac");
  test::ProgramSetting setting;
  setting.standardInput = kStopRecipe;
  const test::ProgramRun run = test::runProgram(alone.string(), {"render", "-", "-o", target}, setting);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.rfind("wobbletone: cannot write FLAC files: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("wobbletone-codecs.so"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(target));

  const test::ProgramRun wav = test::runProgram(alone.string(), {"render", "-", "-o", folder.file("out.wav")}, setting);
  EXPECT_EQ(wav.exitStatus, 0) << wav.err;
}

}  // namespace
}  // namespace wobble
