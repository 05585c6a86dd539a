// HostWindow: caption commands.
#include <string>

#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

enum class CaptionCommand { Close, Minimize, Maximize, Restore, Skin, Menu };

struct CaptionButton {
    const char* name;
    CaptionCommand command;
};

constexpr CaptionButton kCaptionButtons[] = {
    {"关闭", CaptionCommand::Close},    {"最小化", CaptionCommand::Minimize}, {"最大化", CaptionCommand::Maximize},
    {"还原", CaptionCommand::Restore}, {"换肤", CaptionCommand::Skin},       {"菜单", CaptionCommand::Menu},
};

}  // namespace

int HostWindow::runCaptionCommand(Hwnd window, int, int item) {
    if (hostTable().indexOfWindow(hwnd_) < 1) return 0;
    const std::string name = captionItemName(item);
    const CaptionButton* button = nullptr;
    for (const CaptionButton& b : kCaptionButtons) {
        if (name == b.name) button = &b;
    }
    if (!button) return 1;
    if (button->command == CaptionCommand::Skin || button->command == CaptionCommand::Menu) {
        const Routine handler = button->command == CaptionCommand::Skin ? skinButtonHandler_ : menuButtonHandler_;
        if (handler) callRoutine(handler, {window.raw()});
        return 1;
    }
    if (captionCommandsDisabled_ != 0) return 1;
    Routine handler = 0;
    std::vector<std::intptr_t> args{window.raw()};
    switch (button->command) {
        case CaptionCommand::Close: handler = closeButtonHandler_; break;
        case CaptionCommand::Minimize: handler = minimizeButtonHandler_; break;
        default:
            maximizeItem_ = item;
            handler = maximizeButtonHandler_;
            args.push_back(button->command == CaptionCommand::Maximize ? 1 : 0);
            break;
    }
    // A handler that answers non-zero takes the click: the window command does not run.
    if (handler && callRoutine(handler, args) != 0) return 1;
    switch (button->command) {
        case CaptionCommand::Close: close(); break;
        case CaptionCommand::Minimize: minimize(); break;
        case CaptionCommand::Maximize: maximize(); break;
        default: restore(); break;
    }
    return 1;
}

}  // namespace sonivex
