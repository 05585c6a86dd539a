// A start of the main window clears what cut-off saves left beside the program's files in
// the run directory, and leaves look-alikes and the files themselves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/support/MainWindowScene.h"

namespace sonivex {
namespace {

namespace fs = std::filesystem;

class SaveLeftoversStartTest : public testing::MainWindowScene {
protected:
    void prepare() override {
        for (const char* name : {"qvdat.dll.sQmuNF", "datlieb1.dll.F7PZ6V", "datlieb2.dll.x0X0x0"})
            std::ofstream(fs::path(runDirectory()) / name) << std::string(4096, 'h');
        for (const char* name : {"qvdat.dll.sQmuN", "notes.dll.F7PZ6V", "datlieb1.dll.F7PZ6V.txt"})
            std::ofstream(fs::path(runDirectory()) / name) << "keep";
    }
};

TEST_F(SaveLeftoversStartTest, AStartRemovesLeftoverTemporariesAndNothingElse) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(runDirectory())) names.insert(entry.path().filename().string());
    for (const char* gone : {"qvdat.dll.sQmuNF", "datlieb1.dll.F7PZ6V", "datlieb2.dll.x0X0x0"})
        EXPECT_FALSE(names.contains(gone)) << gone;
    for (const char* kept : {"qvdat.dll.sQmuN", "notes.dll.F7PZ6V", "datlieb1.dll.F7PZ6V.txt"})
        EXPECT_TRUE(names.contains(kept)) << kept;
}

}  // namespace
}  // namespace sonivex
