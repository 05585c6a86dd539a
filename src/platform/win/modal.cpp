// Modal waits over an owner window, and the common dialogs that run inside them. The
// dialog itself belongs to its provider (zenity, a child process; a test's provider); this
// thread only keeps the program alive around it.
#include "platform/win/win.h"

namespace platform {
namespace {

constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// The owner's top-level window for the length of a modal wait: disabled and out of the
// topmost layer, then given back exactly as it was, also when a handler throws.
class OwnerHold {
public:
    explicit OwnerHold(Hwnd owner) : owner_(IsWindow(owner) ? owner : Hwnd()), top_(GetAncestor(owner_, GA_ROOT)) {
        if (!top_) return;
        wasEnabled_ = EnableWindow(top_, 0) == 0;
        wasTopmost_ = (GetWindowLong(top_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        if (wasTopmost_) SetWindowPos(top_, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
    }
    ~OwnerHold() {
        if (!top_ || !IsWindow(top_)) return;
        if (wasTopmost_) SetWindowPos(top_, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
        if (wasEnabled_) EnableWindow(top_, 1);
    }
    OwnerHold(const OwnerHold&) = delete;
    OwnerHold& operator=(const OwnerHold&) = delete;

    bool ownerGone() const { return owner_ && !IsWindow(owner_); }

private:
    Hwnd owner_;
    Hwnd top_;
    bool wasEnabled_ = false;
    bool wasTopmost_ = false;
};

class ModalDialogWaiter final : public DialogWaiter {
public:
    bool wait(Hwnd owner, DialogAnswerState& answer) override {
        if (!IsMainThread()) return blockingDialogWaiter().wait(owner, answer);
        answer.setWake([] { WakeMessageLoop(); });
        const ModalEnd end = RunOwnedModal(owner, [&answer] { return answer.answered(); });
        answer.setWake(nullptr);
        return end == ModalEnd::Finished;
    }
};

}  // namespace

ModalEnd RunOwnedModal(Hwnd owner, const std::function<bool()>& finished) {
    if (!IsMainThread()) {
        MsgWaitForCondition(finished, INFINITE);
        return ModalEnd::Finished;
    }
    OwnerHold hold(owner);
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

DialogWaiter& modalDialogWaiter() {
    static ModalDialogWaiter* waiter = new ModalDialogWaiter;
    return *waiter;
}

std::optional<std::string> GetOpenFileName(const OpenFileRequest& request, std::size_t bufferSize) {
    return runOpenFileDialog(request, bufferSize, modalDialogWaiter());
}

std::optional<std::string> GetSaveFileName(const SaveFileRequest& request) {
    return runSaveFileDialog(request, modalDialogWaiter());
}

std::optional<ColorRef> ChooseColor(const ColourRequest& request) { return runColourDialog(request, modalDialogWaiter()); }

std::optional<std::string> browseForFolder(const FolderRequest& request) {
    return runFolderDialog(request, modalDialogWaiter());
}

}  // namespace platform
