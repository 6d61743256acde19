// The command line: `wobbletone render`, --help and --version, called in-process with string
// streams, and runs of the real program with no display: its conventions, what it does to
// the files it writes, and what it hands to the window program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/console_streams.h"
#include "app/display_check.h"
#include "app/window_arguments.h"
#include "core/read_file.h"
#include "core/save_file.h"
#include "recipe/mutate.h"
#include "recipe/surprise.h"
#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  std::optional<int> status;
  std::string out;
  std::string err;
};

CliRun runCli(const std::vector<std::string>& args, const std::string& standardInput = {}) {
  std::vector<const char*> argv = {"wobbletone"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream in(standardInput);
  std::ostringstream out;
  std::ostringstream err;
  CliRun run;
  run.status = runCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

bool isOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

class CommandLineTest : public ::testing::Test {
 protected:
  // A recipe file holding `text`.
  std::string recipe(const std::string& text, const std::string& name = "recipe.apr") {
    const std::string path = folder.file(name);
    test::writeFileBytes(path, text);
    return path;
  }

  test::TempFolder folder;
  const std::string out = folder.file("out.wav");
};

TEST_F(CommandLineTest, HelpAndVersionExitZero) {
  const CliRun help = runCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("render"), std::string::npos);
  // Every way to start it: the window alone, with a recipe file, and the renders.
  EXPECT_NE(help.out.find("\n  wobbletone FILE.apr "), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  const CliRun version = runCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(isOneLine(version.out)) << version.out;
  EXPECT_EQ(version.err, "");
}

TEST_F(CommandLineTest, NoArgumentsLeaveItToTheWindow) { EXPECT_EQ(runCli({}).status, std::nullopt); }

// Each is a usage error: status 2, one line on standard error, no file. "RECIPE" stands for a
// readable recipe that makes sound, "OUT" for the output path.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorTest : public CommandLineTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, ExitsTwoWithOneLine) {
  const std::string text = "BuildWaveform\nAdd\n";
  const std::string recipePath = recipe(text);
  std::vector<std::string> args = GetParam().args;
  std::vector<std::string> outputs = {out};
  for (std::string& arg : args) {
    if (arg == "RECIPE") arg = recipePath;
    // OUT, or OUT with another ending: "OUT.aiff" is out.wav.aiff.
    if (arg.starts_with("OUT")) outputs.push_back(arg = out + arg.substr(3));
  }
  const CliRun run = runCli(args);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(isOneLine(run.err)) << run.err;
  EXPECT_EQ(run.out, "");
  for (const std::string& output : outputs) EXPECT_FALSE(fs::exists(output)) << output;
  EXPECT_EQ(test::readFileBytes(recipePath), text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Arguments, UsageErrorTest, ::testing::Values(
    UsageCase{"NothingToRender", {"render"}},
    UsageCase{"NoOutput", {"render", "RECIPE"}},
    UsageCase{"OutputWithoutName", {"render", "RECIPE", "-o"}},
    UsageCase{"NeitherRecipeNorDemo", {"render", "-o", "OUT"}},
    UsageCase{"RecipeAndDemo", {"render", "RECIPE", "--demo", "1", "-o", "OUT"}},
    UsageCase{"TwoRecipes", {"render", "RECIPE", "RECIPE", "-o", "OUT"}},
    UsageCase{"DemoZero", {"render", "--demo", "0", "-o", "OUT"}},
    UsageCase{"DemoThirteen", {"render", "--demo", "13", "-o", "OUT"}},
    UsageCase{"DemoNotANumber", {"render", "--demo", "one", "-o", "OUT"}},
    UsageCase{"ThreeChannels", {"render", "RECIPE", "-o", "OUT", "--channels", "3"}},
    UsageCase{"TwentyFourBits", {"render", "RECIPE", "-o", "OUT", "--bits", "24"}},
    UsageCase{"RateNotOffered", {"render", "RECIPE", "-o", "OUT", "--rate", "8000"}},
    UsageCase{"RateWithoutValue", {"render", "RECIPE", "-o", "OUT", "--rate"}},
    UsageCase{"NegativeSeed", {"render", "RECIPE", "-o", "OUT", "--seed", "-3"}},
    UsageCase{"SeedOfNineteenDigits", {"render", "RECIPE", "-o", "OUT", "--seed", "1000000000000000000"}},
    // What the user would regret: the recipe overwritten by its own sound, a WAV under a
    // name that says otherwise, one of two values dropped, an option taken for a file name.
    UsageCase{"OutputIsTheRecipe", {"render", "RECIPE", "-o", "RECIPE"}},
    UsageCase{"ExtensionOfNoFormat", {"render", "RECIPE", "-o", "OUT.aiff"}},
    UsageCase{"ExecutableBehindWav", {"render", "RECIPE", "-o", "OUT.WAV.exe"}},
    UsageCase{"DemoTwice", {"render", "--demo", "3", "--demo", "4", "-o", "OUT"}},
    UsageCase{"OutputTwice", {"render", "RECIPE", "-o", "OUT", "-o", "OUT.flac"}},
    UsageCase{"FormatTwice", {"render", "RECIPE", "-o", "OUT", "--format", "wav", "--format=flac"}},
    UsageCase{"OptionAsOutputName", {"render", "RECIPE", "--output", "--channels", "2"}},
    // A negative number is a value of --loudness, an option is not.
    UsageCase{"OptionAsLoudness", {"render", "RECIPE", "-o", "OUT", "--loudness", "--seed", "3"}},
    UsageCase{"LoudnessWithoutValue", {"render", "RECIPE", "-o", "OUT", "--loudness"}},
    UsageCase{"LoudnessTwice", {"render", "RECIPE", "-o", "OUT", "--loudness", "-16", "--loudness=-20"}},
    UsageCase{"SurpriseOfNoKind", {"surprise", "lazer"}},
    UsageCase{"SurpriseOfTwoKinds", {"surprise", "laser", "jump"}},
    UsageCase{"SurpriseSeedWithoutValue", {"surprise", "laser", "--seed"}},
    UsageCase{"SurpriseSeedNotANumber", {"surprise", "--seed", "x"}},
    UsageCase{"SurpriseSeedTwice", {"surprise", "--seed", "1", "--seed=2"}},
    UsageCase{"MutateNothing", {"mutate"}},
    UsageCase{"MutateTwoRecipes", {"mutate", "RECIPE", "RECIPE"}},
    UsageCase{"MutateLinesBackwards", {"mutate", "RECIPE", "--lines", "5-3"}},
    UsageCase{"MutateLineZero", {"mutate", "RECIPE", "--lines", "0-3"}},
    UsageCase{"MutateLinesNotNumbers", {"mutate", "RECIPE", "--lines", "a-b"}},
    UsageCase{"MutateLinesWithoutValue", {"mutate", "RECIPE", "--lines"}},
    UsageCase{"MutateLinesPastTheEnd", {"mutate", "RECIPE", "--lines", "1000000-2000000"}},
    UsageCase{"MutateLineOnePastTheEnd", {"mutate", "RECIPE", "--lines", "3"}},
    UsageCase{"MutateMissingFile", {"mutate", "OUT"}},
    // Sets: what goes with -d only, and what -d does not take.
    UsageCase{"FolderAndOutput", {"render", "RECIPE", "-d", "OUT.d", "-o", "OUT"}},
    UsageCase{"FolderOfADemo", {"render", "--demo", "1", "-d", "OUT.d"}},
    UsageCase{"FolderFromStandardInput", {"render", "-", "-d", "OUT.d"}},
    UsageCase{"FolderWithoutRecipes", {"render", "-d", "OUT.d"}},
    UsageCase{"VariationsWithoutFolder", {"render", "RECIPE", "-o", "OUT", "--variations", "3"}},
    UsageCase{"ForceWithoutFolder", {"render", "RECIPE", "-o", "OUT", "--force"}},
    UsageCase{"RecipesWithoutVariations", {"render", "RECIPE", "-d", "OUT.d", "--recipes"}},
    UsageCase{"NoVariations", {"render", "RECIPE", "-d", "OUT.d", "--variations", "0"}},
    UsageCase{"NoJobs", {"render", "RECIPE", "-d", "OUT.d", "-j", "0"}},
    UsageCase{"ForceWithAValue", {"render", "RECIPE", "-d", "OUT.d", "--force=yes"}},
    UsageCase{"VariationSeedsPastTheLargest", {"render", "RECIPE", "-d", "OUT.d", "--variations", "2",
                                               "--seed", "999999999999999999"}},
    UsageCase{"SurpriseCountWithoutFolder", {"surprise", "laser", "--count", "3"}},
    UsageCase{"SurpriseFormatWithoutFolder", {"surprise", "laser", "--format", "ogg"}},
    UsageCase{"SurpriseCountZero", {"surprise", "laser", "--count", "0", "-d", "OUT.d"}},
    UsageCase{"SurpriseSeedsPastTheLargest", {"surprise", "--seed", "999999999999999999", "--count", "2",
                                              "-d", "OUT.d"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Each numeric option at both ends of what it takes and one step past them. A value taken
// renders a file; one refused is exit status 2, one line naming the range, and no file.
// "RECIPE" stands for a recipe of noise, "OUT" for the output path.
struct RangeCase {
  const char* name;
  std::vector<std::string> args;
  std::string refusal{};  // the whole of standard error; empty when the value is taken
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class OptionRangeTest : public CommandLineTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(OptionRangeTest, TakesItsRangeAndNamesItWhenRefusing) {
  const std::string recipePath = recipe("Style noise\nDuration 0.05\nBuildWaveform\nAdd\n");
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    if (arg == "RECIPE") arg = recipePath;
    if (arg == "OUT") arg = out;
  }
  const CliRun run = runCli(args);
  EXPECT_EQ(run.out, "");
  if (GetParam().refusal.empty()) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const test::SndfileContent wav = test::readWithSndfile(out);
    ASSERT_TRUE(wav.opened);
    EXPECT_GT(wav.frames, 0);
  } else {
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, GetParam().refusal);
    EXPECT_FALSE(fs::exists(out));
  }
}

const std::string kDemoRange = "wobbletone: --demo takes a number from 1 to 12 (see wobbletone --help)\n";
const std::string kChannelsRange = "wobbletone: --channels takes 1 or 2 (see wobbletone --help)\n";
const std::string kBitsRange = "wobbletone: --bits takes 8 or 16 (see wobbletone --help)\n";
const std::string kRateRange =
    "wobbletone: --rate takes 5512.5, 11025, 22050, 44100 or 48000 (see wobbletone --help)\n";
const std::string kSeedRange =
    "wobbletone: --seed takes a whole number from 0 to 999999999999999999 (see wobbletone --help)\n";
const std::string kLoudnessRange = "wobbletone: --loudness takes a number from -40 to -6 (see wobbletone --help)\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bounds, OptionRangeTest, ::testing::Values(
    RangeCase{"DemoFirst", {"render", "--demo", "1", "-o", "OUT"}},
    RangeCase{"DemoLast", {"render", "--demo", "12", "-o", "OUT"}},
    RangeCase{"DemoBelowFirst", {"render", "--demo", "0", "-o", "OUT"}, kDemoRange},
    // Read as "no demo", a 0 here would render the recipe instead.
    RangeCase{"DemoBelowFirstBesideARecipe", {"render", "RECIPE", "--demo", "0", "-o", "OUT"}, kDemoRange},
    RangeCase{"DemoPastLast", {"render", "--demo", "13", "-o", "OUT"}, kDemoRange},
    RangeCase{"ChannelsFewest", {"render", "RECIPE", "--channels", "1", "-o", "OUT"}},
    RangeCase{"ChannelsMost", {"render", "RECIPE", "--channels", "2", "-o", "OUT"}},
    RangeCase{"ChannelsNone", {"render", "RECIPE", "--channels", "0", "-o", "OUT"}, kChannelsRange},
    RangeCase{"ChannelsPastMost", {"render", "RECIPE", "--channels", "3", "-o", "OUT"}, kChannelsRange},
    RangeCase{"BitsFewest", {"render", "RECIPE", "--bits", "8", "-o", "OUT"}},
    RangeCase{"BitsMost", {"render", "RECIPE", "--bits", "16", "-o", "OUT"}},
    RangeCase{"BitsBelowFewest", {"render", "RECIPE", "--bits", "7", "-o", "OUT"}, kBitsRange},
    RangeCase{"BitsPastMost", {"render", "RECIPE", "--bits", "17", "-o", "OUT"}, kBitsRange},
    RangeCase{"RateLowest", {"render", "RECIPE", "--rate", "5512.5", "-o", "OUT"}},
    RangeCase{"RateHighest", {"render", "RECIPE", "--rate", "48000", "-o", "OUT"}},
    RangeCase{"RateBelowLowest", {"render", "RECIPE", "--rate", "5512", "-o", "OUT"}, kRateRange},
    RangeCase{"RatePastHighest", {"render", "RECIPE", "--rate", "48001", "-o", "OUT"}, kRateRange},
    RangeCase{"SeedLowest", {"render", "RECIPE", "--seed", "0", "-o", "OUT"}},
    RangeCase{"SeedPastThirtyTwoBits", {"render", "RECIPE", "--seed", "4294967296", "-o", "OUT"}},
    RangeCase{"SeedHighest", {"render", "RECIPE", "--seed", "999999999999999999", "-o", "OUT"}},
    // The same number with zeros before it: more digits, not a larger number.
    RangeCase{"SeedHighestWithLeadingZeros", {"render", "RECIPE", "--seed", "000999999999999999999", "-o", "OUT"}},
    RangeCase{"SeedBelowLowest", {"render", "RECIPE", "--seed=-1", "-o", "OUT"}, kSeedRange},
    RangeCase{"SeedPastHighest", {"render", "RECIPE", "--seed", "1000000000000000000", "-o", "OUT"}, kSeedRange},
    RangeCase{"SeedPastEveryWholeNumber", {"render", "RECIPE", "--seed", "99999999999999999999999", "-o", "OUT"},
              kSeedRange},
    RangeCase{"LoudnessQuietest", {"render", "RECIPE", "--loudness", "-40", "-o", "OUT"}},
    RangeCase{"LoudnessInTenths", {"render", "RECIPE", "--loudness=-23.5", "-o", "OUT"}},
    RangeCase{"LoudnessBelowQuietest", {"render", "RECIPE", "--loudness", "-40.1", "-o", "OUT"}, kLoudnessRange},
    RangeCase{"LoudnessPastLoudest", {"render", "RECIPE", "--loudness", "-5", "-o", "OUT"}, kLoudnessRange},
    RangeCase{"LoudnessAboveZero", {"render", "RECIPE", "--loudness", "16", "-o", "OUT"}, kLoudnessRange},
    RangeCase{"LoudnessNotANumber", {"render", "RECIPE", "--loudness", "loud", "-o", "OUT"}, kLoudnessRange}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The recipe itself as the output, by its own name, through a link or as standard input
// redirected from it: refused, and the recipe is left as it was.
TEST_F(CommandLineTest, TheRecipeIsNeverItsOwnOutput) {
  const std::string text = "BuildWaveform\nAdd\n";
  const std::string song = recipe(text, "song");
  fs::create_symlink("song", folder.path() / "song-link.wav");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"render", song, "-o", song}, {"render", song, "-o", folder.file("song-link.wav")}}) {
    SCOPED_TRACE(args.back());
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(isOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("is the recipe file itself"), std::string::npos) << run.err;
    EXPECT_EQ(test::readFileBytes(song), text);
  }
  for (const std::string& output : {song, folder.file("song-link.wav")}) {
    SCOPED_TRACE("standard input, -o " + output);
    const test::ProgramRun run =
        test::runProgram("bash", {"-c", "\"$0\" render - -o \"$2\" < \"$1\"", test::kWobbletoneProgram, song, output});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(isOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("is the recipe file itself"), std::string::npos) << run.err;
    EXPECT_EQ(test::readFileBytes(song), text);
  }
}

// An endless standard input or a file beyond 64 MB is refused in one line, not read until
// memory runs out.
TEST_F(CommandLineTest, EndlessOrHugeInputIsRefusedInOneLine) {
  const std::string huge = recipe("Add\n", "huge.apr");
  fs::resize_file(huge, kLargestRecipeBytes + 1);
  const CliRun fromFile = runCli({"render", huge, "-o", out});
  EXPECT_EQ(fromFile.status, 2);
  EXPECT_EQ(fromFile.err, "wobbletone: cannot read " + huge + ": larger than 64 MB, the most a recipe may hold\n");

  test::ProgramSetting setting;
  const test::ProgramRun endless =
      test::runProgram("bash", {"-c", "yes Add | \"$0\" render - -o \"$1\"", test::kWobbletoneProgram, out}, setting);
  EXPECT_EQ(endless.exitStatus, 2);
  EXPECT_EQ(endless.err, "wobbletone: cannot read standard input: larger than 64 MB, the most a recipe may hold\n");
  EXPECT_FALSE(fs::exists(out));
}

// A backup that a save cut short left beside its file is named after the next render into
// that folder, which still succeeds.
TEST_F(CommandLineTest, ALeftBackupIsNamedByTheNextRender) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string backup = folder.file("song.wav" + std::string(kBackupMarker) + std::to_string(gone));
  test::writeFileBytes(backup, "the old song");
  const CliRun run = runCli({"render", recipe("BuildWaveform\nAdd\n"), "-o", out});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(isOneLine(run.err)) << run.err;
  EXPECT_TRUE(run.err.starts_with("wobbletone: warning: An earlier save of " + folder.file("song.wav") +
                                  " was cut short; its old content, copied at "))
      << run.err;
  EXPECT_NE(run.err.find(backup), std::string::npos) << run.err;
  EXPECT_EQ(test::readFileBytes(backup), "the old song");
}

TEST_F(CommandLineTest, UnwritableOutputExitsTwo) {
  const CliRun run = runCli({"render", recipe("BuildWaveform\nAdd\n"), "-o", folder.file("no/such/folder.wav")});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(isOneLine(run.err)) << run.err;
}

TEST_F(CommandLineTest, NoSoundExitsOneAndWritesNoFile) {
  // No generator before the Add: the Composite buffer stays empty.
  const CliRun run = runCli({"render", recipe("Frequency 300\nAdd\n"), "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "wobbletone: Audio buffer empty\n");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(CommandLineTest, WarningsNameFileAndLineAndTheFileIsWritten) {
  const std::string path = recipe("< a comment >\nStyle Sinus\nBuildWaveform\nAdd\nReverb on\n");
  const CliRun run = runCli({"render", path, "-o", out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, path + ":2: warning: Unrecognized recipe style \"sinus\"\n" + path +
                         ":5: warning: Unrecognized recipe process \"reverb\"\n");
  EXPECT_EQ(test::readWithSndfile(out).frames, 44100);
}

// An escape in a keyword and in the file's name reach the terminal spelled out. The file
// is Latin-1 (E9 alone is no UTF-8), so its E9 9B is read as U+00E9, shown as it is, and
// U+009B, a C1 control (C2 9B in UTF-8), spelled out.
TEST_F(CommandLineTest, WarningsSpellOutControlBytesOfRecipeAndFileName) {
  const std::string path = recipe("Fr\x1bq 5\nStyle \xe9\x9b\n", "evil\x1b[2J.apr");
  const test::ProgramRun run = test::runProgram(test::kWobbletoneProgram, {"render", path, "-o", out});
  const std::string shownPath = folder.file("evil\\x1b[2J.apr");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err,
            shownPath + ":1: warning: Unrecognized recipe process \"fr\\x1bq\"\n" + shownPath +
                ":2: warning: Unrecognized recipe style \"\xc3\xa9\\xc2\\x9b\"\nwobbletone: Audio buffer empty\n");
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

TEST_F(CommandLineTest, DashReadsStandardInput) {
  const CliRun run = runCli({"render", "-", "-o", out}, "Duration 0.5\r\nBuildWaveform\r\nAdd\r\nBogus\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "-:4: warning: Unrecognized recipe process \"bogus\"\n");
  const test::SndfileContent wav = test::readWithSndfile(out);
  ASSERT_TRUE(wav.opened);
  EXPECT_EQ(wav.frames, 22050);
}

// The menu's 5512.5 samples per second are 5513 in the file; a 1 s tone is 5513 frames
// (11026 bytes, even).
TEST_F(CommandLineTest, RateOfTheMenuGoesIntoTheFile) {
  const CliRun run = runCli({"render", recipe("BuildWaveform\nAdd\n"), "-o", out, "--rate", "5512.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const test::SndfileContent wav = test::readWithSndfile(out);
  ASSERT_TRUE(wav.opened);
  EXPECT_EQ(wav.sampleRate, 5513);
  EXPECT_EQ(wav.frames, 5513);
}

// 1 s at 22050/s, 8-bit stereo: 22050 frames of two unsigned bytes. A square wave at 20 % has
// the scale 127 x 20 / 100 = 25.4, so its samples are 128 +- 25; Add onto the empty Composite
// buffer copies them.
TEST_F(CommandLineTest, ChannelsBitsAndRate) {
  const CliRun run = runCli({"render", recipe("Style square\nBuildWaveform\nAdd\n"), "--channels", "2", "--bits", "8",
                             "--rate", "22050", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  const test::SndfileContent wav = test::readWithSndfile(out);
  ASSERT_TRUE(wav.opened);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.sampleRate, 22050);
  EXPECT_EQ(wav.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_U8);
  EXPECT_EQ(wav.frames, 22050);
  EXPECT_EQ(fs::file_size(out), 44u + 2u * 22050u);
  ASSERT_FALSE(wav.samples.empty());
  EXPECT_EQ(*std::max_element(wav.samples.begin(), wav.samples.end()), 25);
  EXPECT_EQ(*std::min_element(wav.samples.begin(), wav.samples.end()), -25);
}

TEST_F(CommandLineTest, OutputIsReplaced) {
  test::writeFileBytes(out, std::string(200000, 'x'));
  const CliRun run = runCli({"render", recipe("Duration 0.1\nBuildWaveform\nAdd\n"), "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  // 0.1 s of 16-bit mono: 8820 bytes after the 44-byte header, nothing of the old file.
  EXPECT_EQ(fs::file_size(out), 44u + 8820u);
  EXPECT_TRUE(test::readWithSndfile(out).opened);
}

TEST_F(CommandLineTest, SeedMakesNoiseRepeatable) {
  const std::string noise = recipe("Style noise\nBuildWaveform\nAdd\n");
  const auto renderWithSeed = [&](const std::string& seed, const std::string& name) {
    const std::string path = folder.file(name);
    const CliRun run = runCli({"render", noise, "--seed", seed, "-o", path});
    EXPECT_EQ(run.status, 0) << run.err;
    return test::readFileBytes(path);
  };
  const std::string first = renderWithSeed("12345", "a.wav");
  const std::string again = renderWithSeed("12345", "b.wav");
  const std::string other = renderWithSeed("54321", "c.wav");
  ASSERT_EQ(first.size(), 44u + 88200u);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  // 0, 2^31 - 1 and 2^32 - 2 once made the same noise; 2^32 was refused.
  const std::string zero = renderWithSeed("0", "zero.wav");
  const std::string modulus = renderWithSeed("2147483647", "modulus.wav");
  const std::string wide = renderWithSeed("4294967294", "wide.wav");
  const std::string beyond = renderWithSeed("4294967296", "beyond.wav");
  EXPECT_NE(zero, modulus);
  EXPECT_NE(zero, wide);
  EXPECT_NE(modulus, wide);
  EXPECT_EQ(beyond.size(), first.size());
  EXPECT_NE(beyond, zero);
}

// `render --seed` seeds the noise at the start; a recipe's Seed line wins from its line on,
// with the noise `--seed` gives for the same number.
TEST_F(CommandLineTest, ASeedLineWinsOverTheSeedOption) {
  const std::string tenth = "Style noise\nDuration 0.1\nBuildWaveform\nAdd\n";
  const auto render = [](const std::string& recipe, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"render", "-", "-o", "-"};
    args.insert(args.end(), options.begin(), options.end());
    const CliRun run = runCli(args, recipe);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  // The files are compared as a whole; the bytes would say nothing.
  const std::string seeded = render("Seed 7\n" + tenth, {});
  EXPECT_EQ(seeded.size(), 44u + 8820u);
  EXPECT_TRUE(render("Seed 7\n" + tenth, {}) == seeded);
  EXPECT_TRUE(render("Seed 7\n" + tenth, {"--seed", "8"}) == seeded);
  EXPECT_TRUE(render(tenth, {"--seed", "7"}) == seeded);
  EXPECT_FALSE(render(tenth, {"--seed", "8"}) == seeded);
}

// A surprise carries its noise's seed: piped to render twice without --seed, it gives the
// same file, for every kind. Each render here seeds its noise from the clock, as a new
// process does: without its Seed line a hit differs from run to run.
TEST_F(CommandLineTest, SurprisePipedToRenderTwiceGivesTheSameFileForEveryKind) {
  const auto render = [](const std::string& recipe) {
    const CliRun run = runCli({"render", "-", "-o", "-"}, recipe);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  for (const SurpriseKindRow& row : kSurpriseKinds) {
    for (const char* seed : {"1", "7", "48211"}) {
      const CliRun surprise = runCli({"surprise", std::string(row.word), "--seed", seed});
      ASSERT_EQ(surprise.status, 0) << surprise.err;
      EXPECT_TRUE(render(surprise.out) == render(surprise.out)) << row.word << ", seed " << seed;
    }
  }
  std::string hit = runCli({"surprise", "hit", "--seed", "7"}).out;
  const std::size_t seedLine = hit.find("\nSeed 7\n");
  ASSERT_NE(seedLine, std::string::npos) << hit;
  hit.erase(seedLine, 7);
  EXPECT_FALSE(render(hit) == render(hit)) << hit;
}

// ---------------------------------------------------------------------------------------
// The real program, with DISPLAY and QT_QPA_PLATFORM removed from its environment.

TEST_F(CommandLineTest, SurprisePrintsTheRecipeOfItsKindAndSeed) {
  // Recorded once and kept: a band-limited sine falling from 2203 to 330 Hz
  // in two tenths of a second, low-passed, a light echo, levelled. The text of a seed is the
  // same on every machine, so a seed written down keeps its sound.
  const std::string laser7 =
      "< Surprise: laser, seed 7 >\nSmooth On\nStyle sine\nFrequency 2203\nSweep On\nFreqStop 330\n"
      "Duration 0.2\nAmplitude 70\nAttack 0.002\nDecay 0.11\nSustain 13\nRelease 0.008\nBuildWaveform\nAdd\n"
      "LowPass 6522 0.707\nEcho 0.065 13\nLoudness -20\n";
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"surprise", "laser", "--seed", "7"},
                                             {"surprise", "--seed=7", "LASER"},
                                             {"surprise", "--", "laser", "--seed", "7"}}) {
    const CliRun run = runCli(args);
    if (args[2] == "laser") {
      // After "--" every word is a kind: two kinds.
      EXPECT_EQ(run.status, 2);
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, laser7);
    EXPECT_EQ(run.err, "");
  }
  // No kind is any kind; it names the one it picked.
  const CliRun any = runCli({"surprise", "--seed", "48211"});
  EXPECT_EQ(any.status, 0);
  EXPECT_EQ(any.out, surpriseRecipe(SurpriseKind::Any, 48211));
  EXPECT_EQ(runCli({"surprise", "power-up", "--seed", "3"}).out, surpriseRecipe(SurpriseKind::PowerUp, 3));
}

TEST_F(CommandLineTest, SurpriseWithoutASeedNamesTheSeedItPicked) {
  for (const char* kind : {"chime", "ring", "any"}) {
    const CliRun run = runCli({"surprise", kind});
    ASSERT_EQ(run.status, 0);
    const std::string first = run.out.substr(0, run.out.find('\n'));
    const std::size_t seedAt = first.find(", seed ");
    ASSERT_NE(seedAt, std::string::npos) << first;
    const std::string named = first.substr(12, seedAt - 12);
    const std::string seed = first.substr(seedAt + 7, first.size() - 2 - seedAt - 7);
    EXPECT_EQ(runCli({"surprise", named, "--seed", seed}).out, run.out);
  }
}

TEST_F(CommandLineTest, MutatePrintsTheRecipeWithItsNumbersMoved) {
  // CR LF line ends and a Latin-1 comment, as an old file may have them: lines that do not
  // move come out byte for byte.
  const std::string text = "< caf\xe9 >\r\nFrequency 440\r\nDuration 0.5\r\nBuildWaveform\r\nAdd\r\nLowPass 900\r\n";
  const std::string path = recipe(text);
  const CliRun whole = runCli({"mutate", path, "--seed", "5"});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.out, mutateRecipe(text, 5));
  EXPECT_NE(whole.out, text);
  EXPECT_TRUE(whole.out.starts_with("< caf\xe9 >\r\n"));
  const CliRun lines = runCli({"mutate", "--lines=2-3", "--seed=5", "-"}, text);
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(lines.out, mutateRecipe(text, 5, {2, 3}));
  EXPECT_TRUE(lines.out.ends_with("BuildWaveform\r\nAdd\r\nLowPass 900\r\n")) << lines.out;
  EXPECT_EQ(runCli({"mutate", path, "--lines", "6", "--seed", "1"}).out, mutateRecipe(text, 1, {6, 6}));
  EXPECT_EQ(test::readFileBytes(path), text);
  // A sound file is no recipe.
  const CliRun sound = runCli({"mutate", recipe("RIFF....WAVEfmt ", "sound.apr")});
  EXPECT_EQ(sound.status, 2);
  EXPECT_NE(sound.err.find("not a recipe file"), std::string::npos) << sound.err;
}

TEST_F(CommandLineTest, ProgramPipesASurpriseOfEveryKindIntoRender) {
  for (const SurpriseKindRow& row : kSurpriseKinds) {
    const std::string kind(row.word);
    const test::ProgramRun run =
        test::runProgram("bash", {"-c", "set -o pipefail; \"$0\" surprise \"$2\" --seed 7 | \"$0\" render - -o \"$1\"",
                                  test::kWobbletoneProgram, out, kind});
    EXPECT_EQ(run.exitStatus, 0) << kind << ": " << run.err;
    EXPECT_EQ(run.err, "") << kind;
    const test::SndfileContent sound = test::readWithSndfile(out);
    EXPECT_GT(sound.frames, 0) << kind;
    EXPECT_LE(sound.frames, 3 * 44100) << kind;
    // And mutated on the way.
    const test::ProgramRun mutated = test::runProgram(
        "bash",
        {"-c",
         "set -o pipefail; \"$0\" surprise \"$2\" --seed 7 | \"$0\" mutate - --seed 9 | \"$0\" render - -o \"$1\"",
         test::kWobbletoneProgram, out, kind});
    EXPECT_EQ(mutated.exitStatus, 0) << kind << ": " << mutated.err;
  }
}

TEST_F(CommandLineTest, ProgramAnswersHelpWithoutDisplay) {
  const test::ProgramRun help = test::runProgram(test::kWobbletoneProgram, {"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("render"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(test::runProgram(test::kWobbletoneProgram, {"--version"}).exitStatus, 0);
}

TEST_F(CommandLineTest, ProgramRendersStandardInputWithoutDisplay) {
  const test::ProgramRun run =
      test::runProgram(test::kWobbletoneProgram, {"render", "-", "-o", out}, "BuildChord A C# E\nAdd\nMirror\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // A 1 s chord, doubled by Mirror.
  EXPECT_EQ(test::readWithSndfile(out).frames, 88200);
}

TEST_F(CommandLineTest, ProgramReportsUsageAndEmptySound) {
  const test::ProgramRun usage = test::runProgram(test::kWobbletoneProgram, {"render", "-o", out});
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_TRUE(isOneLine(usage.err)) << usage.err;

  const test::ProgramRun empty = test::runProgram(test::kWobbletoneProgram, {"render", "-", "-o", out}, "Reset\n");
  EXPECT_EQ(empty.exitStatus, 1);
  EXPECT_EQ(empty.err, "wobbletone: Audio buffer empty\n");
  EXPECT_FALSE(fs::exists(out));
}

// ---------------------------------------------------------------------------------------
// What `render -o` does to what the user points at, through the real program. Each case
// makes its target in the test's own folder; `OUT` in the arguments stands for it.

struct TargetCase {
  const char* name;
  std::function<std::string(const fs::path& folder)> prepare;  // returns the -o argument
  std::function<void(const fs::path& folder, const test::ProgramRun& run)> check;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

// The bytes of demo 2 as render writes them to a plain new file.
std::string demoTwoBytes() {
  static const std::string bytes = [] {
    const test::TempFolder scratch;
    const std::string path = scratch.file("demo2.wav");
    EXPECT_EQ(test::runProgram(test::kWobbletoneProgram, {"render", "--demo", "2", "-o", path}).exitStatus, 0);
    return test::readFileBytes(path);
  }();
  return bytes;
}

struct stat statusOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const TargetCase kTargetCases[] = {
    // As `-o /dev/stdout` with standard output on a pipe: a link to a FIFO.
    {"LinkToAFifoIsWrittenThrough",
     [](const fs::path& f) {
       EXPECT_EQ(::mkfifo((f / "fifo").c_str(), 0600), 0);
       fs::create_symlink("fifo", f / "stdout");
       return (f / "stdout").string();
     },
     [](const fs::path& f, const test::ProgramRun&) {
       EXPECT_TRUE(fs::is_symlink(f / "stdout"));
       EXPECT_TRUE(fs::is_fifo(f / "fifo"));
       EXPECT_TRUE(test::readFileBytes((f / "received.wav").string()) == demoTwoBytes());
     }},
    {"LinkStaysALink",
     [](const fs::path& f) {
       test::writeFileBytes((f / "target.wav").string(), "old");
       fs::create_symlink("target.wav", f / "link.wav");
       return (f / "link.wav").string();
     },
     [](const fs::path& f, const test::ProgramRun&) {
       EXPECT_TRUE(fs::is_symlink(f / "link.wav"));
       EXPECT_TRUE(test::readFileBytes((f / "target.wav").string()) == demoTwoBytes());
     }},
    {"HardLinkedPrivateFileKeepsModeAndInode",
     [](const fs::path& f) {
       test::writeFileBytes((f / "plain.wav").string(), "old");
       ::chmod((f / "plain.wav").c_str(), 0600);
       fs::create_hard_link(f / "plain.wav", f / "second.wav");
       return (f / "plain.wav").string();
     },
     [](const fs::path& f, const test::ProgramRun&) {
       EXPECT_EQ(statusOf(f / "plain.wav").st_mode & 07777, 0600u);
       EXPECT_EQ(statusOf(f / "plain.wav").st_nlink, 2u);
       EXPECT_TRUE(test::readFileBytes((f / "second.wav").string()) == demoTwoBytes());
     }},
    {"FileOfAnotherOwnerKeepsItsOwner",
     [](const fs::path& f) {
       test::writeFileBytes((f / "theirs.wav").string(), "old");
       if (::geteuid() == 0) {
         EXPECT_EQ(::chown((f / "theirs.wav").c_str(), 65534, 65534), 0);
       }
       return (f / "theirs.wav").string();
     },
     [](const fs::path& f, const test::ProgramRun&) {
       if (::geteuid() == 0) {
         EXPECT_EQ(statusOf(f / "theirs.wav").st_uid, 65534u);
       }
       EXPECT_TRUE(test::readFileBytes((f / "theirs.wav").string()) == demoTwoBytes());
     }},
    {"FolderIsRefusedWithOneLine",
     [](const fs::path& f) {
       fs::create_directory(f / "taken.wav");
       return (f / "taken.wav").string();
     },
     [](const fs::path& f, const test::ProgramRun& run) {
       EXPECT_EQ(run.exitStatus, 2);
       EXPECT_EQ(run.err, "wobbletone: cannot write " + (f / "taken.wav").string() + ": Is a directory\n");
       EXPECT_TRUE(fs::is_empty(f / "taken.wav"));
     }},
};

class RenderTargetTest : public CommandLineTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RenderTargetTest, KeepsWhatTheUserPointedAt) {
  const fs::path target = GetParam().prepare(folder.path());
  // A FIFO needs its reader before the writer can open it.
  std::thread reader;
  if (fs::exists(folder.path() / "fifo")) {
    reader = std::thread(
        [&] { test::writeFileBytes(folder.file("received.wav"), test::readFileBytes(folder.file("fifo"))); });
  }
  const test::ProgramRun run = test::runProgram(test::kWobbletoneProgram, {"render", "--demo", "2", "-o", target});
  if (reader.joinable()) reader.join();
  if (GetParam().name != std::string("FolderIsRefusedWithOneLine")) {
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  GetParam().check(folder.path(), run);
  for (const std::string& name : namesIn(folder.path())) {
    EXPECT_EQ(name.rfind(".wobbletone-", 0), std::string::npos) << "left behind: " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, RenderTargetTest, ::testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A writable file in a folder where the user may not create files: saved in place, its
// backup in the user's state folder while it is written. Root ignores folder permissions, so
// the program runs as an unprivileged user then.
TEST_F(CommandLineTest, WritableFileInReadOnlyFolderIsSavedInPlace) {
  // The unprivileged user must reach the folder, which mkdtemp made for its owner only.
  fs::permissions(folder.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const fs::path ro = folder.path() / "ro";
  const fs::path state = folder.path() / "state";
  fs::create_directory(ro);
  fs::create_directory(state);
  const std::string song = (ro / "song.wav").string();
  test::writeFileBytes(song, "old");
  std::vector<std::string> command = {"render", "--demo", "2", "-o", song};
  std::string program = test::kWobbletoneProgram;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(song.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
    command.insert(command.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "setpriv";
  }
  const ino_t inode = statusOf(song).st_ino;
  ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
  test::ProgramSetting setting;
  setting.environment = {"XDG_STATE_HOME=" + state.string()};
  const test::ProgramRun run = test::runProgram(program, command, setting);
  ::chmod(ro.c_str(), 0755);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(test::readFileBytes(song) == demoTwoBytes());
  EXPECT_EQ(statusOf(song).st_ino, inode);
  EXPECT_EQ(namesIn(ro), std::vector<std::string>{"song.wav"});
  EXPECT_EQ(namesIn(state / "wobbletone" / "backups"), std::vector<std::string>{});
}

// "-o -": the WAV goes to standard output, here a pipe into another program, and nothing
// else does; no file named "-" appears.
TEST_F(CommandLineTest, DashOutputWritesTheWavToStandardOutput) {
  const std::string piped = folder.file("piped.wav");
  const test::ProgramRun run = test::runProgram("sh", {"-c", "cd \"$2\" && \"$0\" render --demo 2 -o - | cat > \"$1\"",
                                                       test::kWobbletoneProgram, piped, folder.path().string()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(test::readFileBytes(piped) == demoTwoBytes());
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"piped.wav"});

  const CliRun inProcess = runCli({"render", "--demo", "2", "-o", "-"});
  EXPECT_EQ(inProcess.status, 0);
  EXPECT_TRUE(inProcess.out == demoTwoBytes());
}

// Warnings quote recipe text with control bytes and invalid UTF-8 escaped: a recipe file
// cannot drive the terminal that shows them.
TEST_F(CommandLineTest, WarningsCarryNoControlBytes) {
  std::string hostile =
      "\x1b]0;owned\x07\x1b[2J\x9b"
      "31m\xe9\n";
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '\n' && byte != '\r') hostile += "Frequ\x1b" + std::string(1, static_cast<char>(byte)) + " x\n";
  }
  const test::ProgramRun run = test::runProgram(test::kWobbletoneProgram, {"render", "-", "-o", out}, hostile);
  EXPECT_EQ(run.exitStatus, 1);
  ASSERT_FALSE(run.err.empty());
  const auto control = std::find_if(run.err.begin(), run.err.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte != '\n' && (byte < 0x20 || byte == 0x7f);
  });
  EXPECT_TRUE(control == run.err.end()) << "raw byte " << int(static_cast<unsigned char>(*control)) << " at "
                                        << (control - run.err.begin());
  EXPECT_NE(run.err.find("\\x1b"), std::string::npos);
}

// One long line, with no space and then as a keyword followed by its argument: rendered to
// the end (the time it takes is measured by BM_RecipeLongLine).
TEST_F(CommandLineTest, LongLinesAreRead) {
  const std::string noSpace(2'000'000, 'X');
  const test::ProgramRun run = test::runProgram(test::kWobbletoneProgram, {"render", "-", "-o", out}, noSpace + "\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err.size(), std::string("-:1: warning: Unrecognized recipe process \"\"\n").size() + noSpace.size() +
                                std::string("wobbletone: Audio buffer empty\n").size());
}

// ---------------------------------------------------------------------------------------
// The conventions of the command line, through the real program in a folder holding
// tone.apr (a sound), silent.apr (none), a recipe named "-x", the start of a WAV file
// named sound.wav, and a folder named "folder".
// Standard error must be exactly `err`, followed by the usage when `usage` is set.

constexpr const char* kHelpText = "<the text of --help>";

struct ConventionCase {
  const char* name = "";
  std::vector<std::string> args{};
  int status = 0;
  std::string out{};  // exact; kHelpText for the help
  std::string err{};
  bool usage = false;        // the help text follows the line on standard error
  bool writes = false;       // out.wav is written (else it must not appear)
  bool stdinFolder = false;  // standard input is a folder: every read fails
  bool closedPipe = false;   // standard output is a pipe whose reader has gone
};
void PrintTo(const ConventionCase& c, std::ostream* os) { *os << c.name; }

const std::string kNoDisplayLine = std::string(kNoDisplayMessage) + "\n";
const std::string kVersionLine = std::string("wobbletone ") + WOBBLE_PROJECT_VERSION + "\n";
const std::string kBrokenPipe = "wobbletone: cannot write standard output: Broken pipe\n";

// clang-format off
const ConventionCase kConventionCases[] = {
    // Help and version, to standard output.
    {.name = "Help", .args = {"--help"}, .out = kHelpText},
    {.name = "ShortHelp", .args = {"-h"}, .out = kHelpText},
    {.name = "Version", .args = {"--version"}, .out = kVersionLine},
    {.name = "RenderHelp", .args = {"render", "--help"}, .out = kHelpText},
    {.name = "HelpAfterTheOptions", .args = {"render", "tone.apr", "-o", "out.wav", "-h"}, .out = kHelpText},
    {.name = "HelpBeforeAMistake", .args = {"render", "--help", "--chanels", "2"}, .out = kHelpText},
    {.name = "HelpTakesNoValue", .args = {"render", "--help=yes"}, .status = 2,
     .err = "wobbletone: --help takes no value (see wobbletone --help)\n"},
    // "--" ends the options.
    {.name = "DashRecipeAfterDoubleDash", .args = {"render", "-o", "out.wav", "--", "-x"}, .writes = true},
    {.name = "DashRecipeBeforeDoubleDash", .args = {"render", "-o", "out.wav", "-x"}, .status = 2,
     .err = "wobbletone: unknown option \"-x\"\n", .usage = true},
    {.name = "HelpAfterDoubleDashIsARecipe", .args = {"render", "-o", "out.wav", "--", "--help"}, .status = 2,
     .err = "wobbletone: cannot read --help: No such file or directory\n"},
    // --name=value.
    {.name = "OutputAndSeedWithEquals", .args = {"render", "tone.apr", "--output=out.wav", "--seed=7"},
     .writes = true},
    {.name = "DemoWithEquals", .args = {"render", "--demo=2", "-o", "out.wav"}, .writes = true},
    {.name = "EmptyValueAfterEquals", .args = {"render", "tone.apr", "--output="}, .status = 2,
     .err = "wobbletone: -o needs a file name (see wobbletone --help)\n"},
    {.name = "WrongValueAfterEquals", .args = {"render", "tone.apr", "-o", "out.wav", "--channels=3"}, .status = 2,
     .err = "wobbletone: --channels takes 1 or 2 (see wobbletone --help)\n"},
    {.name = "ValueMissingAtTheEnd", .args = {"render", "tone.apr", "-o", "out.wav", "--rate"}, .status = 2,
     .err = "wobbletone: --rate takes 5512.5, 11025, 22050, 44100 or 48000 (see wobbletone --help)\n"},
    // Unknown commands and options: one line naming the word, then the usage.
    {.name = "MistypedCommand", .args = {"rendr", "--demo", "2", "-o", "out.wav"}, .status = 2,
     .err = "wobbletone: unknown command \"rendr\" (did you mean render?)\n", .usage = true},
    {.name = "HelpWithoutDashes", .args = {"help"}, .status = 2,
     .err = "wobbletone: unknown command \"help\" (did you mean --help?)\n", .usage = true},
    {.name = "ShortVersionOption", .args = {"-v"}, .status = 2,
     .err = "wobbletone: unknown option \"-v\"\n", .usage = true},
    {.name = "MistypedOption", .args = {"render", "tone.apr", "-o", "out.wav", "--chanels", "2"}, .status = 2,
     .err = "wobbletone: unknown option \"--chanels\" (did you mean --channels?)\n", .usage = true},
    {.name = "MistypedOptionWithEquals", .args = {"render", "tone.apr", "--chanels=2", "-o", "out.wav"}, .status = 2,
     .err = "wobbletone: unknown option \"--chanels=2\" (did you mean --channels?)\n", .usage = true},
    {.name = "UnknownOptionNoGuess", .args = {"render", "tone.apr", "-o", "out.wav", "--loud"}, .status = 2,
     .err = "wobbletone: unknown option \"--loud\"\n", .usage = true},
    {.name = "NeitherCommandNorFile", .args = {"song.wav"}, .status = 2,
     .err = "wobbletone: unknown command \"song.wav\"\n", .usage = true},
    {.name = "FolderForTheWindow", .args = {"folder"}, .status = 2,
     .err = "wobbletone: \"folder\" is a folder, not a recipe file (see wobbletone --help)\n"},
    {.name = "TwoFilesForTheWindow", .args = {"tone.apr", "new.apr"}, .status = 2,
     .err = "wobbletone: the window opens one recipe file at a time (see wobbletone --help)\n"},
    {.name = "RenderAfterAnOption", .args = {"-reverse", "render"}, .status = 2,
     .err = "wobbletone: render must be the first argument (see wobbletone --help)\n"},
    {.name = "WindowOptionWithoutValue", .args = {"-platform"}, .status = 2,
     .err = "wobbletone: -platform needs a value (see wobbletone --help)\n"},
    // What opens the window, here without a display.
    {.name = "NoArguments", .args = {}, .status = 1, .err = kNoDisplayLine},
    {.name = "RecipeFile", .args = {"tone.apr"}, .status = 1, .err = kNoDisplayLine},
    {.name = "NewRecipeFile", .args = {"new.apr"}, .status = 1, .err = kNoDisplayLine},
    {.name = "DashFileAfterDoubleDash", .args = {"--", "-x"}, .status = 1, .err = kNoDisplayLine},
    {.name = "WindowSystemOption", .args = {"-session", "wobble-1"}, .status = 1, .err = kNoDisplayLine},
    // Recipes that cannot be read.
    {.name = "MissingRecipe", .args = {"render", "absent.apr", "-o", "out.wav"}, .status = 2,
     .err = "wobbletone: cannot read absent.apr: No such file or directory\n"},
    {.name = "FolderAsRecipe", .args = {"render", "folder", "-o", "out.wav"}, .status = 2,
     .err = "wobbletone: cannot read folder: Is a directory\n"},
    {.name = "StandardInputFails", .args = {"render", "-", "-o", "out.wav"}, .status = 2,
     .err = "wobbletone: cannot read standard input: Is a directory\n", .stdinFolder = true},
    // A sound file given as the recipe is refused, not read as text.
    {.name = "SoundFileAsRecipe", .args = {"render", "sound.wav", "-o", "out.wav"}, .status = 2,
     .err = "wobbletone: not a recipe file: sound.wav\n"},
    {.name = "NoSound", .args = {"render", "silent.apr", "-o", "out.wav"}, .status = 1,
     .err = "wobbletone: Audio buffer empty\n"},
    // Standard output that cannot be written.
    {.name = "HelpIntoClosedPipe", .args = {"--help"}, .status = 2, .err = kBrokenPipe, .closedPipe = true},
    {.name = "VersionIntoClosedPipe", .args = {"--version"}, .status = 2, .err = kBrokenPipe, .closedPipe = true},
    {.name = "RenderHelpIntoClosedPipe", .args = {"render", "-h"}, .status = 2, .err = kBrokenPipe,
     .closedPipe = true},
    {.name = "WavIntoClosedPipe", .args = {"render", "--demo", "2", "-o", "-"}, .status = 2, .err = kBrokenPipe,
     .closedPipe = true},
};
// clang-format on

class ConventionTest : public CommandLineTest, public ::testing::WithParamInterface<ConventionCase> {};

TEST_P(ConventionTest, StatusAndMessages) {
  const ConventionCase& c = GetParam();
  const std::string tone = "Duration 0.1\nBuildWaveform\nAdd\n";
  recipe(tone, "tone.apr");
  recipe(tone, "-x");
  recipe("Frequency 300\nAdd\n", "silent.apr");
  {
    // The start of a WAV file: RIFF, a size, WAVE, and a fmt chunk that begins with NULs.
    std::ofstream wav(folder.file("sound.wav"), std::ios::binary);
    wav.write("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20);
  }
  fs::create_directory(folder.path() / "folder");

  test::ProgramSetting setting;
  setting.workingFolder = folder.path().string();
  if (c.stdinFolder) setting.standardInputPath = folder.file("folder");
  int pipeEnds[2] = {-1, -1};
  if (c.closedPipe) {
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ::close(pipeEnds[0]);
    setting.standardOutput = pipeEnds[1];
  }
  const test::ProgramRun run = test::runProgram(test::kWobbletoneProgram, c.args, setting);
  if (c.closedPipe) ::close(pipeEnds[1]);

  const std::string help = test::runProgram(test::kWobbletoneProgram, {"--help"}).out;
  ASSERT_TRUE(help.starts_with("Usage:"));
  EXPECT_EQ(run.exitStatus, c.status);
  EXPECT_EQ(run.out, c.out == kHelpText ? help : c.out);
  EXPECT_EQ(run.err, c.usage ? c.err + help : c.err);
  if (c.writes) {
    const test::SndfileContent wav = test::readWithSndfile(out);
    ASSERT_TRUE(wav.opened);
    EXPECT_GT(wav.frames, 0);
  } else {
    EXPECT_FALSE(fs::exists(out));
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, ConventionTest, ::testing::ValuesIn(kConventionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every long option also as --name=value, with the same file as a result.
TEST_F(CommandLineTest, OptionsTakeTheirValueEitherWay) {
  const std::string tone = recipe("Style square\nBuildWaveform\nAdd\n");
  const std::vector<std::vector<std::string>> spellings = {
      {"render", tone, "--channels", "2", "--bits", "8", "--rate", "22050", "--seed", "3", "--output", out},
      {"render", tone, "--channels=2", "--bits=8", "--rate=22050", "--seed=3", "--output=" + out},
  };
  for (const std::vector<std::string>& args : spellings) {
    SCOPED_TRACE(args[2]);
    std::filesystem::remove(out);
    const CliRun run = runCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const test::SndfileContent wav = test::readWithSndfile(out);
    ASSERT_TRUE(wav.opened);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, 22050);
    EXPECT_EQ(wav.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_U8);
  }
}

// Streams given in-process fail as the real ones do: exit status 2 and one line.
TEST_F(CommandLineTest, FailingStreamsAreExitTwo) {
  std::istream brokenIn(nullptr);  // every read fails
  std::ostringstream wav;
  std::ostringstream readErr;
  const char* const render[] = {"wobbletone", "render", "-", "-o", "-"};
  EXPECT_EQ(runCommandLine(5, render, brokenIn, wav, readErr), 2);
  EXPECT_EQ(readErr.str(), "wobbletone: cannot read standard input: Input/output error\n");
  EXPECT_EQ(wav.str(), "");

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {"render", "--demo", "2", "-o", "-"}}) {
    SCOPED_TRACE(args[0]);
    std::istringstream in;
    std::ostream broken(nullptr);  // every write fails
    std::ostringstream err;
    std::vector<const char*> argv = {"wobbletone"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    EXPECT_EQ(runCommandLine(static_cast<int>(argv.size()), argv.data(), in, broken, err), 2);
    EXPECT_TRUE(err.str().starts_with("wobbletone: cannot write standard output: ")) << err.str();
    EXPECT_TRUE(isOneLine(err.str())) << err.str();
  }
}

// ---------------------------------------------------------------------------------------
// Where the window may open.

struct DisplayCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> args;  // after the program name
  bool opens;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplayCheckTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheckTest, WindowHasSomewhereToOpen) {
  const DisplayCase& c = GetParam();
  std::vector<const char*> argv = {"wobbletone-window"};
  for (const std::string& arg : c.args) argv.push_back(arg.c_str());
  const auto lookup = [&](const char* name) -> const char* {
    for (const auto& [variable, value] : c.environment) {
      if (variable == name) return value.c_str();
    }
    return nullptr;
  };
  EXPECT_EQ(windowHasSomewhereToOpen(static_cast<int>(argv.size()), argv.data(), lookup), c.opens);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Settings, DisplayCheckTest, ::testing::Values(
    DisplayCase{"Nothing", {{"HOME", "/root"}}, {}, false},
    DisplayCase{"X11", {{"DISPLAY", ":0"}}, {}, true},
    DisplayCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
    DisplayCase{"PlatformChosen", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
    DisplayCase{"EmptyIsUnset", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, {}, false},
    DisplayCase{"PlatformArgument", {}, {"-platform", "offscreen"}, true},
    DisplayCase{"DisplayArgument", {}, {"-display", ":1"}, true},
    DisplayCase{"PlatformWithoutValue", {}, {"-platform"}, false},
    DisplayCase{"FileAfterDoubleDash", {}, {"--", "-platform", "offscreen"}, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The recipe file the window program opens, from the arguments the toolkit leaves it: the
// toolkit takes out its own options but keeps a "--", which only ended the options.
struct WindowFileCase {
  const char* name;
  std::vector<std::string> args;  // after the program name, as the toolkit leaves them
  std::optional<std::string> recipeFile;
};
void PrintTo(const WindowFileCase& c, std::ostream* os) { *os << c.name; }

class WindowRecipeFileTest : public ::testing::TestWithParam<WindowFileCase> {};

TEST_P(WindowRecipeFileTest, IsTheOneWordLeft) {
  std::vector<const char*> argv = {"wobbletone-window"};
  for (const std::string& arg : GetParam().args) argv.push_back(arg.c_str());
  EXPECT_EQ(windowRecipeFile(static_cast<int>(argv.size()), argv.data()), GetParam().recipeFile);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Arguments, WindowRecipeFileTest, ::testing::Values(
    WindowFileCase{"None", {}, std::nullopt},
    WindowFileCase{"One", {"tone.apr"}, "tone.apr"},
    WindowFileCase{"AfterDoubleDash", {"--", "-x"}, "-x"},
    WindowFileCase{"BeforeDoubleDash", {"tone.apr", "--"}, "tone.apr"},
    WindowFileCase{"DoubleDashAlone", {"--"}, std::nullopt},
    WindowFileCase{"NamedDoubleDash", {"--", "--"}, "--"},
    WindowFileCase{"Two", {"a.apr", "b.apr"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What goes to the window reaches the window program with its arguments unchanged: started
// offscreen with silent sound, the process becomes the window program beside `wobbletone`,
// and is then ended by its id.
TEST_F(CommandLineTest, WindowArgumentsReachTheWindowProgram) {
  recipe("BuildWaveform\nAdd\n", "tone.apr");
  const std::string window =
      fs::canonical(fs::path(test::kWobbletoneProgram).parent_path() / "wobbletone-window").string();
  struct Start {
    std::vector<std::string> environment;
    std::vector<std::string> args;
  };
  const std::vector<Start> starts = {
      {{"QT_QPA_PLATFORM=offscreen"}, {}},
      {{}, {"-platform", "offscreen"}},
      {{"QT_QPA_PLATFORM=offscreen"}, {"tone.apr"}},
      {{"QT_QPA_PLATFORM=offscreen"}, {"-session", "wobble-1", "--", "new.apr"}},
  };
  for (const Start& start : starts) {
    std::string shown;
    for (const std::string& arg : start.args) shown += ' ' + arg;
    SCOPED_TRACE("wobbletone" + shown);
    std::vector<std::string> command = {"env",
                                        "-u",
                                        "DISPLAY",
                                        "-u",
                                        "WAYLAND_DISPLAY",
                                        "-u",
                                        "QT_QPA_PLATFORM",
                                        "-C",
                                        folder.path().string(),
                                        "SDL_AUDIODRIVER=dummy",
                                        "XDG_RUNTIME_DIR=" + folder.path().string()};
    command.insert(command.end(), start.environment.begin(), start.environment.end());
    command.push_back(test::kWobbletoneProgram);
    command.insert(command.end(), start.args.begin(), start.args.end());
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = folder.file("window.log");
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "env", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The process id stays the same through both exec calls; wait for the last one. The
    // kernel names the new program a moment before it has laid out the arguments, so the
    // command line is read until it is there too.
    const std::string procFolder = "/proc/" + std::to_string(pid);
    std::string running;
    std::string commandLine;
    for (int tries = 0; tries < 200; ++tries) {
      std::error_code error;
      running = fs::read_symlink(procFolder + "/exe", error).string();
      commandLine = running == window ? test::readFileBytes(procFolder + "/cmdline") : std::string();
      if (!commandLine.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(running, window) << test::readFileBytes(log);
    std::string expected = window + '\0';
    for (const std::string& arg : start.args) expected += arg + '\0';
    EXPECT_EQ(commandLine, expected) << test::readFileBytes(log);
  }
}

// A window program that cannot reach its platform ends with status 1 and a line saying
// why, instead of aborting; started directly without a display it says so as `wobbletone`
// does.
TEST_F(CommandLineTest, WindowProgramDoesNotAbort) {
  const std::string window = (fs::path(test::kWobbletoneProgram).parent_path() / "wobbletone-window").string();
  const test::ProgramRun direct = test::runProgram(window, {});
  EXPECT_EQ(direct.exitStatus, 1);
  EXPECT_EQ(direct.err, kNoDisplayLine);

  for (const std::string& program : {std::string(test::kWobbletoneProgram), window}) {
    SCOPED_TRACE(program);
    const test::ProgramRun missing = test::runProgram(program, {"-platform", "no-such-platform"});
    EXPECT_EQ(missing.exitStatus, 1);
    const std::size_t lastLine = missing.err.rfind('\n', missing.err.size() - 2);
    const std::string last = missing.err.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    EXPECT_TRUE(last.starts_with("wobbletone: cannot open the window: ")) << missing.err;
    EXPECT_TRUE(isOneLine(last)) << last;
  }
}

}  // namespace
}  // namespace wobble
