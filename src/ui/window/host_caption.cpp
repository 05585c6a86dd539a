// HostWindow: the caption buttons (building, placing and relabelling the caption toolbar)
// and the commands their clicks run.
#include <string>

#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/ElementBase.h"
#include "ui/window/CaptionBar.h"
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

// The host lends one of its own methods to the caption toolbar: the click routine.
constexpr int kRunCaptionCommandMethod = 1;
constexpr int kCaptionMinimumHeight = 30;

}  // namespace

// ---- The caption toolbar ----------------------------------------------------------------

void HostWindow::layoutCaptionButtons() { buildCaptionButtons(captionButtonMask_); }

int HostWindow::buildCaptionButtons(int mask) {
    ElementBase& bar = captionButtons_->element();
    if (bar.isCreated()) {
        // The top list outlives an element's teardown: a stale entry would put whatever
        // element takes the slot next on top.
        bar.topListMembership(0);
        bar.destroyElement();
    }
    // A number left from an earlier bar would relabel whatever item now has it.
    maximizeItem_ = 0;
    const int width = captionButtonsWidth(mask, captionStyle_);
    if (width == 0) return 0;
    Rect client;
    GetClientRect(hwnd_, &client);
    maximizeItem_ = captionButtons_->build(hwnd_, mask, captionStyle_, borderWidth_, client.right, captionImageList_);
    captionImageList_.reset();
    if (bar.isCreated()) {
        captionButtons_->setClickRoutine(makeElementThunk(kRunCaptionCommandMethod, 3));
        bar.topListMembership(1);
    }
    // The window never gets narrower than its buttons; the largest size is the work area.
    setSizeLimits(width + 2 * borderWidth_, kCaptionMinimumHeight);
    return bar.getIndex();
}

int HostWindow::refreshCaption(int mask, std::optional<int> style) {
    captionImageList_.reset();
    if (style) captionStyle_ = *style;
    return buildCaptionButtons(mask);
}

void HostWindow::setCaptionStyle(std::optional<int> mask, std::optional<int> style) {
    if (style) captionStyle_ = *style;
    if (mask) buildCaptionButtons(*mask);
    redraw(1);
}

void HostWindow::placeCaptionButtons(int clientWidth) {
    ElementBase& bar = captionButtons_->element();
    if (!bar.isCreated() || (captionStyle_ != 0 && captionStyle_ != 1)) return;
    const Point at = captionToolbarPlace(clientWidth, bar.width(), borderWidth_, captionStyle_);
    bar.move(at.x, at.y);
}

Rect HostWindow::getCaptionButtonsRect() {
    ElementBase& bar = captionButtons_->element();
    if (!bar.isCreated() || hostTable().indexOfWindow(hwnd_) < 1) return {};
    const ElementRecord* record = bar.record();
    return record ? record->rect : Rect{};
}

Thunk HostWindow::makeElementThunk(int n, int argCount) {
    for (const auto& entry : methodThunks_) {
        if (entry.first == n) return entry.second;
    }
    if (n != kRunCaptionCommandMethod) return 0;
    const Thunk thunk = buildMethodThunk(
        [this](const std::intptr_t* args) {
            return static_cast<std::intptr_t>(runCaptionCommand(Hwnd(static_cast<std::uint32_t>(args[0])),
                                                                static_cast<int>(args[1]), static_cast<int>(args[2])));
        },
        argCount);
    if (thunk != 0) methodThunks_.emplace_back(n, thunk);
    return thunk;
}

void HostWindow::showCaptionMaximized(bool maximized) {
    if (!captionButtons_->element().isCreated() || !captionButtons_->hasItem(maximizeItem_)) return;
    captionButtons_->showMaximized(maximizeItem_, captionStyle_, maximized, layered_ != 0);
}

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
