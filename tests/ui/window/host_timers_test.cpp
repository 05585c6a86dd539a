// The host's timed work and drops: the background fade's frames, the mouse-rest routine,
// and dropped files reaching the drop routine.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;
using testing::TestElement;

class FadeRecordingHost final : public HostWindow {
public:
    std::vector<int> frames;

protected:
    void drawFadeFrame(int alpha) override { frames.push_back(alpha); }
};

class HostTimers : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        HostCreateArgs args;
        args.x = 0, args.y = 0, args.width = 300, args.height = 200;
        args.backgroundColor = 0x101010;
        args.acceptFiles = 1;
        w = host.create(args);
        ASSERT_TRUE(w);
        pump();
    }
    void advance(int ms) {
        for (int i = 0; i < ms; i += 10) {
            clock_->advance(10);
            pump();
        }
    }

    FadeRecordingHost host;
    Hwnd w;
};

TEST_F(HostTimers, AFadeDrawsTenFramesAndThenClearsItsState) {
    host.startFade(60);
    EXPECT_EQ(GetProp(w, prop::Fc_Bjjbz), 1);
    advance(1000);
    EXPECT_EQ(host.frames, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250}));
    for (const char* name : {prop::Fc_Bjjbz, prop::Fc_Jbcj, prop::Fc_Jbtmd}) EXPECT_EQ(GetProp(w, name), 0) << name;
}

TEST_F(HostTimers, TheMouseRestRoutineTicksUntilTheNextMessage) {
    TestElement e;
    ASSERT_EQ(e.create(w, 0, {100, 50, 200, 150}), 1);
    RecordingRoutine rest(0, 5);
    SendMessage(w, EVT_SET_MOUSE_STAY_HANDLER, static_cast<WPARAM>(rest.handle), 0);
    // The first move asks for hover tracking, and the hover message that follows stops the
    // timer; the next move starts it for good.
    headless::mouseMove({129, 69});
    pump();
    advance(10);
    rest.calls.clear();
    headless::mouseMove({130, 70});
    pump();
    advance(30);
    ASSERT_GE(rest.calls.size(), 2u);
    // Over an element the position is the element's own; the elapsed time leaves out the first tick.
    EXPECT_EQ(rest.calls[0], (std::vector<std::intptr_t>{w.raw(), 1, 30, 20, 0}));
    EXPECT_EQ(rest.calls[1], (std::vector<std::intptr_t>{w.raw(), 1, 30, 20, 10}));
    const std::size_t before = rest.calls.size();
    // A message other than a timer's stops it, once the last one handled was not a tick.
    SendMessage(w, WM_KEYDOWN, 'A', 0);
    SendMessage(w, WM_KEYUP, 'A', 0);
    advance(50);
    EXPECT_EQ(rest.calls.size(), before);
}

TEST_F(HostTimers, EveryDroppedPathReachesTheRoutineWholeWithTheElementUnderTheDrop) {
    TestElement e;
    ASSERT_EQ(e.create(w, 0, {100, 50, 200, 150}), 1);
    std::vector<std::string> paths;
    std::vector<std::intptr_t> elements;
    const std::intptr_t routine = RegisterCallable(
        [&](const std::intptr_t* args, int) {
            paths.emplace_back(reinterpret_cast<const char*>(args[1]));
            elements.push_back(args[3]);
            return std::intptr_t{0};
        },
        4);
    host.setDropFilesHandler(routine);
    const std::string longPath = "/tmp/" + std::string(300, 'x') + ".mp3";
    const std::vector<std::string> dropped{"/tmp/a.mp3", longPath, "/tmp/c.wav"};
    headless::mouseMove({150, 100});
    headless::dropFiles({150, 100}, dropped, w);
    pump();
    EXPECT_EQ(paths, dropped);
    EXPECT_EQ(elements, (std::vector<std::intptr_t>{1, 1, 1}));
    ReleaseCallable(routine);
}

}  // namespace
}  // namespace sonivex
