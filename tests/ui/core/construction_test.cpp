/*
 * Checks the order in which element objects are built and the state they are left in. A recorder
 * installs itself as the construction sink and keeps the name and object address of the
 * initialiser runs reported there. The first test builds a composite, then a host window, and
 * compares whole sequences, so order and identity both count. The second needs no recorder: it
 * reads the defaults of two fresh elements.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/draw/ConstructionTrace.h"
#include "ui/controls/CaptionToolbar.h"
#include "ui/core/ElementBase.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using testing::TestElement;

// Notes every initialiser run while it is alive, with the object it ran on.
class TraceRecorder {
public:
    // The callback captures this, so the recorder must stay at one address while installed. The
    // name is copied because a string_view does not own its characters.
    TraceRecorder() {
        setConstructionSink([this](std::string_view name, const void* object) {
            steps.push_back({std::string(name), object});
        });
    }
    // Without this reset the sink would keep a callback into a destroyed recorder, and the next
    // reported step would write through a dangling pointer.
    ~TraceRecorder() { setConstructionSink(nullptr); }

    struct Step {
        std::string name;
        const void* object;
        // Equality covers the address too, so the right initialiser on the wrong object still
        // fails the comparison.
        friend bool operator==(const Step&, const Step&) = default;
    };
    std::vector<Step> steps;
};

// An element that embeds another, as a combo box embeds its list and text box.
class Composite final : public ElementBase {
public:
    Composite() {
        // Bases and members are complete before a constructor body runs, so the steps of inner
        // precede these two in the trace.
        initComponentBase();
        initElementBase();
    }
    const WorkerTimer& ownWorker() const { return worker_; }
    TestElement inner;
};

TEST(Construction, InitialisersRunMembersFirstThenBaseFirst) {
    TraceRecorder trace;
    Composite composite;
    using Step = TraceRecorder::Step;
    const std::vector<Step> expected = {
        {"initialize", &composite.skinRecord()},
        {"initWorkerTimer", &composite.ownWorker()},
        {"initialize", &composite.inner.skinRecord()},
        {"initWorkerTimer", &composite.inner.worker()},
        {"initComponentBase", &composite.inner},
        {"initElementBase", &composite.inner},
        {"initComponentBase", &composite},
        {"initElementBase", &composite},
    };
    EXPECT_EQ(trace.steps, expected);

    // Drops the composite's steps so that the next comparison sees the host's sequence alone.
    trace.steps.clear();
    HostWindow host;
    // The caption toolbar is built complete, item face included, before the host's
    // background skin and its own initialisers.
    const ToolbarElement* toolbar = &static_cast<const CaptionToolbar&>(host.captionButtons());
    EXPECT_EQ(trace.steps, (std::vector<Step>{{"initialize", &host.skinRecord()},
                                              {"initWorkerTimer", &host.worker()},
                                              {"initialize", &toolbar->skinRecord()},
                                              {"initWorkerTimer", &toolbar->worker()},
                                              {"initialize", &toolbar->itemSkin()},
                                              {"initComponentBase", toolbar},
                                              {"initElementBase", toolbar},
                                              {"initialize", &host.backgroundSkin()},
                                              {"initComponentBase", &host},
                                              {"initHostWindow", &host}}));
}

TEST(Construction, ANewElementIsCompleteEmptyAndUnattached) {
    TestElement a;
    TestElement b;
    for (TestElement* e : {&a, &b}) {
        EXPECT_TRUE(e->children().empty());
        EXPECT_EQ(e->skinRecord().isSet(), 0);
        EXPECT_FALSE(e->worker().running());
        EXPECT_FALSE(e->worker().stopFlag());
        EXPECT_TRUE(e->animations().empty());
        EXPECT_TRUE(e->ownThunks().empty());
        EXPECT_EQ(e->getIndex(), 0);
        EXPECT_EQ(e->isCreated(), 0);
        EXPECT_EQ(e->getCaptionText(), "");
        EXPECT_EQ(e->tagText(), "");
        EXPECT_EQ(e->getHostRect(), platform::Rect{});
        EXPECT_EQ(e->backColor(), 0);
        for (int kind = 0; kind < kEventKindCount; ++kind) EXPECT_EQ(e->storedHandler(kind), 0);
    }
    // Distinct members: nothing is shared between two objects.
    EXPECT_NE(&a.worker(), &b.worker());
    EXPECT_NE(&a.skinRecord(), &b.skinRecord());
}

}  // namespace
}  // namespace sonivex
