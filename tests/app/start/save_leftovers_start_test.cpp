// A start of the main window clears what cut-off saves left in the run directory, the
// program's temporary files, and leaves a user's copies and the files themselves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/support/MainWindowScene.h"

namespace sonivex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGone[] = {".qvdat.dll.sxtmp-sQmuNF", ".datlieb1.dll.sxtmp-F7PZ6V", ".datlieb2.dll.sxtmp-x0X0x0"};
constexpr const char* kKept[] = {"qvdat.dll.sQmuNF", "datlieb1.dll.backup", "qvdat.dll.201224", ".qvdat.dll.sxtmp-sQmuN"};

class SaveLeftoversStartTest : public testing::MainWindowScene {
protected:
    void prepare() override {
        for (const char* name : kGone) std::ofstream(fs::path(runDirectory()) / name) << std::string(4096, 'h');
        for (const char* name : kKept)
            std::ofstream(fs::path(runDirectory()) / name) << "keep";
    }
};

TEST_F(SaveLeftoversStartTest, AStartRemovesLeftoverTemporariesAndNothingElse) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(runDirectory())) names.insert(entry.path().filename().string());
    for (const char* gone : kGone) EXPECT_FALSE(names.contains(gone)) << gone;
    for (const char* kept : kKept)
        EXPECT_TRUE(names.contains(kept)) << kept;
}

}  // namespace
}  // namespace sonivex
