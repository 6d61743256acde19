// Sets on the command line, run as the real program: many recipes into a folder, variations,
// surprises by the count, levelling, the manifest, outputs left when up to date, failures
// among good recipes, and Ctrl+C.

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
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "sets/set_manifest.h"
#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "support/test_paths.h"
#include "synth/loudness_meter.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

// The names in a folder with one of the extensions, sorted.
std::vector<std::string> filesIn(const fs::path& folder, const std::string& extension) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> allFilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Loudness of a file as libsndfile decodes it (Ogg Vorbis too), by the program's meter.
double decodedLoudness(const std::string& path) {
  const test::SndfileContent sound = test::readWithSndfile(path);
  EXPECT_TRUE(sound.opened) << path;
  std::vector<double> samples;
  for (const int level : sound.samples) samples.push_back(level / 32768.0);
  return maxMomentaryLoudness(samples, sound.channels, sound.sampleRate);
}

std::vector<ManifestRow> manifestOf(const fs::path& folder) {
  return readManifest(test::readFileBytes((folder / "manifest.tsv").string()));
}

test::ProgramRun wobbletone(const std::vector<std::string>& args, const test::TempFolder& at) {
  test::ProgramSetting setting;
  setting.workingFolder = at.path().string();
  return test::runProgram(test::kWobbletoneProgram, args, setting);
}

// The modification time in nanoseconds.
long long modified(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
}

void setModified(const fs::path& path, fs::file_time_type when) { fs::last_write_time(path, when); }

// The pair of commands a game's build runs: eight footsteps levelled to -18 LUFS, then the
// same recipes made into Ogg files in another folder, twice. The seed is fixed: for a few
// footsteps in a thousand the peak ceiling of Loudness keeps the level lower, with a warning.
TEST(SetCommandTest, FootstepsLevelledThenRenderedToOggAndSkippedTheSecondTime) {
  const test::TempFolder at;
  const test::ProgramRun surprise =
      wobbletone({"surprise", "footstep", "--count", "8", "-d", "steps", "--loudness", "-18", "--seed", "1"}, at);
  ASSERT_EQ(surprise.exitStatus, 0) << surprise.err;
  EXPECT_EQ(surprise.err, "");
  const std::vector<std::string> recipes = filesIn(at.path() / "steps", ".apr");
  ASSERT_EQ(recipes.size(), 8u);
  EXPECT_EQ(recipes.front(), "footstep-01.apr");
  EXPECT_EQ(recipes.back(), "footstep-08.apr");
  EXPECT_EQ(filesIn(at.path() / "steps", ".wav").size(), 8u);

  std::vector<std::string> render = {"render"};
  for (const std::string& name : recipes) render.push_back("steps/" + name);
  for (const char* more : {"-d", "ogg", "--format", "ogg"}) render.emplace_back(more);
  const test::ProgramRun first = wobbletone(render, at);
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const fs::path ogg = at.path() / "ogg";
  const std::vector<std::string> sounds = filesIn(ogg, ".ogg");
  ASSERT_EQ(sounds.size(), 8u);
  for (const std::string& name : sounds) {
    EXPECT_NEAR(decodedLoudness((ogg / name).string()), -18.0, 0.5) << name;
  }
  const std::vector<ManifestRow> rows = manifestOf(ogg);
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, sounds[i]);
    EXPECT_EQ(rows[i].recipe, "steps/" + recipes[i]);
    EXPECT_EQ(rows[i].format, "ogg");
    EXPECT_EQ(rows[i].loudness, "-18.0") << rows[i].name;
  }

  std::map<std::string, long long> times;
  for (const std::string& name : allFilesIn(ogg)) times[name] = modified(ogg / name);
  const test::ProgramRun second = wobbletone(render, at);
  EXPECT_EQ(second.exitStatus, 0) << second.err;
  EXPECT_EQ(second.err, "");
  for (const auto& [name, time] : times) EXPECT_EQ(modified(ogg / name), time) << name << " was made again";
}

// The sounds of `render -d` are those of `render -o`, option for option.
TEST(SetCommandTest, EachSoundIsTheOneTheSingleRenderMakes) {
  const test::TempFolder at;
  test::writeFileBytes(at.file("hiss.apr"), "Style noise\nDuration 0.3\nBuildWaveform\nAdd\nLowPass 2000\n");
  test::writeFileBytes(at.file("tone.apr"), "Frequency 330\nBuildWaveform\nAdd\n");
  const std::vector<std::string> options = {"--seed", "77", "--loudness", "-16", "--rate", "22050", "--format", "flac"};
  std::vector<std::string> set = {"render", "hiss.apr", "tone.apr", "-d", "set"};
  set.insert(set.end(), options.begin(), options.end());
  ASSERT_EQ(wobbletone(set, at).exitStatus, 0);
  for (const std::string name : {"hiss", "tone"}) {
    std::vector<std::string> single = {"render", name + ".apr", "-o", name + ".flac"};
    single.insert(single.end(), options.begin(), options.end());
    ASSERT_EQ(wobbletone(single, at).exitStatus, 0);
    EXPECT_TRUE(test::readFileBytes(at.file("set/" + name + ".flac")) == test::readFileBytes(at.file(name + ".flac")))
        << name;
  }
}

// Variation i is the recipe mutated with seed i, its noise seeded too: the same command
// makes the same files on one thread or two, each differs from the others, and each
// recipe written beside its sound makes that sound again alone.
TEST(SetCommandTest, VariationsAreMadeAgainByteForByte) {
  const test::TempFolder at;
  test::writeFileBytes(at.file("step.apr"),
                       "< a step of noise >\nStyle noise\nFrequency 300\nDuration 0.2\nDecay 0.15\nSustain 0\n"
                       "BuildWaveform\nAdd\nLowPass 900\n");
  const std::vector<std::string> common = {"render", "step.apr", "--variations", "4", "--recipes", "--loudness", "-20"};
  std::vector<std::string> one = common;
  for (const char* more : {"-d", "one", "-j", "1"}) one.emplace_back(more);
  std::vector<std::string> two = common;
  for (const char* more : {"-d", "two", "-j", "2"}) two.emplace_back(more);
  ASSERT_EQ(wobbletone(one, at).exitStatus, 0);
  ASSERT_EQ(wobbletone(two, at).exitStatus, 0);

  const std::vector<std::string> names = allFilesIn(at.path() / "one");
  EXPECT_EQ(names, (std::vector<std::string>{"manifest.tsv", "step-01.apr", "step-01.wav", "step-02.apr", "step-02.wav",
                                             "step-03.apr", "step-03.wav", "step-04.apr", "step-04.wav"}));
  EXPECT_EQ(allFilesIn(at.path() / "two"), names);
  for (const std::string& name : names) {
    if (name == "manifest.tsv") continue;
    EXPECT_TRUE(test::readFileBytes(at.file("one/" + name)) == test::readFileBytes(at.file("two/" + name))) << name;
  }
  std::vector<std::string> sounds;
  for (const std::string& name : filesIn(at.path() / "one", ".wav")) {
    sounds.push_back(test::readFileBytes(at.file("one/" + name)));
    const std::string stem = name.substr(0, name.size() - 4);
    ASSERT_EQ(wobbletone({"render", "one/" + stem + ".apr", "-o", stem + ".wav"}, at).exitStatus, 0);
    EXPECT_TRUE(test::readFileBytes(at.file(stem + ".wav")) == sounds.back()) << name;
    EXPECT_NEAR(decodedLoudness(at.file(stem + ".wav")), -20.0, 0.1) << name;
  }
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    for (std::size_t j = i + 1; j < sounds.size(); ++j) EXPECT_FALSE(sounds[i] == sounds[j]) << i << " and " << j;
  }
  const std::vector<ManifestRow> rows = manifestOf(at.path() / "one");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].seed, "3");
  EXPECT_EQ(rows[2].recipe, "step.apr");
}

// Which outputs a second run makes again, after a first run of "-d out" over a.apr and
// b.apr; every file is given an old time between the two runs, so a file made again shows.
struct RemakeCase {
  const char* name;
  std::vector<std::string> secondOptions;  // beside the first run's
  const char* touched;                     // a file given a new time (a recipe) or removed (an output), or ""
  bool removed;
  std::vector<std::string> remade;
};
void PrintTo(const RemakeCase& c, std::ostream* os) { *os << c.name; }

class RemakeTest : public ::testing::TestWithParam<RemakeCase> {};

TEST_P(RemakeTest, MakesOnlyWhatIsNotUpToDate) {
  const RemakeCase& c = GetParam();
  const test::TempFolder at;
  test::writeFileBytes(at.file("a.apr"), "Frequency 440\nBuildWaveform\nAdd\n");
  test::writeFileBytes(at.file("b.apr"), "Frequency 550\nBuildWaveform\nAdd\n");
  const auto now = fs::file_time_type::clock::now();
  setModified(at.file("a.apr"), now - std::chrono::hours(2));
  setModified(at.file("b.apr"), now - std::chrono::hours(2));
  const std::vector<std::string> first = {"render", "a.apr", "b.apr", "-d", "out", "--bits", "8"};
  ASSERT_EQ(wobbletone(first, at).exitStatus, 0);
  std::map<std::string, long long> oldTimes;
  for (const std::string name : {"a.wav", "b.wav"}) {
    setModified(at.file("out/" + name), now - std::chrono::hours(1));
    oldTimes[name] = modified(at.file("out/" + name));
  }
  if (*c.touched != '\0') {
    if (c.removed) {
      fs::remove(at.file(c.touched));
    } else {
      setModified(at.file(c.touched), now);
    }
  }
  std::vector<std::string> second = first;
  second.insert(second.end(), c.secondOptions.begin(), c.secondOptions.end());
  const test::ProgramRun run = wobbletone(second, at);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> remade;
  for (const std::string name : {"a.wav", "b.wav"}) {
    const long long time = modified(at.file("out/" + name));
    ASSERT_NE(time, -1) << name;
    if (time != oldTimes[name]) remade.push_back(name);
  }
  EXPECT_EQ(remade, c.remade);
  EXPECT_EQ(manifestOf(at.path() / "out").size(), 2u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Changes, RemakeTest, ::testing::Values(
    RemakeCase{"NothingChanged", {}, "", false, {}},
    RemakeCase{"Forced", {"--force"}, "", false, {"a.wav", "b.wav"}},
    RemakeCase{"RecipeChanged", {}, "b.apr", false, {"b.wav"}},
    RemakeCase{"OutputRemoved", {}, "out/a.wav", true, {"a.wav"}},
    RemakeCase{"OtherRate", {"--rate", "22050"}, "", false, {"a.wav", "b.wav"}},
    RemakeCase{"OtherLevel", {"--loudness=-20"}, "", false, {"a.wav", "b.wav"}},
    RemakeCase{"ManifestRemoved", {}, "out/manifest.tsv", true, {"a.wav", "b.wav"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Recipes that fail among good ones: one line each naming it, the others made, status 1,
// and the manifest holds the good ones only.
TEST(SetCommandTest, FailingRecipesAreNamedAndTheOthersMade) {
  const test::TempFolder at;
  test::writeFileBytes(at.file("good.apr"), "Frequency 440\nBuildWaveform\nAdd\n");
  test::writeFileBytes(at.file("silent.apr"), "Frequency 440\n");
  test::writeFileBytes(at.file("sound.apr"), std::string("RIFF\0\0\0\0WAVE", 12));
  test::writeFileBytes(at.file("warned.apr"), "Frequency 440\nBogus 3\nBuildWaveform\nAdd\n");
  fs::create_directory(at.file("out"));
  const test::ProgramRun run =
      wobbletone({"render", "good.apr", "silent.apr", "missing.apr", "sound.apr", "warned.apr", "-d", "out"}, at);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err,
            "wobbletone: silent.apr: made no sound\n"
            "wobbletone: missing.apr: cannot read: No such file or directory\n"
            "wobbletone: sound.apr: not a recipe file\n"
            "warned.apr:2: warning: Unrecognized recipe process \"bogus\"\n"
            "wobbletone: 3 of 5 sounds failed; the others were made\n");
  EXPECT_EQ(allFilesIn(at.path() / "out"), (std::vector<std::string>{"good.wav", "manifest.tsv", "warned.wav"}));
  const std::vector<ManifestRow> rows = manifestOf(at.path() / "out");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "good.wav");
  EXPECT_EQ(rows[1].name, "warned.wav");
}

// The mode a new file gets: 0666 less the umask.
::mode_t newFileMode() {
  const ::mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Ctrl+C part-way: the run stops with status 130 and leaves whole files only, each in the
// manifest, and no temporary file. Four threads save at once, and every file gets the mode
// of a new file all the same.
TEST(SetCommandTest, InterruptedRunLeavesWholeFilesOnly) {
  const test::TempFolder at;
  const std::string program = test::kWobbletoneProgram;
  const std::string folder = at.file("lasers");
  std::vector<std::string> args = {program, "surprise", "laser", "--seed", "1", "--count",
                                   "3000",  "-d",       folder,  "-j",     "4"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  // Until some files are there, so the stop comes part-way.
  for (int i = 0; i < 200 && (!fs::exists(folder) || filesIn(folder, ".wav").size() < 20); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_EQ(::kill(child, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::vector<std::string> sounds = filesIn(folder, ".wav");
  EXPECT_GE(sounds.size(), 20u);
  EXPECT_LT(sounds.size(), 3000u);
  for (const std::string& name : allFilesIn(folder)) {
    EXPECT_NE(name[0], '.') << name;
    EXPECT_EQ(fs::status(folder + "/" + name).permissions(), static_cast<fs::perms>(newFileMode())) << name;
  }
  for (const std::string& name : sounds) {
    const test::SndfileContent sound = test::readWithSndfile(folder + "/" + name);
    EXPECT_TRUE(sound.opened && sound.frames > 0) << name;
    EXPECT_EQ(fs::file_size(folder + "/" + name), 44u + 2u * static_cast<std::uintmax_t>(sound.frames)) << name;
  }
  const std::vector<ManifestRow> rows = manifestOf(folder);
  ASSERT_EQ(rows.size(), sounds.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].name, sounds[i]);
}

// Ctrl+C during a long single render stops it at its next line: nothing is written, not
// even a temporary file, and the status says it was interrupted.
TEST(RenderCommandTest, InterruptedRunWritesNothing) {
  const test::TempFolder at;
  std::string recipe = "Duration 2\nBuildWaveform\nAdd\n";
  for (int i = 0; i < 20000; ++i) recipe += "Echo 0.01 90\n";
  test::writeFileBytes(at.file("long.apr"), recipe);
  const std::string program = test::kWobbletoneProgram;
  std::vector<std::string> args = {program, "render", at.file("long.apr"), "-o", at.file("long.wav")};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(::kill(child, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(allFilesIn(at.path()), std::vector<std::string>{"long.apr"});
}

// A build reads the manifest back: names with a tab, a line break or a backslash too.
TEST(SetManifestTest, RowsReadBackAsWritten) {
  std::vector<ManifestRow> rows = {
      {"b.wav", "x/b.apr", "-", "0.500", "-23.0", "-3.1", "wav", "44100", "1", "16", "0123456789abcdef"},
      {"a\tb\\c\nd.ogg", "a\tb\\c\nd.apr", "7", "1.000", "-inf", "-inf", "ogg", "48000", "2", "16", "fedcba9876543210"},
  };
  const std::string text = manifestText(rows);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  std::sort(rows.begin(), rows.end(), [](const ManifestRow& a, const ManifestRow& b) { return a.name < b.name; });
  EXPECT_EQ(readManifest(text), rows);
  // Another header, as another version might write, gives no rows: its files are made again.
  EXPECT_TRUE(readManifest("name\trecipe\n" + text.substr(text.find('\n') + 1)).empty());
}

}  // namespace
}  // namespace wobble
