// What a combo box and a scroll panel are when built: their member objects complete in
// declaration order (the drop-down window, its list, the edit; the two bars), their own
// initialisers last, and nothing created, listed or open.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/containers/ComboBox.h"
#include "ui/containers/ScrollPanel.h"
#include "ui/draw/ConstructionTrace.h"

namespace sonivex {
namespace {

// Every initialiser run while it lives, with the object it ran on.
class TraceRecorder {
public:
    TraceRecorder() {
        setConstructionSink([this](std::string_view name, const void* object) {
            names.emplace_back(name);
            objects.push_back(object);
        });
    }
    ~TraceRecorder() { setConstructionSink(nullptr); }
    std::map<std::string, int> counts() const {
        std::map<std::string, int> byName;
        for (const std::string& name : names) ++byName[name];
        return byName;
    }
    // The position of the last initialiser that ran on the object; -1 when none did.
    int lastOn(const void* object) const {
        for (int i = static_cast<int>(objects.size()) - 1; i >= 0; --i)
            if (objects[static_cast<std::size_t>(i)] == object) return i;
        return -1;
    }
    int firstOn(const void* object) const {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == object) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> names;
    std::vector<const void*> objects;
};

TEST(ComboConstruction, MembersAreBuiltWholeInOrderAndTheComboBoxLast) {
    TraceRecorder trace;
    ComboBoxElement combo;
    EXPECT_EQ(trace.names.size(), 70u);
    EXPECT_EQ(trace.counts(), (std::map<std::string, int>{{"initialize", 31},
                                                         {"initWorkerTimer", 12},
                                                         {"initComponentBase", 12},
                                                         {"initElementBase", 11},
                                                         {"initHostWindow", 1},
                                                         {"initTextBoxElement", 2},
                                                         {"initListViewElement", 1}}));
    ASSERT_GE(trace.names.size(), 2u);
    EXPECT_EQ(trace.names[trace.names.size() - 2], "initComponentBase");
    EXPECT_EQ(trace.objects[trace.objects.size() - 2], &combo);
    EXPECT_EQ(trace.names.back(), "initElementBase");
    EXPECT_EQ(trace.objects.back(), &combo);
    // The drop-down window is complete before its list begins, the list before the edit.
    EXPECT_LT(trace.lastOn(&combo.dropHost()), trace.firstOn(&combo.dropList().skinRecord()));
    EXPECT_LT(trace.lastOn(&combo.dropList()), trace.firstOn(&combo.edit().skinRecord()));
    EXPECT_LT(trace.lastOn(&combo.edit()), trace.firstOn(&combo));

    EXPECT_EQ(combo.itemCount(), 0);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_FALSE(combo.dropHost().getHwnd());
    EXPECT_EQ(combo.dropOpen(), 0);
    EXPECT_EQ(combo.listFont().face, "");
    EXPECT_EQ(combo.buttonRect(), platform::Rect{});
    EXPECT_EQ(combo.iconRect(), platform::Rect{});
    EXPECT_EQ(combo.editRect(), platform::Rect{});
}

TEST(ComboConstruction, AScrollPanelBuildsItsTwoBarsThenItself) {
    TraceRecorder trace;
    ScrollPanelElement panel;
    EXPECT_LT(trace.lastOn(&panel.verticalBar()), trace.firstOn(&panel.horizontalBar().skinRecord()));
    EXPECT_LT(trace.lastOn(&panel.horizontalBar()), trace.firstOn(&panel));
    ASSERT_GE(trace.names.size(), 2u);
    EXPECT_EQ(trace.names.back(), "initElementBase");
    EXPECT_EQ(trace.objects.back(), &panel);
    EXPECT_TRUE(panel.children().empty());
    EXPECT_EQ(panel.isCreated(), 0);
}

}  // namespace
}  // namespace sonivex
