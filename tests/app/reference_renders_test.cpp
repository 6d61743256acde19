// The synthesis against renders made before it was rewritten (tests/fixtures/synthesis):
// the same header, and every sample within one step of the reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/run_program.h"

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
  std::ifstream list(std::string(WOBBLE_FIXTURES_DIR) + "/synthesis/cases.txt");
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
  return static_cast<std::int16_t>(static_cast<unsigned char>(wav[offset]) |
                                   (static_cast<unsigned char>(wav[offset + 1]) << 8));
}

class ReferenceRenderTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceRenderTest, EverySampleWithinOneStep) {
  const ReferenceCase& c = GetParam();
  const std::string reference = test::readFileBytes(std::string(WOBBLE_FIXTURES_DIR) + "/synthesis/" + c.name + ".wav");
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

}  // namespace
}  // namespace wobble
