// Modal waits over an owner window, and the common dialogs that run inside them. The
// dialog itself belongs to its provider (zenity, a child process; a test's provider); this
// thread only keeps the program alive around it.
#include <map>
#include <optional>

#include "platform/win/ModalHold.h"
#include "platform/win/internal.h"
#include "platform/win/win.h"

namespace platform {
namespace {

constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// How many modal runs hold each window disabled, by handle. Modal runs live on the main
// thread, as do the windows they hold.
std::map<std::intptr_t, int>& modalHolds() {
    static std::map<std::intptr_t, int> holds;
    return holds;
}

// The owner's top-level window for the length of a modal wait: disabled and out of the
// topmost layer, then given back exactly as it was, also when a handler throws.
class OwnerHold {
public:
    explicit OwnerHold(Hwnd owner) : owner_(IsWindow(owner) ? owner : Hwnd()), top_(GetAncestor(owner_, GA_ROOT)) {
        if (!top_) return;
        held_ = HoldForModal(top_);
        wasTopmost_ = (GetWindowLong(top_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        if (wasTopmost_) SetWindowPos(top_, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
    }
    ~OwnerHold() {
        if (held_) ReleaseModalHold(top_);
        if (!top_ || !IsWindow(top_)) return;
        if (wasTopmost_) SetWindowPos(top_, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
    }
    OwnerHold(const OwnerHold&) = delete;
    OwnerHold& operator=(const OwnerHold&) = delete;

    bool ownerGone() const { return owner_ && !IsWindow(owner_); }

private:
    Hwnd owner_;
    Hwnd top_;
    bool held_ = false;
    bool wasTopmost_ = false;
};

// The back end told of a dialog's process for the length of a modal wait over its owner.
class DialogProcessHold {
public:
    DialogProcessHold(Hwnd owner, int pid) : pid_(pid) {
        const Hwnd top = GetAncestor(owner, GA_ROOT);
        if (pid_ != 0 && top && detail::state().backend) detail::state().backend->dialogOpened(top, pid_);
    }
    ~DialogProcessHold() {
        if (pid_ != 0 && detail::state().backend) detail::state().backend->dialogClosed(pid_);
    }
    DialogProcessHold(const DialogProcessHold&) = delete;
    DialogProcessHold& operator=(const DialogProcessHold&) = delete;

private:
    int pid_;
};

class ModalDialogWaiter final : public DialogWaiter {
public:
    bool wait(Hwnd owner, DialogAnswerState& answer) override {
        if (!IsMainThread()) return blockingDialogWaiter().wait(owner, answer);
        if (dialogWaitHookForTesting()) dialogWaitHookForTesting()();
        // The window system is told of the dialog once the owner is out of the topmost layer:
        // a dialog's window it marks as the owner's before (one that showed early) would take
        // the owner's layer, and the window manager (xfwm4) kept the two there, over every
        // other window, for as long as the dialog was up.
        std::optional<DialogProcessHold> told;
        answer.setWake([] { WakeMessageLoop(); });
        const ModalEnd end = RunOwnedModal(owner, [&answer] { return answer.answered(); },
                                           [&] { told.emplace(owner, answer.process()); });
        answer.setWake(nullptr);
        return end == ModalEnd::Finished;
    }
};

}  // namespace

bool HoldForModal(Hwnd window) {
    if (!IsWindow(window)) return false;
    auto& holds = modalHolds();
    // Windows destroyed while held leave no count behind for a later window of that handle.
    std::erase_if(holds, [](const auto& entry) { return !IsWindow(Hwnd(entry.first)); });
    const auto found = holds.find(window.raw());
    // A window enabled meanwhile (or a new window under an old handle) starts afresh.
    if (found != holds.end() && !IsWindowEnabled(window)) {
        ++found->second;
        return true;
    }
    if (found != holds.end()) holds.erase(found);
    if (EnableWindow(window, 0) != 0) return false;
    holds[window.raw()] = 1;
    return true;
}

void ReleaseModalHold(Hwnd window) {
    auto& holds = modalHolds();
    const auto found = holds.find(window.raw());
    if (found == holds.end() || --found->second > 0) return;
    holds.erase(found);
    if (IsWindow(window)) EnableWindow(window, 1);
}

ModalEnd RunOwnedModal(Hwnd owner, const std::function<bool()>& finished, const std::function<void()>& held) {
    if (!IsMainThread()) {
        MsgWaitForCondition(finished, INFINITE);
        return ModalEnd::Finished;
    }
    OwnerHold hold(owner);
    if (held) held();
    MSG msg;
    for (;;) {
        if (finished()) return ModalEnd::Finished;
        if (hold.ownerGone()) return ModalEnd::OwnerGone;
        if (!PeekMessage(&msg, Hwnd(), 0, 0, PM_REMOVE)) {
            MsgWaitForCondition(finished, INFINITE);
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return ModalEnd::Quit;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

namespace {

// The request with its owner's top-level window on the desktop, which the dialog is
// attached to.
template <class Request>
Request attachedToOwner(Request request) {
    const Hwnd top = GetAncestor(request.owner, GA_ROOT);
    const auto& backend = detail::state().backend;
    if (top && backend) request.ownerWindow = backend->desktopWindowId(top);
    return request;
}

}  // namespace

std::function<void()>& dialogWaitHookForTesting() {
    static std::function<void()> hook;
    return hook;
}

DialogWaiter& modalDialogWaiter() {
    static ModalDialogWaiter* waiter = new ModalDialogWaiter;
    return *waiter;
}

std::optional<std::string> GetOpenFileName(const OpenFileRequest& request, std::size_t bufferSize) {
    return runOpenFileDialog(attachedToOwner(request), bufferSize, modalDialogWaiter());
}

std::optional<std::string> GetSaveFileName(const SaveFileRequest& request) {
    return runSaveFileDialog(attachedToOwner(request), modalDialogWaiter());
}

std::optional<ColorRef> ChooseColor(const ColourRequest& request) {
    return runColourDialog(attachedToOwner(request), modalDialogWaiter());
}

std::optional<std::string> browseForFolder(const FolderRequest& request) {
    return runFolderDialog(attachedToOwner(request), modalDialogWaiter());
}

}  // namespace platform
