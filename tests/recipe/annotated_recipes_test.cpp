// Runs every annotated recipe file of tests/recipes twice: through `wobbletone render`, as a
// user would, and through runRecipe on a Workbench. The files say what they must produce in
// lines the interpreter skips because they begin with "<":
//
//   < expect composite-bytes N             the Composite data size at 44100/s, 16-bit mono
//   < expect warning LINE FIRST|QUOTED     one warning, in the order given
//   < expect peak P [FROM TO]              the largest |sample| of the data, or of its bytes
//                                          FROM (inclusive) to TO (exclusive)
//
// A file whose Composite ends empty must make `render` fail with "wobbletone: Audio buffer empty".

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/pcm16.h"
#include "recipe/recipe_file.h"
#include "recipe/run_recipe.h"
#include "support/recording_observer.h"
#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "workbench/workbench.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

struct ExpectedWarning {
  int line = 0;
  std::string firstLine;
  std::string quoted;
};

struct PeakWindow {
  int peak = 0;
  std::optional<std::uint32_t> fromByte;
  std::optional<std::uint32_t> toByte;
};

struct Expectations {
  std::optional<std::uint32_t> compositeBytes;
  std::vector<ExpectedWarning> warnings;
  std::vector<PeakWindow> peaks;
  std::vector<std::string> problems;  // expectation lines that could not be read
};

Expectations readExpectations(const std::string& fileBytes) {
  constexpr std::string_view kMarker = "< expect ";
  Expectations expected;
  std::istringstream lines(fileBytes);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(kMarker, 0) != 0) continue;
    std::istringstream fields(line.substr(kMarker.size()));
    std::string kind;
    fields >> kind;
    if (kind == "composite-bytes") {
      std::uint32_t bytes = 0;
      if (fields >> bytes) {
        expected.compositeBytes = bytes;
        continue;
      }
    } else if (kind == "warning") {
      ExpectedWarning warning;
      fields >> warning.line;
      fields.get();  // the space before the text
      std::string text;
      std::getline(fields, text);
      const std::size_t bar = text.find('|');
      if (warning.line > 0 && bar != std::string::npos) {
        warning.firstLine = text.substr(0, bar);
        warning.quoted = text.substr(bar + 1);
        expected.warnings.push_back(warning);
        continue;
      }
    } else if (kind == "peak") {
      PeakWindow window;
      if (fields >> window.peak) {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        if (fields >> from >> to) {
          window.fromByte = from;
          window.toByte = to;
        }
        expected.peaks.push_back(window);
        continue;
      }
    }
    expected.problems.push_back(line);
  }
  return expected;
}

// Largest |sample| of 16-bit samples in the byte window.
int peakOf(const std::vector<int>& samples, const PeakWindow& window) {
  const std::size_t from = window.fromByte ? *window.fromByte / 2 : 0;
  const std::size_t to = window.toByte ? *window.toByte / 2 : samples.size();
  int peak = 0;
  for (std::size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(samples[i]));
  return peak;
}

std::vector<int> compositeSamples(const Workbench& wb) {
  std::vector<int> samples;
  const std::uint8_t* bytes = wb.compositeBuffer.samples();
  for (std::uint32_t i = 0; i + 1 < wb.compositeBuffer.dataSize(); i += 2) {
    samples.push_back(loadPcm16(bytes + i));
  }
  return samples;
}

std::vector<std::string> recipeFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(test::kTestRecipesFolder)) {
    if (entry.path().extension() == ".apr") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class AnnotatedRecipe : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    bytes = test::readFileBytes(GetParam());
    expected = readExpectations(bytes);
    ASSERT_TRUE(expected.problems.empty()) << "cannot read: " << expected.problems.front();
    ASSERT_TRUE(expected.compositeBytes.has_value()) << "every file states its composite-bytes";
    for (const PeakWindow& window : expected.peaks) {
      ASSERT_GT(*expected.compositeBytes, 0u) << "a peak needs a sound";
      if (window.toByte) {
        ASSERT_LE(*window.toByte, *expected.compositeBytes);
      }
    }
  }

  std::string bytes;
  Expectations expected;
};

TEST_P(AnnotatedRecipe, RunOnAWorkbench) {
  test::RecordingObserver rec;
  Workbench wb;
  wb.observer = &rec;
  startUpBuffers(wb);
  // As "load recipe" puts a file into the editor.
  wb.recipeText = recipeEditorText(bytes);
  rec.clear();

  runRecipe(wb);

  std::vector<std::string> warnings;
  for (const std::string& e : rec.events) {
    if (e.rfind("warn ", 0) == 0) warnings.push_back(e);
  }
  std::vector<std::string> expectedWarnings;
  for (const ExpectedWarning& w : expected.warnings) {
    expectedWarnings.push_back("warn " + std::to_string(w.line) + " " + w.firstLine + "|" + w.quoted);
  }
  EXPECT_EQ(warnings, expectedWarnings);
  EXPECT_EQ(wb.compositeBuffer.dataSize(), *expected.compositeBytes);
  const std::vector<int> samples = compositeSamples(wb);
  for (const PeakWindow& window : expected.peaks) {
    EXPECT_EQ(peakOf(samples, window), window.peak)
        << "bytes " << window.fromByte.value_or(0) << " to " << window.toByte.value_or(wb.compositeBuffer.dataSize());
  }
}

// Standard error spells out control bytes of recipe text as \xHH (a tab is \x09); the
// annotations are ASCII, so those are the only bytes that change.
std::string withControlsEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0f]};
    } else {
      out += c;
    }
  }
  return out;
}

TEST_P(AnnotatedRecipe, RenderedByTheProgram) {
  const test::TempFolder folder;
  const std::string out = folder.file("out.wav");
  const test::ProgramRun run = test::runProgram(test::kWobbletoneProgram, {"render", GetParam(), "-o", out});

  std::string expectedErr;
  for (const ExpectedWarning& w : expected.warnings) {
    expectedErr += GetParam() + ":" + std::to_string(w.line) + ": warning: " + w.firstLine + " \"" +
                   withControlsEscaped(w.quoted) + "\"\n";
  }
  if (*expected.compositeBytes == 0) {
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, expectedErr + "wobbletone: Audio buffer empty\n");
    EXPECT_FALSE(fs::exists(out));
    return;
  }
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, expectedErr);
  EXPECT_EQ(run.out, "");

  const test::SndfileContent wav = test::readWithSndfile(out);
  ASSERT_TRUE(wav.opened);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.sampleRate, 44100);
  EXPECT_EQ(wav.frames, static_cast<long long>(*expected.compositeBytes / 2));
  for (const PeakWindow& window : expected.peaks) {
    EXPECT_EQ(peakOf(wav.samples, window), window.peak)
        << "bytes " << window.fromByte.value_or(0) << " to " << window.toByte.value_or(*expected.compositeBytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, AnnotatedRecipe, ::testing::ValuesIn(recipeFiles()), [](const auto& info) {
  std::string name = fs::path(info.param).stem().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

}  // namespace
}  // namespace wobble
