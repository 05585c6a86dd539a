#include "layout/IncludeCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/temp_folder.h"

namespace testutil {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

// Paths under src/ and their text.
using Files = std::vector<std::pair<std::string, std::string>>;

const std::vector<std::string> kLayers{"platform", "base", "ui", "app"};

// The application's folders, lowest first: the stored files and the engine, the global
// objects, the frame every window is built from, the start-up values and the settings page,
// the menus and pictures in the skin colour, the board's services, the small windows and
// the exit save, the online page and the site's services, the main window, the start-up.
const std::vector<std::string> kAppFolders{"core",  "globals", "frame",  "settings", "skin",
                                           "board", "windows", "online", "main",     "start"};

// A small tree laid out as src/ is: headers with their sources, split sources, headers
// without a source, includes beside the file and from the root, a library header written
// with quotes, each layer including the ones below, the program's entry in the root.
Files cleanTree() {
    return {
        {"platform/gdi/gdi.h", "#pragma once\n"},
        {"platform/gdi/blit.cpp", "#include \"platform/gdi/gdi.h\"\n"},
        {"platform/gdiplus/fonts.h", "#pragma once\n#include \"platform/gdi/gdi.h\"\n"},
        {"platform/gdiplus/fonts.cpp", "#include \"platform/gdiplus/fonts.h\"\n#include \"fontconfig.h\"\n"},
        {"platform/gdiplus/text.h", "#pragma once\n#include \"fonts.h\"\n"},
        {"platform/gdiplus/text.cpp", "#include \"platform/gdiplus/text.h\"\n"},
        {"base/Buffer.h", "#pragma once\n"},
        {"base/Buffer.cpp", "#include \"base/Buffer.h\"\n\n#include \"platform/gdi/gdi.h\"\n"},
        {"base/Pool.h", "#pragma once\n"},
        {"base/Pool.cpp", "#include \"base/Pool.h\"\n"},
        {"base/Queue.h", "#pragma once\n"},
        {"base/Queue.cpp", "#include \"base/Queue.h\"\n"},
        // The list view's split source includes a header that includes the list view's: a
        // split source is a module of its own, so this closes no cycle.
        {"ui/listview/ListViewElement.h", "#pragma once\n#include \"base/Buffer.h\"\n"},
        {"ui/listview/listview_hit.cpp", "#include \"ui/core/Host.h\"\n#include \"ui/listview/ListViewElement.h\"\n"},
        {"ui/core/Host.h", "#pragma once\n  #  include \"ui/listview/ListViewElement.h\"\n"},
        {"ui/core/Host.cpp", "#include \"ui/core/Host.h\"\n"},
        {"app/Settings.h", "#pragma once\n"},
        {"app/Board.h", "#pragma once\n"},
        {"app/Board.cpp", "#include \"app/Board.h\"\n#include \"platform/gdiplus/text.h\"\n#include \"ui/core/Host.h\"\n"},
        // The application's folders, each including its own and the ones below it.
        {"app/core/SaveLeftovers.h", "#pragma once\n"},
        {"app/core/SaveLeftovers.cpp", "#include \"app/core/SaveLeftovers.h\"\n\n#include \"ui/core/Host.h\"\n"},
        {"app/board/Autosave.h", "#pragma once\n#include \"../core/SaveLeftovers.h\"\n"},
        {"app/main/Navigation.h", "#pragma once\n"},
        {"app/main/Navigation.cpp", "#include \"app/main/Navigation.h\"\n#include \"app/board/Autosave.h\"\n"},
        {"main.cpp", "#include \"app/Board.h\"\n#include \"app/main/Navigation.h\"\n#include <string>\n"},
    };
}

// The clean tree with some files replaced or added.
Files plant(Files files, const Files& changes) {
    for (const auto& [path, text] : changes) {
        auto it = std::find_if(files.begin(), files.end(), [&](const auto& file) { return file.first == path; });
        if (it != files.end()) it->second = text;
        else files.emplace_back(path, text);
    }
    return files;
}

// The tree written under a temporary src/ for the time a check runs.
class WrittenTree {
public:
    explicit WrittenTree(const Files& files) : root_(fs::path(folder_.path()) / "src") {
        for (const auto& [path, text] : files) {
            fs::create_directories((root_ / path).parent_path());
            std::ofstream(root_ / path) << text;
        }
    }
    const fs::path& root() const { return root_; }

private:
    TempFolder folder_;
    fs::path root_;
};

IncludeFindings checkTree(const Files& files) { return checkIncludes(WrittenTree(files).root(), kLayers); }

IncludeFindings checkAppOrder(const Files& files) {
    return checkFolderOrder(WrittenTree(files).root(), "app", kAppFolders);
}

TEST(IncludeLayout, ACleanTreePasses) {
    const Files tree = cleanTree();
    const IncludeFindings findings = checkTree(tree);
    EXPECT_EQ(findings.filesRead, tree.size());
    EXPECT_TRUE(findings.clean()) << findings.text();
    EXPECT_EQ(findings.text(), "");

    const IncludeFindings order = checkAppOrder(tree);
    EXPECT_EQ(order.filesRead, 8u) << "the files under app/";
    EXPECT_TRUE(order.clean()) << order.text();
}

TEST(IncludeLayout, APlantedCycleIsNamedWithTheIncludeLineOfEachEdge) {
    struct Case {
        const char* name;
        Files changes;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"a header and its source against another module",
         {{"platform/gdiplus/fonts.cpp", "#include \"platform/gdiplus/fonts.h\"\n#include \"platform/gdiplus/text.h\"\n"}},
         {"cycle among modules: platform/gdiplus/fonts.h -> platform/gdiplus/text.h -> platform/gdiplus/fonts.h",
          "\n  src/platform/gdiplus/fonts.cpp:2 includes \"platform/gdiplus/text.h\"",
          "\n  src/platform/gdiplus/text.h:2 includes \"fonts.h\""}},
        {"an include resolved beside the file",
         {{"platform/gdiplus/fonts.cpp", "#include \"fonts.h\"\n\n#include \"text.h\"\n"}},
         {"cycle among modules: platform/gdiplus/fonts.h -> platform/gdiplus/text.h -> platform/gdiplus/fonts.h",
          "src/platform/gdiplus/fonts.cpp:3 includes \"text.h\""}},
        {"the shortest cycle of three modules tied together",
         {{"base/Buffer.cpp", "#include \"base/Buffer.h\"\n#include \"base/Queue.h\"\n"},
          {"base/Queue.h", "#pragma once\n#include \"base/Pool.h\"\n"},
          {"base/Pool.cpp", "#include \"base/Pool.h\"\n#include \"base/Buffer.h\"\n"},
          {"base/Queue.cpp", "#include \"base/Queue.h\"\n#include \"base/Buffer.h\"\n"}},
         {"cycle among modules: base/Buffer.h -> base/Queue.h -> base/Buffer.h",
          "src/base/Buffer.cpp:2 includes \"base/Queue.h\"", "src/base/Queue.cpp:2 includes \"base/Buffer.h\"",
          "on cycles with them as well: base/Pool.h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IncludeFindings findings = checkTree(plant(cleanTree(), c.changes));
        ASSERT_EQ(findings.cycles.size(), 1u) << findings.text();
        for (const std::string& part : c.expected) EXPECT_THAT(findings.cycles[0], HasSubstr(part));
        EXPECT_TRUE(findings.backIncludes.empty()) << findings.text();
    }
}

TEST(IncludeLayout, AnIncludeFromALowerLayerIntoAHigherOneIsNamed) {
    struct Case {
        Files changes;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{{"platform/gdi/blit.cpp", "#include \"platform/gdi/gdi.h\"\n#include \"ui/core/Host.h\"\n"}},
         "back-include: src/platform/gdi/blit.cpp:2 includes \"ui/core/Host.h\": platform may not include ui"},
        {{{"base/Pool.h", "#pragma once\n\n#include \"app/Settings.h\"\n"}},
         "back-include: src/base/Pool.h:3 includes \"app/Settings.h\": base may not include app"},
        {{{"ui/core/Host.cpp", "#include \"../../app/Settings.h\"\n"}},
         "back-include: src/ui/core/Host.cpp:1 includes \"../../app/Settings.h\": ui may not include app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const IncludeFindings findings = checkTree(plant(cleanTree(), c.changes));
        ASSERT_EQ(findings.backIncludes.size(), 1u) << findings.text();
        EXPECT_THAT(findings.backIncludes[0], HasSubstr(c.expected));
        EXPECT_TRUE(findings.cycles.empty()) << findings.text();
    }
}

TEST(IncludeLayout, AnIncludeAgainstTheOrderOfALayersFoldersIsNamed) {
    struct Case {
        const char* layer;
        std::vector<std::string> folders;
        Files changes;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"app", kAppFolders,
         {{"app/core/SaveLeftovers.cpp",
           "#include \"app/core/SaveLeftovers.h\"\n\n#include \"app/main/Navigation.h\"\n"}},
         "back-include: src/app/core/SaveLeftovers.cpp:3 includes \"app/main/Navigation.h\": app/core may not "
         "include app/main (folders of app, lowest first: core, "},
        {"app", kAppFolders,
         {{"app/board/Autosave.h", "#pragma once\n#include \"../main/Navigation.h\"\n"}},
         "back-include: src/app/board/Autosave.h:2 includes \"../main/Navigation.h\": app/board may not include "
         "app/main"},
        // A file directly in the layer's folder stands above its folders, as main.cpp above the layers.
        {"app", kAppFolders,
         {{"app/main/Navigation.h", "#pragma once\n#include \"app/Settings.h\"\n"}},
         "back-include: src/app/main/Navigation.h:2 includes \"app/Settings.h\": app/main may not include the "
         "files of app"},
        // Any layer takes an order of its own: in the clean tree ui/core includes ui/listview.
        {"ui", {"core", "listview"}, {},
         "back-include: src/ui/core/Host.h:2 includes \"ui/listview/ListViewElement.h\": ui/core may not include "
         "ui/listview (folders of ui, lowest first: core, listview)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const WrittenTree tree(plant(cleanTree(), c.changes));
        const IncludeFindings findings = checkFolderOrder(tree.root(), c.layer, c.folders);
        ASSERT_EQ(findings.backIncludes.size(), 1u) << findings.text();
        EXPECT_THAT(findings.backIncludes[0], HasSubstr(c.expected));
        EXPECT_TRUE(findings.outsideLayers.empty()) << findings.text();
        // Between the four layers the planted include runs downward or within one.
        EXPECT_TRUE(checkIncludes(tree.root(), kLayers).backIncludes.empty());
    }
}

TEST(IncludeLayout, AFileOfALayerInAFolderItsOrderLeavesOutIsNamed) {
    const IncludeFindings findings =
        checkAppOrder(plant(cleanTree(), {{"app/tools/Gen.cpp", "#include \"app/core/SaveLeftovers.h\"\n"}}));
    ASSERT_EQ(findings.outsideLayers.size(), 1u) << findings.text();
    EXPECT_THAT(findings.outsideLayers[0], HasSubstr("src/app/tools/Gen.cpp: in no folder of the order (folders of app"));
    EXPECT_TRUE(findings.backIncludes.empty()) << findings.text();
}

TEST(IncludeLayout, AFileInAFolderThatIsNoLayerIsNamed) {
    const IncludeFindings findings = checkTree(plant(cleanTree(), {{"tools/gen.cpp", "#include \"app/Board.h\"\n"}}));
    ASSERT_EQ(findings.outsideLayers.size(), 1u) << findings.text();
    EXPECT_THAT(findings.outsideLayers[0], HasSubstr("src/tools/gen.cpp: in no layer"));
}

// The component library's folders, lowest first: drawing, the element and host core, the
// host window, the controls, the list view, and the group list and containers on it.
TEST(IncludeLayout, TheComponentLibrarysFoldersIncludeOnlyDownward) {
    const std::vector<std::string> uiFolders{"draw",     "core",      "window",    "controls",
                                             "listview", "grouplist", "containers"};
    const IncludeFindings findings = checkFolderOrder(fs::path(SX_SOURCE_DIR) / "src", "ui", uiFolders);
    ASSERT_GT(findings.filesRead, 0u) << "no headers or sources under " SX_SOURCE_DIR "/src/ui";
    EXPECT_TRUE(findings.clean()) << findings.text();
}

TEST(IncludeLayout, TheSourceTreeHasNoCycleAndNoBackInclude) {
    const IncludeFindings findings = checkIncludes(fs::path(SX_SOURCE_DIR) / "src", kLayers);
    ASSERT_GT(findings.filesRead, 0u) << "no headers or sources under " SX_SOURCE_DIR "/src";
    EXPECT_TRUE(findings.clean()) << findings.text();
}

TEST(IncludeLayout, TheApplicationsFoldersIncludeOnlyDownward) {
    const IncludeFindings findings = checkFolderOrder(fs::path(SX_SOURCE_DIR) / "src", "app", kAppFolders);
    ASSERT_GT(findings.filesRead, 0u) << "no headers or sources under " SX_SOURCE_DIR "/src/app";
    EXPECT_TRUE(findings.clean()) << findings.text();
}

}  // namespace
}  // namespace testutil
