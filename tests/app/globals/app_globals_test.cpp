#include "app/globals/AppGlobals.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/ProgramEntry.h"
#include "app/start/MainStartup.h"
#include "ui/containers/MessageDialog.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/ConstructionTrace.h"

namespace sonivex {
namespace {

// Every initialiser run while it lives, with the object it ran on.
class TraceRecorder {
public:
    TraceRecorder() {
        setConstructionSink([this](std::string_view, const void* object) { objects.push_back(object); });
    }
    ~TraceRecorder() { setConstructionSink(nullptr); }
    std::vector<const void*> objects;
};

template <typename T>
struct ElementOf {
    using type = T;
    static constexpr int count = 1;
};
template <typename T, std::size_t N>
struct ElementOf<std::array<T, N>> {
    using type = T;
    static constexpr int count = static_cast<int>(N);
};

// A built row: where it lies, how many objects it holds, and how long the construction
// trace of one such object is when it is built alone.
struct BuiltRow {
    std::string name;
    const char* begin = nullptr;
    std::size_t bytes = 0;
    int count = 0;
    int loneTrace = 0;
};

template <typename T>
BuiltRow builtRow(const char* name, const T& row) {
    using Element = typename ElementOf<T>::type;
    int lone = 0;
    {
        TraceRecorder trace;
        auto alone = std::make_unique<Element>();
        lone = static_cast<int>(trace.objects.size());
    }
    return {name, reinterpret_cast<const char*>(&row), sizeof(T), ElementOf<T>::count, lone};
}

std::vector<BuiltRow> builtRows(const AppGlobals& g) {
    std::vector<BuiltRow> rows;
#define SX_BUILT_ROW(name) rows.push_back(builtRow(#name, g.name));
    SX_APP_GLOBAL_ROWS(SX_BUILT_ROW)
#undef SX_BUILT_ROW
    return rows;
}

// The registry's rows that the program's record holds, by their place in the registry,
// with their declared counts. The rows between them belong to the component library (7
// to 10, 33, 34, 38) or keep no state here (39, 40: the tinting keeps no scratch).
struct RegistryRow {
    int number;
    const char* name;
    int count;
};
constexpr RegistryRow kRegistry[] = {
    {1, "soundLists", 3},         {2, "soundGroupList", 1},        {3, "playerEngine", 1},
    {4, "playProgressBar", 1},    {5, "miniWindowFrame", 1},       {6, "popupMenus", 7},
    {11, "mainFrame", 1},         {12, "mainPictures", 16},        {13, "mainButtons", 20},
    {14, "mainSkins", 10},        {15, "mainTextBoxes", 2},        {16, "titleBarImages", 1},
    {17, "titleBarToolbar", 1},   {18, "pageTabs", 1},             {19, "searchAnimation", 1},
    {20, "hotTagFrames", 7},      {21, "mainLabels", 31},          {22, "linkLabels", 5},
    {23, "navButtons", 8},        {24, "mainCombos", 2},           {25, "optionSwitches", 11},
    {26, "volumeSlider", 1},      {27, "skinColourPicker", 1},     {28, "menuImageLists", 4},
    {29, "shadowImage5", 1},      {30, "shadowImage10", 1},        {31, "settingsPanels", 3},
    {32, "settingsMovableTexts", 8}, {35, "hotTagLinks", 40},      {36, "hotkeyIds", 100},
    {37, "skinIcons", 20},        {41, "inputBoxFrame", 1},        {42, "inputBoxPicture", 1},
    {43, "inputBoxLabels", 3},    {44, "inputBoxButtons", 2},      {45, "inputBoxEdit", 1},
    {46, "updateFrame", 1},       {47, "manualDownloadButton", 1}, {48, "linksFrame", 1},
    {49, "playerConfig", 1},      {50, "miniPictures", 2},         {51, "miniSlotSwitches", 6},
    {52, "miniSlotTexts", 6},     {53, "miniButtons", 2},          {54, "miniSoundCombo", 1},
    {55, "carouselFrame", 1},     {56, "updatePicture", 1},        {57, "updateTextBox", 1},
    {58, "updateProgressBar", 1}, {59, "updateLabels", 3},         {60, "transferOptions", 1},
    {61, "updateTask", 1},        {62, "carouselCounters", 2},
    {63, "linksButtons", 8},
};

class AppGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        freeGlobals();
        freeMessageDialogs();
        freeModuleGlobals();
        resetStartupForTesting();
        installStartupServices();
    }
    void TearDown() override {
        exitRoutine();
        resetStartupForTesting();
    }
};

TEST_F(AppGlobalsTest, StartUpBuildsEveryRowOnceInRegistryOrder) {
    std::vector<const void*> traced;
    {
        TraceRecorder trace;
        initAllGlobals();
        traced = trace.objects;
    }
    ASSERT_TRUE(globalsBuilt());
    const std::vector<BuiltRow> rows = builtRows(globals());

    // The record's rows are the registry's, in its order and with its counts, then the
    // members the registry does not list (the program's plain values, the carousel band's
    // picture), and they lie one after another with no member between them.
    const std::vector<std::string> beyond = {"values", "carouselPicture"};
    ASSERT_EQ(rows.size(), std::size(kRegistry) + beyond.size());
    for (std::size_t i = 0; i < beyond.size(); ++i) EXPECT_EQ(rows[std::size(kRegistry) + i].name, beyond[i]);
    for (std::size_t i = 0; i < std::size(kRegistry); ++i) {
        SCOPED_TRACE("row " + std::to_string(kRegistry[i].number) + " " + kRegistry[i].name);
        EXPECT_EQ(rows[i].name, kRegistry[i].name);
        EXPECT_EQ(rows[i].count, kRegistry[i].count);
        const char* end = rows[i].begin + rows[i].bytes;
        EXPECT_GE(rows[i + 1].begin, end);
        EXPECT_LT(rows[i + 1].begin - end, 16) << "a member lies between this row and the next";
    }

    // Every object of the trace belongs to a row (an object a row keeps on the heap counts
    // for the row whose object comes next, since a holder's own initialisers end its
    // construction), rows never interleave, and each row's share is its count times the
    // trace of one object built alone: nothing is shared, skipped or built lazily.
    std::vector<int> share(rows.size(), 0);
    int pending = 0, last = 0;
    for (const void* object : traced) {
        const char* at = static_cast<const char*>(object);
        int row = -1;
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (at >= rows[r].begin && at < rows[r].begin + rows[r].bytes) row = static_cast<int>(r);
        if (row < 0) {
            ++pending;
            continue;
        }
        EXPECT_GE(row, last) << rows[static_cast<std::size_t>(row)].name << " built again after "
                             << rows[static_cast<std::size_t>(last)].name;
        last = row;
        share[static_cast<std::size_t>(row)] += 1 + pending;
        pending = 0;
    }
    const int dialogTrace = pending;  // the pool's dialog comes after the record
    int total = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].name);
        EXPECT_EQ(share[r], rows[r].count * rows[r].loneTrace);
        total += share[r];
    }
    int loneDialog = 0;
    {
        TraceRecorder trace;
        MessageDialog alone;
        loneDialog = static_cast<int>(trace.objects.size());
    }
    EXPECT_EQ(dialogTrace, loneDialog);
    EXPECT_EQ(total + dialogTrace, static_cast<int>(traced.size()));
    std::cout << "construction trace: " << traced.size() << " initialiser calls, " << dialogTrace
              << " of them the message dialog\n";

    // The plain arrays and the library's rows as built.
    EXPECT_EQ(messageDialogs().size(), 1u);
    EXPECT_EQ(hostTable().count(), 0);
    EXPECT_TRUE(uiLibrary().hostKeyCodes.empty());
    for (int id : globals().hotkeyIds) EXPECT_EQ(id, 0);
    for (const std::string& icon : globals().skinIcons) EXPECT_TRUE(icon.empty());
    EXPECT_FALSE(globals().mainFrame.isCreated());
}

TEST_F(AppGlobalsTest, BuiltOnceAndFreedWithEveryDialogThePoolGrewTo) {
    initAllGlobals();
    ASSERT_TRUE(globalsBuilt());
    AppGlobals* first = &globals();
    first->values.inputResult = "kept";
    initGlobals();
    EXPECT_EQ(&globals(), first);
    EXPECT_EQ(globals().values.inputResult, "kept");

    // Dialogs added at run time go with the one start-up built (the sanitizer run sees
    // any that stays behind).
    messageDialogs().push_back(std::make_unique<MessageDialog>());
    messageDialogs().push_back(std::make_unique<MessageDialog>());
    exitRoutine();
    EXPECT_FALSE(globalsBuilt());
    EXPECT_TRUE(messageDialogs().empty());
    EXPECT_FALSE(moduleGlobalsReady());
    exitRoutine();  // a second teardown finds nothing to free
    EXPECT_FALSE(globalsBuilt());
}

}  // namespace
}  // namespace sonivex
