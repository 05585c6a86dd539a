// Caption buttons: the handler of the clicked button, then the window command unless the
// handler takes the click.
#include <gtest/gtest.h>

#include <map>

#include "platform/win/win.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;

// A host whose caption items are named as the caption toolbar would name them, and which
// notes the window commands it runs.
class NamedCaptionHost final : public HostWindow {
public:
    std::string command;

protected:
    void maximize() override { command = "maximize"; }
    void minimize() override { command = "minimize"; }
    void restore() override { command = "restore"; }
    std::string captionItemName(int item) override {
        static const std::map<int, std::string> names{{1, "关闭"}, {2, "最小化"}, {3, "最大化"},
                                                      {4, "还原"}, {5, "换肤"},   {6, "菜单"}};
        const auto it = names.find(item);
        return it == names.end() ? std::string("帮助") : it->second;
    }
};

struct CaptionCase {
    const char* name;
    int item;
    std::optional<std::intptr_t> handlerAnswer;  // no handler when not given
    int commandsDisabled;
    std::vector<std::intptr_t> handlerArgs;      // the first is the window; empty = not called
    const char* command;                         // the window command that runs, "" for none
};

class HostCaption : public testing::HostDesktop {};

TEST_F(HostCaption, AClickRunsTheHandlerAndTheCommandItLetsThrough) {
    const CaptionCase cases[] = {
        {"close without a handler", 1, {}, 0, {}, "close"},
        {"close with a handler that answers 0", 1, 0, 0, {0}, "close"},
        {"close with a handler that takes it", 1, 1, 0, {0}, ""},
        {"close while commands are off: not even the handler", 1, 0, 1, {}, ""},
        {"minimise", 2, 0, 0, {0}, "minimize"},
        {"maximise passes 1", 3, 0, 0, {0, 1}, "maximize"},
        {"restore passes 0", 4, 0, 0, {0, 0}, "restore"},
        {"the menu button while commands are off", 6, 1, 1, {0}, ""},
        {"the skin button", 5, 0, 0, {0}, ""},
        {"an unknown name", 7, 0, 0, {}, ""},
        {"no item", 0, 0, 0, {}, ""},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        NamedCaptionHost host;
        const Hwnd w = host.create(HostCreateArgs{});
        ASSERT_TRUE(w);
        RecordingRoutine handler(c.handlerAnswer.value_or(0), c.handlerArgs.size() == 2 ? 2 : 1);
        if (c.handlerAnswer) {
            for (auto set : {&HostWindow::setCloseButtonHandler, &HostWindow::setMinimizeButtonHandler,
                             &HostWindow::setMaximizeButtonHandler, &HostWindow::setSkinButtonHandler,
                             &HostWindow::setMenuButtonHandler}) {
                (host.*set)(handler.handle);
            }
        }
        host.setCaptionCommandsDisabled(c.commandsDisabled);
        EXPECT_EQ(host.runCaptionCommand(w, 1, c.item), 1);
        if (c.handlerArgs.empty()) {
            EXPECT_TRUE(handler.calls.empty());
        } else {
            std::vector<std::intptr_t> expected = c.handlerArgs;
            expected[0] = w.raw();
            EXPECT_EQ(handler.calls, (std::vector<std::vector<std::intptr_t>>{expected}));
        }
        EXPECT_EQ(host.isClosing() == 1 ? std::string("close") : host.command, c.command);
        if (c.item == 3 || c.item == 4) {
            EXPECT_EQ(host.maximizeItem(), c.item);
        }
    }
}

TEST_F(HostCaption, AHostWithoutARecordRunsNothing) {
    NamedCaptionHost host;
    EXPECT_EQ(host.runCaptionCommand(Hwnd(), 1, 1), 0);
    EXPECT_EQ(host.isClosing(), 0);
}

}  // namespace
}  // namespace sonivex
