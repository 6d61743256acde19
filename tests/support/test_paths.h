#pragma once
// Where the tests find the built programs and the files of the source tree. They are set in
// one small generated file (test_paths.cpp in the build tree) rather than in the compile
// flags, so that no other object of the tests depends on the folder the tree was cloned
// into, and a clone elsewhere finds all of them in the compiler cache.

namespace wobble::test {

extern const char* const kWobbletoneProgram;  // the built `wobbletone`
extern const char* const kScreenshotTool;     // the built screenshot tool
extern const char* const kSourceTree;         // the top of the source tree
extern const char* const kFixturesFolder;     // tests/fixtures
extern const char* const kTestRecipesFolder;  // tests/recipes
extern const char* const kTestBuildFolder;    // the tests' folder in the build tree
extern const char* const kSaveProbe;          // one save in a process of its own

}  // namespace wobble::test
