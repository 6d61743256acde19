/*
 * Tests for saving a buffer as an audio file through scripted dialogs: the empty-buffer alert, a
 * cancelled dialog, the overwrite question, failed writes that keep the old file, and which format
 * a typed name or chosen filter writes. Each test gets its own temporary folder, and
 * `ScriptedDialogs` both records every dialog shown as one text and answers from queued paths,
 * yes/no answers and filter indexes. Written files are checked as raw bytes or read back through
 * libsndfile.
 */
#include "app/audio_export.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/encoded_file.h"
#include "audio/wav_file.h"
#include "core/little_endian.h"
#include "core/save_file.h"
#include "support/scripted_dialogs.h"
#include "support/sndfile_reader.h"
#include "support/tone_analysis.h"
#include "synth/synthesize_waveform.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

// The save dialog's filter: WAV first, then each format the installed libsndfile can write,
// then every file.
QString saveDialogFilter() {
  const std::pair<FileFormat, const char*> offered[] = {
      {FileFormat::wav, "Audio (*.wav)|*.wav|"},
      {FileFormat::flac, "FLAC (*.flac)|*.flac|"},
      {FileFormat::oggVorbis, "Ogg Vorbis (*.ogg)|*.ogg|"},
      {FileFormat::opus, "Opus (*.opus)|*.opus|"},
      {FileFormat::mp3, "MP3 (*.mp3)|*.mp3|"},
  };
  QString filter;
  for (const auto& [format, text] : offered) {
    // Formats the installed libsndfile cannot write are left out, so the expected dialog text
    // depends on the library present; SaveChoiceTest counts filter indexes in this same order.
    if (canWriteFileFormat(format)) filter += QString::fromLatin1(text);
  }
  return filter + QStringLiteral("All files (*.*)|*.*");
}

// The first dialog of every save that offers "single.wav" as the name; its fields are separated by
// "|".
const QString kSaveDialog = QStringLiteral("save Select file to save|single.wav|") + saveDialogFilter();
// The fixed words, the file on a second line, No the default answer.
QString overwriteQuestion(const QString& path) {
  // "\r\n" puts the path on a second line of the question.
  return QStringLiteral("ask File Exists!|Do you wish to overwrite?\r\n") + path + QStringLiteral("|default No");
}

class AudioExportTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests out of each other's
    // folders; remove_all clears anything an earlier interrupted run left.
    folder_ = fs::temp_directory_path() / ("wobble-export-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The hook outlives a test, so it is cleared here or a failing hook would break the tests
    // after it.
    setWriteFailureHookForTesting(nullptr);
    fs::remove_all(folder_);
  }

  static std::vector<std::uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<fs::path> entries() const {
    std::vector<fs::path> all;
    for (const auto& e : fs::directory_iterator(folder_)) all.push_back(e.path().filename());
    return all;
  }
  QString pathOf(const char* name) const { return QString::fromStdString((folder_ / name).string()); }

  // A 440 Hz sine at amplitude 60 for `seconds`, written into a buffer emptied first; 1 s of
  // 16-bit stereo at 22050/s gives the 22050 frames the round-trip test expects.
  static AudioBuffer tone(int channels, int bytesPerSample, int rate, float seconds) {
    AudioBuffer b = allocateSingleBuffer(20.0f, channels, bytesPerSample, rate);
    b.setDataSize(0);
    NoiseGenerator noise;
    synthesizeWaveform(&b, 440.0f, 60, seconds, WaveStyle::sine, ToneShape{}, noise);
    return b;
  }

  fs::path folder_;
  test::ScriptedDialogs dialogs_;
};

TEST_F(AudioExportTest, AnEmptyBufferGivesTheAlertAndNoDialog) {
  AudioBuffer empty = allocateSingleBuffer(20.0f, 1, 2, 44100);
  empty.setDataSize(0);
  // A path is queued anyway: had a dialog opened, never.wav would appear and the empty-folder
  // check would fail.
  dialogs_.paths.push_back(pathOf("never.wav"));
  saveBufferAsAudioFile(empty, QStringLiteral("single.wav"), dialogs_);
  EXPECT_EQ(dialogs_.shown, QStringList{QStringLiteral("message Alert!|Audio buffer empty")});
  EXPECT_TRUE(entries().empty());
}

TEST_F(AudioExportTest, ASavedToneReadsBackWithTheSameFormatAndSamples) {
  const AudioBuffer b = tone(2, 2, 22050, 1.0f);
  dialogs_.paths.push_back(pathOf("tone.wav"));
  saveBufferAsAudioFile(b, QStringLiteral("single.wav"), dialogs_);
  EXPECT_EQ(dialogs_.shown, QStringList{kSaveDialog});

  const test::SndfileContent content = test::readWithSndfile((folder_ / "tone.wav").string());
  ASSERT_TRUE(content.opened);
  EXPECT_EQ(content.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(content.channels, 2);
  EXPECT_EQ(content.sampleRate, 22050);
  ASSERT_EQ(content.frames, 22050);
  // The read-back samples are interleaved, left at 2i and right at 2i+1.
  for (std::size_t i = 0; i < 22050; ++i) {
    ASSERT_EQ(content.samples[2 * i], test::sampleAt(b, i, 0)) << i;
    ASSERT_EQ(content.samples[2 * i + 1], test::sampleAt(b, i, 1)) << i;
  }
}

TEST_F(AudioExportTest, AnOddEightBitDataSizeIsWrittenWithoutPad) {
  AudioBuffer b = allocateSingleBuffer(20.0f, 1, 1, 5513);
  // 551 bytes of 8-bit mono is an odd data size; the file is the 44-byte header plus exactly 551,
  // with 36 + 551 at offset 4 and 551 at offset 40, and libsndfile still opens it.
  b.setDataSize(551);
  dialogs_.paths.push_back(pathOf("odd.wav"));
  saveBufferAsAudioFile(b, QStringLiteral("single.wav"), dialogs_);
  const auto bytes = read(folder_ / "odd.wav");
  ASSERT_EQ(bytes.size(), 44u + 551u);
  EXPECT_EQ(readLe32(bytes.data() + 4), 36u + 551u);
  EXPECT_EQ(readLe32(bytes.data() + 40), 551u);
  EXPECT_TRUE(test::readWithSndfile((folder_ / "odd.wav").string()).opened);
}

TEST_F(AudioExportTest, TheNameIsUsedExactlyAsTyped) {
  // No extension and no filter index queued: no ending is added to the name.
  dialogs_.paths.push_back(pathOf("mysound"));
  saveBufferAsAudioFile(tone(1, 2, 44100, 0.1f), QStringLiteral("single.wav"), dialogs_);
  EXPECT_EQ(entries(), std::vector<fs::path>{"mysound"});
}

TEST_F(AudioExportTest, ACancelledDialogWritesNothing) {
  // No path queued, so the save dialog answers as cancelled.
  saveBufferAsAudioFile(tone(1, 2, 44100, 0.1f), QStringLiteral("composite.wav"), dialogs_);
  EXPECT_EQ(dialogs_.shown.size(), 1);
  EXPECT_TRUE(dialogs_.shown[0].startsWith(QStringLiteral("save Select file to save|composite.wav|")));
  EXPECT_TRUE(entries().empty());
}

TEST_F(AudioExportTest, AnExistingFileIsReplacedOnlyOnYes) {
  const fs::path target = folder_ / "old.wav";
  std::ofstream(target, std::ios::binary) << "old content";
  const AudioBuffer b = tone(1, 2, 44100, 0.1f);

  dialogs_.paths.push_back(pathOf("old.wav"));
  // No first leaves the old bytes; then Yes replaces them with the 44-byte header and the data,
  // and no second entry is left beside the file.
  dialogs_.yesNoAnswers.push_back(false);
  saveBufferAsAudioFile(b, QStringLiteral("single.wav"), dialogs_);
  EXPECT_EQ(dialogs_.shown, (QStringList{kSaveDialog, overwriteQuestion(pathOf("old.wav"))}));
  const std::string old = "old content";
  EXPECT_EQ(read(target), std::vector<std::uint8_t>(old.begin(), old.end()));

  dialogs_.shown.clear();
  dialogs_.paths.push_back(pathOf("old.wav"));
  dialogs_.yesNoAnswers.push_back(true);
  saveBufferAsAudioFile(b, QStringLiteral("single.wav"), dialogs_);
  EXPECT_EQ(read(target).size(), 44u + b.dataSize());
  EXPECT_EQ(entries(), std::vector<fs::path>{"old.wav"});
}

TEST_F(AudioExportTest, APathThatCannotBeCreatedGivesAnAlertAndLeavesNothing) {
  std::ofstream(folder_ / "plain") << "a file, not a folder";
  // A path under a plain file cannot be created; the alert gives the path and, after "\r\n", the
  // system's reason.
  dialogs_.paths.push_back(pathOf("plain") + QStringLiteral("/out.wav"));
  saveBufferAsAudioFile(tone(1, 2, 44100, 0.1f), QStringLiteral("single.wav"), dialogs_);
  ASSERT_EQ(dialogs_.shown.size(), 2);
  EXPECT_EQ(dialogs_.shown[1], QStringLiteral("message Alert!|Could not write ") + pathOf("plain") +
                                   QStringLiteral("/out.wav\r\nNot a directory"));
  EXPECT_EQ(entries(), std::vector<fs::path>{"plain"});
}

TEST_F(AudioExportTest, AWriteThatFailsPartWayKeepsTheOldFile) {
  const fs::path target = folder_ / "keep.wav";
  std::ofstream(target, std::ios::binary) << "precious";
  // The hook is called with the bytes written so far and reports a failure only when that count is
  // 0.
  setWriteFailureHookForTesting([](std::size_t written) { return written == 0; });  // fails after the first write
  dialogs_.paths.push_back(pathOf("keep.wav"));
  dialogs_.yesNoAnswers.push_back(true);
  // A large buffer so the content takes more than one write.
  AudioBuffer b = allocateSingleBuffer(20.0f, 2, 2, 48000);
  saveBufferAsAudioFile(b, QStringLiteral("single.wav"), dialogs_);
  // Three dialogs: the save, the overwrite question and the alert; the old file keeps its bytes
  // and nothing else is left in the folder.
  ASSERT_EQ(dialogs_.shown.size(), 3);
  EXPECT_TRUE(dialogs_.shown[2].startsWith(QStringLiteral("message Alert!|Could not write ")));
  const std::string old = "precious";
  EXPECT_EQ(read(target), std::vector<std::uint8_t>(old.begin(), old.end()));
  EXPECT_EQ(entries(), std::vector<fs::path>{"keep.wav"});
}

// Which format a save writes: the extension the user typed, in any case, or else the
// selected filter's format, or WAV under "All files".
struct ChoiceCase {
  const char* name;
  const char* typed;
  // Indexes the "All files" entry, which comes after every writable format.
  std::optional<FileFormat> filter;  // nothing: "All files (*.*)"
  int sndfileFormat;                 // what libsndfile must find in the file
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class SaveChoiceTest : public AudioExportTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(SaveChoiceTest, WritesTheFormatOfTheNameOrTheFilter) {
  const ChoiceCase& c = GetParam();
  const std::vector<FileFormat> writable = writableFileFormats();
  const std::optional<FileFormat> typed = fileFormatOfName(c.typed);
  // A case whose filter or typed extension names a format the installed libsndfile cannot write is
  // skipped, not failed.
  for (const std::optional<FileFormat> needed : {c.filter, typed}) {
    if (needed && !canWriteFileFormat(*needed))
      GTEST_SKIP() << "the installed libsndfile cannot write " << namesOf(*needed).label;
  }
  const AudioBuffer b = tone(2, 2, 22050, 0.5f);
  dialogs_.paths.push_back(pathOf(c.typed));
  // The filter index is the format's place in the writable list, or the list's size for "All
  // files".
  dialogs_.filterIndexes.push_back(
      static_cast<int>(c.filter ? std::find(writable.begin(), writable.end(), *c.filter) - writable.begin()
                                : static_cast<std::ptrdiff_t>(writable.size())));
  saveBufferAsAudioFile(b, QStringLiteral("single.wav"), dialogs_);
  EXPECT_EQ(dialogs_.shown, QStringList{kSaveDialog});
  EXPECT_EQ(entries(), std::vector<fs::path>{c.typed});

  const test::SndfileContent content = test::readWithSndfile((folder_ / c.typed).string());
  ASSERT_TRUE(content.opened);
  EXPECT_EQ(content.format, c.sndfileFormat);
  EXPECT_EQ(content.channels, 2);
  // WAV is still the program's own writer, byte for byte.
  if (c.sndfileFormat == (SF_FORMAT_WAV | SF_FORMAT_PCM_16)) {
    EXPECT_EQ(read(folder_ / c.typed), wavFileBytes(b));
  }
}

// A known extension wins in any case of letters, even over another filter; no extension, or one of
// no format such as ".snd", follows the filter; no extension under "All files" is WAV.
const ChoiceCase kChoiceCases[] = {
    {"NoExtensionFollowsTheFilter", "beep", FileFormat::flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"NoExtensionUnderMp3", "beep", FileFormat::mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    {"TypedExtensionOverTheWavFilter", "beep.ogg", FileFormat::wav, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"TypedExtensionInCapitals", "Beep.OPUS", FileFormat::flac, SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"TypedWavUnderTheOpusFilter", "beep.wav", FileFormat::opus, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"AnotherExtensionFollowsTheFilter", "beep.snd", FileFormat::oggVorbis, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"AllFilesWithoutExtensionIsWav", "beep", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
};
// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Names, SaveChoiceTest, testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The write-failure alert names the file and the reason for an encoded format too, and
// leaves nothing.
TEST_F(AudioExportTest, AnEncodedFileThatCannotBeCreatedGivesTheAlert) {
  if (!canWriteFileFormat(FileFormat::flac)) GTEST_SKIP() << "the installed libsndfile cannot write FLAC";
  std::ofstream(folder_ / "plain") << "a file, not a folder";
  // The same path under a plain file, now with a FLAC ending, so the encoded writer meets the
  // failure.
  dialogs_.paths.push_back(pathOf("plain") + QStringLiteral("/out.flac"));
  saveBufferAsAudioFile(tone(1, 2, 44100, 0.1f), QStringLiteral("single.wav"), dialogs_);
  ASSERT_EQ(dialogs_.shown.size(), 2);
  EXPECT_EQ(dialogs_.shown[1], QStringLiteral("message Alert!|Could not write ") + pathOf("plain") +
                                   QStringLiteral("/out.flac\r\nNot a directory"));
  EXPECT_EQ(entries(), std::vector<fs::path>{"plain"});
}

}  // namespace
}  // namespace wobble
