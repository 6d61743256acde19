// Our Ogg Vorbis and Ogg Opus encoders, checked by tools nobody here wrote: oggdec, ogginfo
// and vorbiscomment (vorbis-tools), opusdec and opusinfo (opus-tools). Every file is
// written to a temporary folder and read back by them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "audio/encoder_types.h"
#include "audio/ogg_opus_encoder.h"
#include "audio/ogg_vorbis_encoder.h"
#include "support/decoded_sound.h"
#include "support/run_program.h"

namespace wobble {
namespace {

enum class Codec { vorbis, opus };

const FileTags kTags{"Wobbletone 2.00", "Demo 03"};

// The settings the program saves with: Vorbis at quality 0.5 (`oggenc -q 5`), Opus at
// 52 kbit/s for mono and 96 for stereo.
EncodedFile encodeAs(Codec codec, const PcmFrames& frames, const FileTags& tags = kTags) {
  if (codec == Codec::vorbis) return encodeOggVorbis(frames, tags, kVorbisQuality);
  return encodeOggOpus(frames, tags, opusBitrateFor(frames.channels));
}

std::string fileName(Codec codec) { return codec == Codec::vorbis ? "sound.ogg" : "sound.opus"; }

std::string writeFile(const test::TempFolder& folder, Codec codec, const EncodedFile& encoded) {
  const std::string path = folder.file(fileName(codec));
  test::writeFileBytes(path, std::string(encoded.bytes.begin(), encoded.bytes.end()));
  return path;
}

// Decoded by the codec's reference command-line decoder to a 16-bit WAV, then read.
test::DecodedSound decodeWithTool(Codec codec, const std::string& path, const test::TempFolder& folder) {
  const std::string wav = folder.file("decoded.wav");
  const test::ProgramRun run = codec == Codec::vorbis
                                   ? test::runProgram("oggdec", {"--quiet", "-o", wav, path})
                                   : test::runProgram("opusdec", {"--quiet", "--rate", "48000", path, wav});
  if (run.exitStatus != 0) {
    test::DecodedSound failed;
    failed.problem = "the decoder failed (" + std::to_string(run.exitStatus) + "): " + run.err;
    return failed;
  }
  return test::decodeWithSndfile(wav);
}

// Interleaved frames of a sine at `amplitude` of full scale, the same on every channel.
std::vector<std::int16_t> sineSamples(int channels, int rate, std::size_t frames, double frequencyHz,
                                      double amplitude) {
  std::vector<std::int16_t> samples;
  samples.reserve(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * frequencyHz * i / rate);
    for (int c = 0; c < channels; ++c) samples.push_back(static_cast<std::int16_t>(std::lround(v)));
  }
  return samples;
}

// Energy of (a - b) over frames [begin, end) relative to the energy of `reference` there,
// in dB.
double differenceDb(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& reference,
                    std::size_t begin, std::size_t end) {
  double difference = 0.0;
  double signal = 0.0;
  for (std::size_t i = begin; i < end; ++i) {
    difference += (a[i] - b[i]) * (a[i] - b[i]);
    signal += reference[i] * reference[i];
  }
  return 10.0 * std::log10(difference / signal);
}

// --- The end of the sound ------------------------------------------------------------------

struct EndCase {
  const char* name;
  Codec codec;
  int channels;
  int rate;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class SoundEndTest : public testing::TestWithParam<EndCase> {
 protected:
  test::TempFolder folder;
};

// A 2 s, 1000 Hz sine at 90 % of full scale decodes as long as it is, and its last 20 ms
// are coded as well as its middle: an encoder that leaves its look-ahead unflushed loses
// or garbles the end, a click a player hears at every stop.
TEST_P(SoundEndTest, TheLastTwentyMillisecondsAreAsGoodAsTheMiddle) {
  const EndCase& c = GetParam();
  const std::size_t frames = 2 * static_cast<std::size_t>(c.rate);
  const std::vector<std::int16_t> samples = sineSamples(c.channels, c.rate, frames, 1000.0, 0.9);
  const EncodedFile encoded = encodeAs(c.codec, {samples, c.channels, c.rate, 16});
  ASSERT_EQ(encoded.error, "");
  const test::DecodedSound decoded = decodeWithTool(c.codec, writeFile(folder, c.codec, encoded), folder);
  ASSERT_EQ(decoded.problem, "");
  ASSERT_EQ(decoded.channels, c.channels);
  EXPECT_EQ(decoded.sampleRate, c.rate);
  ASSERT_EQ(decoded.samples[0].size(), frames);

  const std::size_t endBegin = frames - static_cast<std::size_t>(c.rate / 50);  // 20 ms
  const std::size_t middleBegin = frames / 4;
  const std::size_t middleEnd = frames * 3 / 4;
  std::vector<double> original(frames);
  for (std::size_t i = 0; i < frames; ++i) original[i] = samples[i * static_cast<std::size_t>(c.channels)] / 32768.0;
  double worstMiddleDb = -1000.0;
  for (int ch = 0; ch < c.channels; ++ch) {
    const std::vector<double>& got = decoded.samples[static_cast<std::size_t>(ch)];
    const double middleDb = differenceDb(got, original, original, middleBegin, middleEnd);
    const double endDb = differenceDb(got, original, original, endBegin, frames);
    worstMiddleDb = std::max(worstMiddleDb, middleDb);
    RecordProperty("channel" + std::to_string(ch) + "MiddleErrorDb", std::to_string(middleDb));
    RecordProperty("channel" + std::to_string(ch) + "EndErrorDb", std::to_string(endDb));
    EXPECT_LE(endDb, middleDb + 6.0) << "channel " << ch << ": error " << endDb << " dB over the last 20 ms, "
                                     << middleDb << " dB over the middle";
  }
  if (c.channels == 2) {
    // Two identical channels in must come out alike at the end too: what differs between
    // them there is well below what either differs from the original in the middle.
    const double apartDb = differenceDb(decoded.samples[0], decoded.samples[1], original, endBegin, frames);
    RecordProperty("channelsApartAtEndDb", std::to_string(apartDb));
    EXPECT_LE(apartDb, worstMiddleDb) << "left and right differ at the end by " << apartDb << " dB";
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, SoundEndTest,
                         testing::Values(EndCase{"OpusMono", Codec::opus, 1, 48000},
                                         EndCase{"OpusStereo", Codec::opus, 2, 48000},
                                         EndCase{"VorbisMonoAt44100", Codec::vorbis, 1, 44100},
                                         EndCase{"VorbisStereoAt44100", Codec::vorbis, 2, 44100},
                                         EndCase{"VorbisMonoAt48000", Codec::vorbis, 1, 48000},
                                         EndCase{"VorbisStereoAt48000", Codec::vorbis, 2, 48000}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Lengths and stream structure ------------------------------------------------------------

struct LengthCase {
  const char* name;
  Codec codec;
  int channels;
  std::size_t frames;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class StreamLengthTest : public testing::TestWithParam<LengthCase> {
 protected:
  test::TempFolder folder;
};

// Any length, none included, decodes to exactly that many frames, and the stream checker
// of the codec's own tools finds nothing wrong with the pages, headers or granule positions.
TEST_P(StreamLengthTest, DecodesToExactlyItsLengthAndPassesTheStreamChecker) {
  const LengthCase& c = GetParam();
  const std::vector<std::int16_t> samples = sineSamples(c.channels, 48000, c.frames, 440.0, 0.5);
  const EncodedFile encoded = encodeAs(c.codec, {samples, c.channels, 48000, 16});
  ASSERT_EQ(encoded.error, "");
  const std::string path = writeFile(folder, c.codec, encoded);

  // ogginfo takes any Vorbis audio page at granule position 0 for a fault, yet that is the
  // true count of an empty stream's one packet (oggenc makes the same file from an empty
  // WAV), so the empty Vorbis streams face the decoder alone.
  if (c.codec == Codec::opus || c.frames > 0) {
    const test::ProgramRun info = test::runProgram(c.codec == Codec::vorbis ? "ogginfo" : "opusinfo", {path});
    EXPECT_EQ(info.exitStatus, 0) << info.out << info.err;
    EXPECT_EQ(info.out.find("WARNING"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("ERROR"), std::string::npos) << info.out;
  }

  const test::DecodedSound decoded = decodeWithTool(c.codec, path, folder);
  ASSERT_EQ(decoded.problem, "");
  EXPECT_EQ(decoded.channels, c.channels);
  EXPECT_EQ(decoded.samples.empty() ? 0 : decoded.samples[0].size(), c.frames);
}

// Opus packets are 960 frames and the decoder skips 312 (libopus's look-ahead) first, so
// 648 frames end exactly on a packet and 649 need one more. Vorbis blocks are 256 or 2048.
INSTANTIATE_TEST_SUITE_P(Lengths, StreamLengthTest,
                         testing::Values(LengthCase{"VorbisEmptyMono", Codec::vorbis, 1, 0},
                                         LengthCase{"VorbisEmptyStereo", Codec::vorbis, 2, 0},
                                         LengthCase{"VorbisOneFrame", Codec::vorbis, 1, 1},
                                         LengthCase{"VorbisOneLongBlockLess", Codec::vorbis, 2, 2047},
                                         LengthCase{"VorbisOddSecond", Codec::vorbis, 1, 48007},
                                         LengthCase{"OpusEmptyMono", Codec::opus, 1, 0},
                                         LengthCase{"OpusEmptyStereo", Codec::opus, 2, 0},
                                         LengthCase{"OpusOneFrame", Codec::opus, 1, 1},
                                         LengthCase{"OpusFillsOnePacket", Codec::opus, 2, 648},
                                         LengthCase{"OpusOneFramePastAPacket", Codec::opus, 1, 649},
                                         LengthCase{"OpusOddSecond", Codec::opus, 2, 48007}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Granule positions of Opus pages ---------------------------------------------------------

struct OggPage {
  std::uint8_t flags = 0;  // 2: first page of the stream, 4: last
  std::int64_t granule = 0;
  std::uint32_t serial = 0;
  int packetsEnded = 0;  // lacing values below 255 each end a packet
};

std::uint64_t readLe(const std::vector<std::uint8_t>& bytes, std::size_t at, int byteCount) {
  std::uint64_t v = 0;
  for (int i = byteCount - 1; i >= 0; --i) v = v << 8 | bytes[at + static_cast<std::size_t>(i)];
  return v;
}

// The pages of an Ogg file, read by the page header layout of RFC 3533: "OggS", version,
// flags, 64-bit granule position, serial, sequence number, CRC, segment count and table.
std::vector<OggPage> readPages(const std::vector<std::uint8_t>& bytes) {
  std::vector<OggPage> pages;
  std::size_t at = 0;
  while (at + 27 <= bytes.size()) {
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4),
              "OggS");
    OggPage page;
    page.flags = bytes[at + 5];
    page.granule = static_cast<std::int64_t>(readLe(bytes, at + 6, 8));
    page.serial = static_cast<std::uint32_t>(readLe(bytes, at + 14, 4));
    const std::size_t segments = bytes[at + 26];
    std::size_t body = 0;
    for (std::size_t s = 0; s < segments; ++s) {
      body += bytes[at + 27 + s];
      if (bytes[at + 27 + s] < 255) ++page.packetsEnded;
    }
    pages.push_back(page);
    at += 27 + segments + body;
  }
  EXPECT_EQ(at, bytes.size()) << "bytes after the last whole page";
  return pages;
}

// Each Opus page's granule position is the 48 kHz sample count decoded up to its last
// packet, pre-skip included: 960 per 20 ms packet, and on the last page, flagged as the
// end, exactly pre-skip + the sound's frames. Header pages carry 0.
TEST(OggOpusPages, GranulePositionsCountEveryPacketAndTrimTheEnd) {
  constexpr std::size_t kFrames = 3 * 48000 + 123;
  constexpr int kPreSkip = 312;  // 2.5 ms look-ahead + 4 ms delay compensation at 48 kHz
  const std::vector<std::int16_t> samples = sineSamples(2, 48000, kFrames, 440.0, 0.5);
  const EncodedFile encoded = encodeAs(Codec::opus, {samples, 2, 48000, 16});
  ASSERT_EQ(encoded.error, "");
  const std::vector<OggPage> pages = readPages(encoded.bytes);
  ASSERT_GE(pages.size(), 4u);
  EXPECT_EQ(readLe(encoded.bytes, 28 + 10, 2), static_cast<std::uint64_t>(kPreSkip)) << "OpusHead pre-skip";
  EXPECT_EQ(pages[0].flags, 2);
  EXPECT_EQ(pages[0].granule, 0);
  EXPECT_EQ(pages[1].granule, 0);
  std::int64_t packets = 0;
  for (std::size_t p = 2; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    EXPECT_EQ(pages[p].serial, pages[0].serial);
    packets += pages[p].packetsEnded;
    if (p + 1 < pages.size()) {
      EXPECT_EQ(pages[p].flags, 0);
      EXPECT_EQ(pages[p].granule, packets * 960);
    } else {
      EXPECT_EQ(pages[p].flags, 4);
      EXPECT_EQ(pages[p].granule, kPreSkip + static_cast<std::int64_t>(kFrames));
      // The padding trimmed is less than one packet: no packet is wasted.
      EXPECT_GT(packets * 960, pages[p].granule);
      EXPECT_LE(packets * 960 - pages[p].granule, 960);
    }
  }
}

// --- Repeatable bytes -------------------------------------------------------------------------

class RepeatableTest : public testing::TestWithParam<Codec> {};

std::uint32_t firstSerial(const std::vector<std::uint8_t>& bytes) {
  return static_cast<std::uint32_t>(readLe(bytes, 14, 4));
}

// Saving the same sound twice gives the same file byte for byte (no random serial, no time
// stamp), and another sound gets another stream serial.
TEST_P(RepeatableTest, SameSoundSameBytesOtherSoundOtherSerial) {
  std::vector<std::int16_t> samples = sineSamples(2, 48000, 24000, 440.0, 0.5);
  const EncodedFile first = encodeAs(GetParam(), {samples, 2, 48000, 16});
  const EncodedFile second = encodeAs(GetParam(), {samples, 2, 48000, 16});
  ASSERT_EQ(first.error, "");
  ASSERT_FALSE(first.bytes.empty());
  EXPECT_TRUE(first.bytes == second.bytes);

  samples[1000] = static_cast<std::int16_t>(samples[1000] + 1);
  const EncodedFile other = encodeAs(GetParam(), {samples, 2, 48000, 16});
  ASSERT_EQ(other.error, "");
  EXPECT_NE(firstSerial(other.bytes), firstSerial(first.bytes));
}

INSTANTIATE_TEST_SUITE_P(Codecs, RepeatableTest, testing::Values(Codec::vorbis, Codec::opus),
                         [](const auto& info) { return std::string(info.param == Codec::vorbis ? "Vorbis" : "Opus"); });

// --- Tags ----------------------------------------------------------------------------------------

struct TagCase {
  const char* name;
  Codec codec;
  FileTags tags;
  const char* comments;  // as the tag reader lists them, one a line
};
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class TagsTest : public testing::TestWithParam<TagCase> {
 protected:
  test::TempFolder folder;
};

// The comments the reader lists: all of `vorbiscomment -l`, or the tab-indented lines
// after opusinfo's "User comments section follows...".
std::string listedComments(Codec codec, const std::string& path) {
  if (codec == Codec::vorbis) {
    const test::ProgramRun run = test::runProgram("vorbiscomment", {"-l", path});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.out;
  }
  const test::ProgramRun run = test::runProgram("opusinfo", {path});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::string comments;
  const std::size_t header = run.out.find("User comments section follows...\n");
  if (header == std::string::npos) return "(no comment section)\n" + run.out;
  std::size_t at = run.out.find('\n', header) + 1;
  while (at < run.out.size() && run.out[at] == '\t') {
    const std::size_t end = run.out.find('\n', at);
    comments += run.out.substr(at + 1, end - at);
    at = end + 1;
  }
  return comments;
}

TEST_P(TagsTest, TheReaderListsTheEncoderAndTitle) {
  const TagCase& c = GetParam();
  const std::vector<std::int16_t> samples = sineSamples(1, 48000, 4800, 440.0, 0.5);
  const EncodedFile encoded = encodeAs(c.codec, {samples, 1, 48000, 16}, c.tags);
  ASSERT_EQ(encoded.error, "");
  EXPECT_EQ(listedComments(c.codec, writeFile(folder, c.codec, encoded)), c.comments);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, TagsTest,
    testing::Values(TagCase{"VorbisWithTitle", Codec::vorbis, kTags, "ENCODER=Wobbletone 2.00\nTITLE=Demo 03\n"},
                    TagCase{"VorbisWithoutTitle", Codec::vorbis, {"Wobbletone 2.00", ""}, "ENCODER=Wobbletone 2.00\n"},
                    TagCase{"OpusWithTitle", Codec::opus, kTags, "ENCODER=Wobbletone 2.00\nTITLE=Demo 03\n"},
                    TagCase{"OpusWithoutTitle", Codec::opus, {"Wobbletone 2.00", ""}, "ENCODER=Wobbletone 2.00\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The vendor field says which library made the stream: libvorbis's own text, and for Opus
// the libopus version, which opusinfo shows as "Encoded with".
TEST(OggVendor, NamesTheEncodingLibrary) {
  test::TempFolder folder;
  const std::vector<std::int16_t> samples = sineSamples(1, 48000, 4800, 440.0, 0.5);
  const std::string vorbisPath = writeFile(folder, Codec::vorbis, encodeAs(Codec::vorbis, {samples, 1, 48000, 16}));
  EXPECT_NE(test::runProgram("ogginfo", {vorbisPath}).out.find("\nVendor: Xiph.Org libVorbis I "), std::string::npos);
  const std::string opusPath = writeFile(folder, Codec::opus, encodeAs(Codec::opus, {samples, 1, 48000, 16}));
  EXPECT_NE(test::runProgram("opusinfo", {opusPath}).out.find("\nEncoded with libopus 1."), std::string::npos);
}

// --- Refusals ----------------------------------------------------------------------------------

struct RefusalCase {
  const char* name;
  EncodedFile (*encode)(const PcmFrames&);
  const char* reasonContains;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::int16_t> kTenthOfASecond = sineSamples(1, 48000, 4800, 440.0, 0.5);

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

// What the encoder cannot make comes back as a short reason and no bytes.
TEST_P(RefusalTest, GivesAReasonAndNoBytes) {
  const EncodedFile encoded = GetParam().encode({kTenthOfASecond, 1, 48000, 16});
  EXPECT_TRUE(encoded.bytes.empty());
  EXPECT_NE(encoded.error.find(GetParam().reasonContains), std::string::npos) << encoded.error;
}

INSTANTIATE_TEST_SUITE_P(Encoders, RefusalTest,
                         testing::Values(RefusalCase{"OpusAt44100",
                                                     [](const PcmFrames& f) {
                                                       return encodeOggOpus({f.samples, 1, 44100, 16}, kTags, 64000);
                                                     },
                                                     "48000"},
                                         RefusalCase{"OpusWithThreeChannels",
                                                     [](const PcmFrames& f) {
                                                       return encodeOggOpus({f.samples, 3, 48000, 16}, kTags, 64000);
                                                     },
                                                     "not 3"},
                                         // libopus refuses a bit rate of 0 (its own words: "invalid argument").
                                         RefusalCase{"OpusAtNoBitRate",
                                                     [](const PcmFrames& f) { return encodeOggOpus(f, kTags, 0); },
                                                     "invalid argument"},
                                         RefusalCase{"VorbisWithNoChannels",
                                                     [](const PcmFrames& f) {
                                                       return encodeOggVorbis({f.samples, 0, 48000, 16}, kTags, 0.5f);
                                                     },
                                                     "no channels"},
                                         RefusalCase{"VorbisAtNoRate",
                                                     [](const PcmFrames& f) {
                                                       return encodeOggVorbis({f.samples, 1, 0, 16}, kTags, 0.5f);
                                                     },
                                                     "libvorbis"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
