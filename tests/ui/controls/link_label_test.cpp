// Link label: state colours, the click handler's veto, disabled clicks, and what reaches
// the browser: only http and https addresses, each as one argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/launch.h"
#include "platform/win/messages.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/control_scene.h"
#include "ui/window/HostWindow.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Visits in these tests start no browser: SetUp swaps the program launcher for a recorder, and a
// launch lands in `started` as its argument list. The recorder answers with `launcherWorks`, so a
// test can play a failed start by clearing it.
class LinkLabelTest : public ControlScene {
protected:
    void SetUp() override {
        ControlScene::SetUp();
        setProgramLauncher([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return launcherWorks;
        });
    }
    void TearDown() override {
        // The recorder holds a pointer to this fixture, so it has to be taken out before the
        // fixture is destroyed.
        setProgramLauncher(nullptr);
        ControlScene::TearDown();
    }
    void make(LinkLabelCreateArgs args = {}) {
        // The default address has a space and an ampersand in it, characters a shell would split
        // on or interpret. A failed ASSERT in this helper leaves the helper, not the test that
        // called it.
        if (args.address.empty()) args.address = "https://example.org/a b?q=1&r=2";
        ASSERT_GT(link.create(onHost(args)), 0);
    }
    void click() { send(link, MSG_ELEMENT_CLICK); }

    LinkLabelElement link;
    std::vector<std::vector<std::string>> started;
    bool launcherWorks = true;
};

TEST_F(LinkLabelTest, DefaultsAndStateColours) {
    make();
    EXPECT_EQ(link.width(), 150);
    EXPECT_EQ(link.height(), 25);
    EXPECT_EQ(link.backAlpha(), 0);
    link.setColors(ColorRef(0x112233));
    EXPECT_EQ(link.stateColor(), ColorRef(0x112233));
    send(link, WM_MOUSEHOVER);
    // These values are COLORREFs, red in the low byte: 0xC56A31 is red 0x31, green 0x6A, blue
    // 0xC5, and the visited 0x000080 below is a dark red.
    EXPECT_EQ(link.stateColor(), ColorRef(0xC56A31));
    click();
    EXPECT_EQ(link.stateColor(), ColorRef(0xC56A31));  // hover wins over visited
    send(link, WM_MOUSELEAVE);
    EXPECT_EQ(link.stateColor(), ColorRef(0x000080));
    // The empty first argument stands for the normal colour. The pointer has left and the link is
    // visited, so the third colour shows.
    link.setColors({}, ColorRef(0x0000FF), ColorRef(0x00FF00));
    EXPECT_EQ(link.stateColor(), ColorRef(0x00FF00));
    EXPECT_EQ(link.cursor(), uiLibrary().handCursor);
}

TEST_F(LinkLabelTest, OnlyAHandlerAnsweringOneLetsTheClickVisit) {
    // 2 and -1 are in the list because a nonzero answer is not enough to let the click through.
    // Being visited lasts, so every answer gets a new element.
    for (std::intptr_t answer : {0, 2, -1, 1}) {
        LinkLabelElement e;
        ASSERT_GT(e.create(onHost(LinkLabelCreateArgs{.address = "http://example.org/"})), 0);
        RecordingRoutine handler(answer, 2);
        e.setClickHandler(handler.handle);
        started.clear();
        send(e, MSG_ELEMENT_CLICK);
        ASSERT_EQ(handler.calls.size(), 1u);
        EXPECT_EQ(handler.calls[0], (std::vector<std::intptr_t>{window.raw(), e.getIndex()}));
        EXPECT_EQ(e.isVisited(), answer == 1 ? 1 : 0) << answer;
        EXPECT_EQ(started.size(), answer == 1 ? 1u : 0u) << answer;
        e.destroyElement();
    }
}

TEST_F(LinkLabelTest, DisabledClicksAskNoHandlerAndVisitNothing) {
    make();
    RecordingRoutine handler(1, 2), common(0, 2);
    link.setClickHandler(handler.handle);
    link.setClickEnabled(2);  // bit 0 clear
    click();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(link.isVisited(), 0);
    // The handler would have answered 1 all along, so the enabled bit alone made the difference.
    link.setClickEnabled(1);
    click();
    EXPECT_EQ(link.isVisited(), 1);
}

TEST_F(LinkLabelTest, TheBrowserGetsTheExactAddressAsOneArgumentOnEveryVisit) {
    make();
    click();
    click();
    // A visited link launches again. The first argument is the program and the second the address,
    // so a size of 2 shows that the space did not split it.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].back(), "https://example.org/a b?q=1&r=2");
    EXPECT_EQ(started[0].size(), 2u);
    EXPECT_EQ(started[1], started[0]);
}

TEST_F(LinkLabelTest, AddressesThatAreNoWebAddressesOpenNothing) {
    // Some of these come close: one holds a web address behind a leading dash, which a program
    // could take for an option, and "httpx" begins with "http".
    for (const char* address : {"file:///etc/passwd", "../secret/run.sh", "-new-window http://x.org", "/bin/sh",
                                "javascript:alert(1)", "httpx://example.org"}) {
        LinkLabelElement e;
        ASSERT_GT(e.create(onHost(LinkLabelCreateArgs{.address = address})), 0);
        EXPECT_EQ(e.visit(), 0) << address;
        EXPECT_EQ(e.isVisited(), 0) << address;
        e.destroyElement();
    }
    EXPECT_TRUE(started.empty());
}

TEST_F(LinkLabelTest, ABrowserThatCannotStartIsNoVisit) {
    make();
    launcherWorks = false;
    EXPECT_EQ(link.visit(), 0);
    EXPECT_EQ(link.isVisited(), 0);
    link.address(std::string());
    // The launcher still answers false here, so this 1 cannot come from a started program.
    EXPECT_EQ(link.visit(), 1);  // nothing to open: only marked
    EXPECT_EQ(link.isVisited(), 1);
}

TEST_F(LinkLabelTest, HintZeroBecomesThreeAtThePaintAndFramesInsetTheBox) {
    make({.frame = 1, .frameColor = ColorRef(0x0000FF)});
    EXPECT_EQ(link.borderInset(), 2);
    link.setTextRenderingHint(0);
    link.paint(9);
    EXPECT_EQ(link.textRenderingHint(), 3);
    // The outer frame line is the frame colour, the background inside it stays clear.
    EXPECT_EQ(bufferPixel(link.getIndex(), 60, 2) >> 24, 150u * 255 / 255);
    // The top byte of a buffer pixel is its alpha, 150 on the frame line and 0 here.
    EXPECT_EQ(bufferPixel(link.getIndex(), 140, 12), 0u);
}

}  // namespace
}  // namespace sonivex::testing
