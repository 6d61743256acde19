// Recipe files: what "save recipe" writes byte for byte, what it does to the editor, the
// questions and dialogs on the way, and what "load recipe" puts into the editor. Expected
// bytes are written out by hand from the file format: a header line, a name line, the
// editor's lines, CR LF between lines and nothing after the last.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "app/recipe_commands.h"
#include "core/read_file.h"
#include "core/save_file.h"
#include "recipe/demos.h"
#include "recipe/recipe_file.h"
#include "support/scripted_dialogs.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "< Wobbletone recipe >";
const QString kFilterText = QStringLiteral("Recipe (*.apr)|*.apr|All files (*.*)|*.*");
// The fixed words, the file or folder on a second line; No is the default before an
// overwrite only.
QString folderQuestion(const QString& folder) {
  return QStringLiteral("ask Recipe folder Not found.|Would you like to create it?\r\n") + folder;
}
QString overwriteQuestion(const QString& path) {
  return QStringLiteral("ask File Exists!|Do you wish to overwrite?\r\n") + path + QStringLiteral("|default No");
}

// ---- the pure rules ----

struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};
std::string caseName(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class EditorTextFromFile : public testing::TestWithParam<TextCase> {};

TEST_P(EditorTextFromFile, LinesEndAtCrLfLfOrCr) { EXPECT_EQ(recipeEditorText(GetParam().input), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, EditorTextFromFile, testing::Values(
    TextCase{"CrLf", "a\r\nb\r\nc", "a\nb\nc"},
    TextCase{"LfOnly", "a\nb\nc", "a\nb\nc"},
    TextCase{"CrOnly", "a\rb\rc", "a\nb\nc"},
    TextCase{"MixedEnds", "a\rb\nc\r\nd", "a\nb\nc\nd"},
    // LF then CR is two line ends, not one: an empty line between.
    TextCase{"LfThenCrIsTwoEnds", "a\n\rb", "a\n\nb"},
    TextCase{"FinalCrLfAddsNoEmptyLine", "a\r\nb\r\n", "a\nb"},
    TextCase{"FinalCrAddsNoEmptyLine", "a\rb\r", "a\nb"},
    TextCase{"TwoFinalBreaksKeepOneEmptyLine", "a\r\n\r\n", "a\n"},
    TextCase{"EmptyLinesInsideKept", "a\r\n\r\n\r\nb", "a\n\n\nb"},
    TextCase{"EmptyFile", "", ""},
    TextCase{"OnlyALineBreak", "\r\n", ""},
    TextCase{"BytesKept", "  MiXeD case\t< x > \r\n", "  MiXeD case\t< x > "}),
    caseName);
// clang-format on

class FileBytesFromEditor : public testing::TestWithParam<TextCase> {};

TEST_P(FileBytesFromEditor, CrLfBetweenLinesNothingAfterTheLast) {
  EXPECT_EQ(recipeFileBytes(GetParam().input), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Editors, FileBytesFromEditor, testing::Values(
    TextCase{"Empty", "", ""},
    TextCase{"OneLine", "Add", "Add"},
    TextCase{"TwoLines", "Add\nMult", "Add\r\nMult"},
    TextCase{"EndingInABreak", "Add\n", "Add\r\n"},
    TextCase{"EmptyLinesAndBlanksKept", " a \n\n<b>\n", " a \r\n\r\n<b>\r\n"}),
    caseName);
// clang-format on

struct NameCase {
  const char* name;
  std::string editor;
  std::string offered;
};

class OfferedName : public testing::TestWithParam<NameCase> {};

TEST_P(OfferedName, ComesFromASecondNameLine) { EXPECT_EQ(defaultRecipeName(GetParam().editor), GetParam().offered); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Editors, OfferedName, testing::Values(
    NameCase{"NoMarkerLines", "Frequency 220\nAdd", "recipe.apr"},
    NameCase{"OneLine", "Add", "recipe.apr"},
    NameCase{"StoredName", "< Wobbletone recipe >\n< Name: bells.apr >\nAdd", "bells.apr"},
    NameCase{"StoredNameWithoutExtension", "x\n< Name: bells >", "bells"},
    // Only the second line counts.
    NameCase{"NameLineFirst", "< Name: first.apr >\nAdd", "recipe.apr"},
    NameCase{"NameLineThird", "a\nb\n< Name: third.apr >", "recipe.apr"},
    // The eight characters "< Name: " must be there, the last a space.
    NameCase{"NoSpaceAfterColon", "x\n< Name:tight.apr >", "recipe.apr"},
    // A name line written by someone else names a file in the dialog's folder, nothing more.
    NameCase{"UpAndOut", "x\n< Name: ../../trav/authorized_keys >", "authorized_keys"},
    NameCase{"AbsolutePath", "x\n< Name: /root/.bashrc >", ".bashrc"},
    NameCase{"BackslashFolders", "x\n< Name: ..\\..\\evil.apr >", "evil.apr"},
    NameCase{"OnlyUp", "x\n< Name: .. >", "recipe.apr"},
    NameCase{"OnlyAFolder", "x\n< Name: sub/ >", "recipe.apr"},
    NameCase{"ControlCharacters", "x\n< Name: be\x01ll\x1bs.apr >", "bells.apr"},
    NameCase{"OnlyEightCharactersCut", "x\n< Name:  two.apr >", " two.apr"},
    NameCase{"EveryClosingMarkRemoved", "x\n< Name: a >b.apr >", "ab.apr"},
    NameCase{"NoClosingMark", "x\n< Name: open.apr", "open.apr"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });
// clang-format on

struct MarkerCase {
  const char* name;
  std::string editor;
  std::string savedAs;
  std::string expected;
};

class MarkerLines : public testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerLines, HeaderAndNameLineOnTop) {
  EXPECT_EQ(withMarkerLines(GetParam().editor, GetParam().savedAs), GetParam().expected);
}

const std::string H = kHeader;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Saves, MarkerLines, testing::Values(
    MarkerCase{"FreshRecipeGetsBoth", "Style BuzzSaw\nAdd", "bells.apr",
               H + "\n< Name: bells.apr >\nStyle BuzzSaw\nAdd"},
    MarkerCase{"SameNameChangesNothing", H + "\n< Name: bells.apr >\nAdd", "bells.apr",
               H + "\n< Name: bells.apr >\nAdd"},
    MarkerCase{"OtherNameReplacesTheNameLine", H + "\n< Name: bells.apr >\nAdd", "gong.apr",
               H + "\n< Name: gong.apr >\nAdd"},
    MarkerCase{"NameLineWithoutHeader", "< Name: old.apr >\nAdd", "new.apr",
               H + "\n< Name: new.apr >\nAdd"},
    MarkerCase{"NameLineWithoutHeaderSameName", "< Name: same.apr >\nAdd", "same.apr",
               H + "\n< Name: same.apr >\nAdd"},
    // A demo's header and its final empty line stay as they are.
    MarkerCase{"DemoTextKeepsItsLines", "< Demo: 10 >\nAdd\n", "d.apr",
               H + "\n< Name: d.apr >\n< Demo: 10 >\nAdd\n"},
    // A header spelt differently is no header: the real one goes above it.
    MarkerCase{"HeaderMustMatchExactly", "< wobbletone recipe >\nAdd", "b.apr",
               H + "\n< Name: b.apr >\n< wobbletone recipe >\nAdd"},
    // Only the third line is examined for an older name line.
    MarkerCase{"OnlyTheThirdLineIsExamined", H + "\n< Name: a >\n< Name: x >\nAdd", "b",
               H + "\n< Name: b >\n< Name: x >\nAdd"},
    MarkerCase{"ThirdLineNameGoesEvenOnSameName", H + "\n< Name: b >\n< Name: x >\nAdd", "b",
               H + "\n< Name: b >\nAdd"},
    MarkerCase{"HeaderAlone", H, "b.apr", H + "\n< Name: b.apr >"},
    MarkerCase{"OnlyABreak", "\n", "b.apr", H + "\n< Name: b.apr >\n\n"}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(RecipeFileName, IsThePartAfterTheLastSlashOrBackslash) {
  EXPECT_EQ(fileNameOf("/home/u/Recipes/bells.apr"), "bells.apr");
  EXPECT_EQ(fileNameOf("C:\\prog\\Recipes\\bells.apr"), "bells.apr");
  EXPECT_EQ(fileNameOf("/a\\b/c\\tune"), "tune");
  EXPECT_EQ(fileNameOf("bare.apr"), "bare.apr");
  EXPECT_EQ(fileNameOf("/folder/"), "");
}

// ---- the commands ----

class RecipeFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test) {
      if (c == '/') c = '_';
    }
    root_ = fs::temp_directory_path() / ("wobble-recipes-" + std::to_string(::getpid()) + "-" + test);
    fs::remove_all(root_);
    program_ = root_ / "program";
    recipes_ = program_ / "Recipes";
    fs::create_directories(recipes_);
  }
  void TearDown() override {
    setWriteFailureHookForTesting(nullptr);
    fs::remove_all(root_);
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(folder)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
  static QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

  QString programFolder() const { return q(program_); }
  QString saveDialog(const std::string& offered) const {
    return QStringLiteral("save Select file to save: recipe|") + q(program_) + QStringLiteral("/Recipes/") +
           QString::fromStdString(offered) + QStringLiteral("|") + kFilterText;
  }
  QString openDialog() const {
    return QStringLiteral("open Select recipe file to load|") + q(program_) + QStringLiteral("/Recipes/|") +
           kFilterText;
  }
  void save(const fs::path& answer) {
    dialogs_.paths.push_back(q(answer));
    saveRecipeFile(wb_, dialogs_, programFolder());
  }
  void load(const fs::path& answer) {
    dialogs_.paths.push_back(q(answer));
    loadRecipeFile(wb_, dialogs_, programFolder());
  }

  fs::path root_;
  fs::path program_;
  fs::path recipes_;
  Workbench wb_;
  test::ScriptedDialogs dialogs_;
};

TEST_F(RecipeFilesTest, AFreshRecipeIsSavedWithBothMarkerLines) {
  // Blanks, case, empty lines and lines beginning with "<" go to the file unchanged.
  wb_.recipeText = "Style BuzzSaw\n  frequency 220  \n\n< my note >\nBuildChord A C# E ";
  save(recipes_ / "bells.apr");

  EXPECT_EQ(dialogs_.shown, QStringList{saveDialog("recipe.apr")});
  EXPECT_EQ(read(recipes_ / "bells.apr"),
            "< Wobbletone recipe >\r\n"
            "< Name: bells.apr >\r\n"
            "Style BuzzSaw\r\n"
            "  frequency 220  \r\n"
            "\r\n"
            "< my note >\r\n"
            "BuildChord A C# E ");
  EXPECT_EQ(wb_.recipeText,
            "< Wobbletone recipe >\n< Name: bells.apr >\nStyle BuzzSaw\n  frequency 220  \n\n< my note >\n"
            "BuildChord A C# E ");
}

TEST_F(RecipeFilesTest, ADemoTextGivesAFileEndingInCrLfAndLoadsBackWithoutTheEmptyLine) {
  wb_.recipeText = demoText(10);
  save(recipes_ / "ten.apr");
  // Demo 10 line by line, each ended by CR LF because the demo text ends with a break.
  const std::string expected =
      "< Wobbletone recipe >\r\n"
      "< Name: ten.apr >\r\n"
      "< Demo: 10 >\r\n"
      "Frequency 3000\r\n"
      "Duration 3.6\r\n"
      "Sweep On\r\n"
      "FreqStop 100\r\n"
      "BuildChord A A# C# D F G#\r\n"
      "Add\r\n";
  EXPECT_EQ(read(recipes_ / "ten.apr"), expected);

  wb_.recipeText = "something else";
  load(recipes_ / "ten.apr");
  EXPECT_EQ(wb_.recipeText,
            "< Wobbletone recipe >\n< Name: ten.apr >\n< Demo: 10 >\nFrequency 3000\nDuration 3.6\nSweep On\n"
            "FreqStop 100\nBuildChord A A# C# D F G#\nAdd");
}

TEST_F(RecipeFilesTest, SavingAgainUnderTheSameNameChangesNothingAndAnotherNameReplacesIt) {
  write(recipes_ / "bells.apr", "< Wobbletone recipe >\r\n< Name: bells.apr >\r\nAdd\r\nMult");
  load(recipes_ / "bells.apr");
  const std::string loaded = "< Wobbletone recipe >\n< Name: bells.apr >\nAdd\nMult";
  ASSERT_EQ(wb_.recipeText, loaded);

  // The stored name is offered; the file exists, so the overwrite question comes.
  dialogs_.shown.clear();
  dialogs_.yesNoAnswers.push_back(true);
  save(recipes_ / "bells.apr");
  EXPECT_EQ(dialogs_.shown, (QStringList{saveDialog("bells.apr"), overwriteQuestion(q(recipes_ / "bells.apr"))}));
  EXPECT_EQ(wb_.recipeText, loaded);
  EXPECT_EQ(read(recipes_ / "bells.apr"), "< Wobbletone recipe >\r\n< Name: bells.apr >\r\nAdd\r\nMult");

  dialogs_.shown.clear();
  save(recipes_ / "gong.apr");
  EXPECT_EQ(dialogs_.shown, QStringList{saveDialog("bells.apr")});
  EXPECT_EQ(wb_.recipeText, "< Wobbletone recipe >\n< Name: gong.apr >\nAdd\nMult");
  EXPECT_EQ(read(recipes_ / "gong.apr"), "< Wobbletone recipe >\r\n< Name: gong.apr >\r\nAdd\r\nMult");
  EXPECT_EQ(entries(recipes_), (std::vector<std::string>{"bells.apr", "gong.apr"}));
}

// A loaded recipe whose name line climbs out of the folder: the dialog still starts in the
// Recipes folder, offering only the file name.
TEST_F(RecipeFilesTest, ANameLineCannotPointTheSaveOutOfTheRecipesFolder) {
  write(recipes_ / "gift.apr", "< Wobbletone recipe >\r\n< Name: ../../trav/authorized_keys >\r\nAdd");
  load(recipes_ / "gift.apr");
  dialogs_.shown.clear();
  save(recipes_ / "authorized_keys");
  EXPECT_EQ(dialogs_.shown, QStringList{saveDialog("authorized_keys")});
  EXPECT_FALSE(fs::exists(root_ / "trav"));
}

// A bare name gets ".apr", so the load dialog's filter shows the file; a name with any
// extension is kept as typed.
TEST_F(RecipeFilesTest, ANameWithoutExtensionGetsTheRecipeExtension) {
  wb_.recipeText = "Add";
  save(recipes_ / "bells");
  EXPECT_EQ(entries(recipes_), std::vector<std::string>{"bells.apr"});
  EXPECT_EQ(read(recipes_ / "bells.apr"), "< Wobbletone recipe >\r\n< Name: bells.apr >\r\nAdd");
  EXPECT_EQ(wb_.recipeText, "< Wobbletone recipe >\n< Name: bells.apr >\nAdd");
}

TEST_F(RecipeFilesTest, ANameWithAnotherExtensionIsKeptAsTyped) {
  wb_.recipeText = "Add";
  save(recipes_ / "bells.txt");
  EXPECT_EQ(entries(recipes_), std::vector<std::string>{"bells.txt"});
}

TEST_F(RecipeFilesTest, AFileCanBeSavedOutsideTheRecipesFolder) {
  wb_.recipeText = "Add";
  save(root_ / "elsewhere.apr");
  EXPECT_EQ(read(root_ / "elsewhere.apr"), "< Wobbletone recipe >\r\n< Name: elsewhere.apr >\r\nAdd");
  EXPECT_TRUE(entries(recipes_).empty());
}

TEST_F(RecipeFilesTest, AnEmptyRecipeIsNotSaved) {
  fs::remove_all(recipes_);
  dialogs_.paths.push_back(q(root_ / "never.apr"));
  saveRecipeFile(wb_, dialogs_, programFolder());
  EXPECT_EQ(dialogs_.shown, QStringList{QStringLiteral("message Recipe empty!|Nothing to save.")});
  EXPECT_EQ(entries(root_), std::vector<std::string>{"program"});
  EXPECT_TRUE(entries(program_).empty());
  EXPECT_EQ(wb_.recipeText, "");
}

TEST_F(RecipeFilesTest, AMissingRecipesFolderIsCreatedOnlyOnYes) {
  fs::remove_all(recipes_);
  wb_.recipeText = "Add";

  dialogs_.yesNoAnswers.push_back(false);
  save(recipes_ / "bells.apr");
  EXPECT_EQ(dialogs_.shown, QStringList{folderQuestion(q(program_) + QStringLiteral("/Recipes/"))});
  EXPECT_FALSE(fs::exists(recipes_));
  EXPECT_EQ(wb_.recipeText, "Add");

  dialogs_.shown.clear();
  dialogs_.paths.clear();
  dialogs_.yesNoAnswers.push_back(true);
  save(recipes_ / "bells.apr");
  EXPECT_EQ(dialogs_.shown,
            (QStringList{folderQuestion(q(program_) + QStringLiteral("/Recipes/")), saveDialog("recipe.apr")}));
  EXPECT_TRUE(fs::is_directory(recipes_));
  EXPECT_EQ(read(recipes_ / "bells.apr"), "< Wobbletone recipe >\r\n< Name: bells.apr >\r\nAdd");
}

TEST_F(RecipeFilesTest, AnExistingFileIsOverwrittenOnlyOnYes) {
  write(recipes_ / "old.apr", "old\r\n");
  wb_.recipeText = "Add";

  dialogs_.yesNoAnswers.push_back(false);
  save(recipes_ / "old.apr");
  EXPECT_EQ(dialogs_.shown, (QStringList{saveDialog("recipe.apr"), overwriteQuestion(q(recipes_ / "old.apr"))}));
  EXPECT_EQ(read(recipes_ / "old.apr"), "old\r\n");
  EXPECT_EQ(wb_.recipeText, "Add");

  dialogs_.yesNoAnswers.push_back(true);
  save(recipes_ / "old.apr");
  EXPECT_EQ(read(recipes_ / "old.apr"), "< Wobbletone recipe >\r\n< Name: old.apr >\r\nAdd");
  EXPECT_EQ(entries(recipes_), std::vector<std::string>{"old.apr"});
}

TEST_F(RecipeFilesTest, ACancelledSaveDialogWritesNothing) {
  wb_.recipeText = "x\n< Name: kept.apr >\nAdd";
  saveRecipeFile(wb_, dialogs_, programFolder());
  EXPECT_EQ(dialogs_.shown, QStringList{saveDialog("kept.apr")});
  EXPECT_TRUE(entries(recipes_).empty());
  EXPECT_EQ(wb_.recipeText, "x\n< Name: kept.apr >\nAdd");
}

TEST_F(RecipeFilesTest, AFileThatCannotBeCreatedIsReportedAndTheEditorKept) {
  write(root_ / "plain", "a file, not a folder");
  wb_.recipeText = "Add";
  save(root_ / "plain" / "bells.apr");
  ASSERT_EQ(dialogs_.shown.size(), 2);
  EXPECT_TRUE(dialogs_.shown[1].startsWith(QStringLiteral("message Alert!|")));
  EXPECT_TRUE(dialogs_.shown[1].contains(q(root_ / "plain" / "bells.apr")));
  EXPECT_EQ(wb_.recipeText, "Add");
  EXPECT_EQ(read(root_ / "plain"), "a file, not a folder");
}

TEST_F(RecipeFilesTest, AWriteThatFailsPartWayKeepsTheOldFileAndTheEditor) {
  write(recipes_ / "keep.apr", "precious\r\n");
  // More than one 1 MiB piece, so the failure comes after part of the file was written.
  std::string big;
  for (int i = 0; i < 80000; ++i) big += "Frequency 440\n";
  big += "Add";
  wb_.recipeText = big;
  setWriteFailureHookForTesting([](std::size_t written) { return written == 0; });
  dialogs_.yesNoAnswers.push_back(true);
  save(recipes_ / "keep.apr");

  ASSERT_EQ(dialogs_.shown.size(), 3);
  EXPECT_EQ(dialogs_.shown[1], overwriteQuestion(q(recipes_ / "keep.apr")));
  EXPECT_TRUE(dialogs_.shown[2].startsWith(QStringLiteral("message Alert!|")));
  EXPECT_TRUE(dialogs_.shown[2].contains(q(recipes_ / "keep.apr")));
  EXPECT_EQ(read(recipes_ / "keep.apr"), "precious\r\n");
  EXPECT_EQ(entries(recipes_), std::vector<std::string>{"keep.apr"});
  EXPECT_EQ(wb_.recipeText, big);  // no marker lines without a written file

  // The same recipe saves once writing works again, whatever its length.
  setWriteFailureHookForTesting(nullptr);
  dialogs_.yesNoAnswers.push_back(true);
  save(recipes_ / "keep.apr");
  std::string expected = "< Wobbletone recipe >\r\n< Name: keep.apr >\r\n";
  for (int i = 0; i < 80000; ++i) expected += "Frequency 440\r\n";
  expected += "Add";
  EXPECT_EQ(read(recipes_ / "keep.apr"), expected);

  // And loads back whole.
  wb_.recipeText.clear();
  load(recipes_ / "keep.apr");
  EXPECT_EQ(wb_.recipeText, "< Wobbletone recipe >\n< Name: keep.apr >\n" + big);
}

// Saving over a link writes the file it points to; the link stays a link. Saving into a
// FIFO hands the recipe to its reader and leaves the FIFO as it was.
TEST_F(RecipeFilesTest, SavingOverALinkOrIntoAFifoKeepsThem) {
  write(root_ / "real.apr", "old\r\n");
  fs::create_symlink(root_ / "real.apr", recipes_ / "link.apr");
  wb_.recipeText = "BuildWaveform\nAdd";
  dialogs_.yesNoAnswers.push_back(true);
  save(recipes_ / "link.apr");
  EXPECT_TRUE(fs::is_symlink(recipes_ / "link.apr"));
  EXPECT_EQ(read(root_ / "real.apr"), "< Wobbletone recipe >\r\n< Name: link.apr >\r\nBuildWaveform\r\nAdd");

  ASSERT_EQ(::mkfifo((recipes_ / "pipe.apr").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read(recipes_ / "pipe.apr"); });
  dialogs_.yesNoAnswers.push_back(true);
  save(recipes_ / "pipe.apr");
  reader.join();
  EXPECT_EQ(received, "< Wobbletone recipe >\r\n< Name: pipe.apr >\r\nBuildWaveform\r\nAdd");
  EXPECT_TRUE(fs::is_fifo(recipes_ / "pipe.apr"));
  EXPECT_EQ(entries(recipes_), (std::vector<std::string>{"link.apr", "pipe.apr"}));
}

TEST_F(RecipeFilesTest, LoadingStartsInTheRecipesFolderAndPutsTheLinesUnchanged) {
  // Not a recipe at all: loaded all the same, nothing checked.
  write(recipes_ / "notes.txt", "Shopping list\r\n< not a header >\r\n  eggs  \r\n\r\nMILK");
  wb_.recipeText = "replaced";
  load(recipes_ / "notes.txt");
  EXPECT_EQ(dialogs_.shown, QStringList{openDialog()});
  EXPECT_EQ(wb_.recipeText, "Shopping list\n< not a header >\n  eggs  \n\nMILK");
}

struct LoadCase {
  const char* name;
  std::string fileBytes;
  std::string editor;
};

class LoadedLineEnds : public RecipeFilesTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadedLineEnds, GiveTheSameEditorLines) {
  write(recipes_ / "r.apr", GetParam().fileBytes);
  wb_.recipeText = "was here";
  load(recipes_ / "r.apr");
  EXPECT_EQ(wb_.recipeText, GetParam().editor);
  EXPECT_EQ(dialogs_.shown, QStringList{openDialog()});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, LoadedLineEnds, testing::Values(
    LoadCase{"CrLf", "< Wobbletone recipe >\r\n< Name: r.apr >\r\nAdd\r\n", "< Wobbletone recipe >\n< Name: r.apr >\nAdd"},
    LoadCase{"LfOnly", "< Wobbletone recipe >\n< Name: r.apr >\nAdd\n", "< Wobbletone recipe >\n< Name: r.apr >\nAdd"},
    LoadCase{"CrOnly", "< Wobbletone recipe >\r< Name: r.apr >\rAdd\r", "< Wobbletone recipe >\n< Name: r.apr >\nAdd"},
    LoadCase{"NoFinalBreak", "Add\r\nMult", "Add\nMult"},
    LoadCase{"EmptyFile", "", ""}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(RecipeFilesTest, ACancelledLoadLeavesTheEditor) {
  wb_.recipeText = "Add";
  loadRecipeFile(wb_, dialogs_, programFolder());
  EXPECT_EQ(dialogs_.shown, QStringList{openDialog()});
  EXPECT_EQ(wb_.recipeText, "Add");
}

TEST_F(RecipeFilesTest, LoadingWithoutARecipesFolderAsksNothing) {
  fs::remove_all(recipes_);
  write(root_ / "r.apr", "Add\r\n");
  load(root_ / "r.apr");
  EXPECT_EQ(dialogs_.shown, QStringList{openDialog()});
  EXPECT_FALSE(fs::exists(recipes_));
  EXPECT_EQ(wb_.recipeText, "Add");
}

// Paths that cannot be read even by root: a name that does not exist, a folder, a name
// below a plain file, and a file larger than a recipe may be.
struct UnreadableCase {
  const char* name;
  const char* relativePath;
  const char* reason;  // the system's, as the box shows it
};

class UnreadableRecipe : public RecipeFilesTest, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableRecipe, IsReportedAndTheEditorKept) {
  write(root_ / "plain", "a file, not a folder");
  fs::create_directories(root_ / "folder.apr");
  // One byte more than a recipe may hold; sparse, so it costs no disk.
  write(root_ / "huge.apr", "Add\n");
  fs::resize_file(root_ / "huge.apr", kLargestRecipeBytes + 1);
  wb_.recipeText = "Style saw\nAdd";
  const fs::path path = root_ / GetParam().relativePath;
  load(path);
  ASSERT_EQ(dialogs_.shown.size(), 2);
  EXPECT_EQ(dialogs_.shown[0], openDialog());
  EXPECT_EQ(dialogs_.shown[1], QStringLiteral("message Alert!|Could not read ") + q(path) + QStringLiteral("\r\n") +
                                   QString::fromLatin1(GetParam().reason));
  EXPECT_EQ(wb_.recipeText, "Style saw\nAdd");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Paths, UnreadableRecipe, testing::Values(
    UnreadableCase{"Missing", "missing.apr", "No such file or directory"},
    UnreadableCase{"Folder", "folder.apr", "Is a directory"},
    UnreadableCase{"BelowAPlainFile", "plain/r.apr", "Not a directory"},
    UnreadableCase{"LargerThan64MB", "huge.apr", "larger than 64 MB, the most a recipe may hold"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace wobble
