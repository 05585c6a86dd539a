// Common dialogs run modally over their owner: the program keeps painting and running its
// timers and hotkeys while the provider's dialog is up, and the owner comes back as it was
// however the dialog ends.
#include "WinFixture.h"

#include <atomic>
#include <thread>

namespace wintest {
namespace {

namespace hl = platform::headless;

// Keeps the reply of the dialog that is up, so that the test answers it when it likes.
class LateDialogs : public DialogProvider {
public:
    std::vector<std::string> files;
    std::optional<ColorRef> colour;
    std::function<void()> answer;
    std::function<void()> cancel;
    std::atomic<int> shown{0};
    std::atomic<int> closed{0};

    void showOpenFiles(const OpenFileRequest&, const PathsReply& reply) override { keep(reply, files); }
    void showColour(const ColourRequest&, const ColourReply& reply) override { keep(reply, colour); }

private:
    template <class T>
    void keep(const DialogReply<T>& reply, T value) {
        answer = [reply, value] { reply.answer(value); };
        cancel = [reply] { reply.cancel(); };
        reply.onAbandon([this] { ++closed; });
        ++shown;
    }
};

class ModalDialogs : public WinFixture {
protected:
    LateDialogs dialogs;
    void SetUp() override {
        WinFixture::SetUp();
        setDialogProvider(&dialogs);
    }
    void TearDown() override {
        setDialogProvider(nullptr);
        WinFixture::TearDown();
    }
    // Runs `act` once, from a thread timer, after `ms` of the loop's time.
    void after(UINT ms, std::function<void()> act) {
        auto id = std::make_shared<std::intptr_t>(0);
        *id = SetTimer(Hwnd(), 0, ms, MakeTimerProc([id, act = std::move(act)](Hwnd, UINT, std::intptr_t, DWORD) {
                           KillTimer(Hwnd(), *id);
                           act();
                       }));
    }
    static bool topmost(Hwnd h) { return (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    int count(UINT msg) const { return static_cast<int>(seen({msg}).size()); }
    std::optional<std::string> openFile(Hwnd owner) {
        OpenFileRequest request;
        request.owner = owner;
        return GetOpenFileName(request, 98192);
    }
};

TEST_F(ModalDialogs, TheProgramLivesWhileADialogIsAnsweredLate) {
    Hwnd owner = make("owner", {0, 0, 40, 40}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    Hwnd other = make("other", {100, 0, 140, 40});
    const Hbrush red = CreateSolidBrush(RGB(255, 0, 0));
    react = [&](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        Hdc dc = BeginPaint(h, &ps);
        const Rect all{0, 0, 40, 40};
        FillRect(dc, &all, red);
        EndPaint(h, &ps);
        return true;
    };
    pump();
    SetTimer(owner, 7, 100, 0);
    ASSERT_NE(RegisterHotkey(owner, HOTKEY_CTRL, 'K'), 0);
    clearLog();
    InvalidateRect(owner, nullptr, 0);  // a paint is due
    hl::pressHotkey(HOTKEY_CTRL, 'K');
    hl::click({10, 10});  // on the owner, which the dialog disables: dropped, never replayed
    dialogs.files = {"C:\\snd\\a.mp3"};
    int timersBefore = -1, paintsBefore = -1, hotkeysBefore = -1;
    bool ownerEnabled = true, ownerTopmost = true, otherEnabled = false;
    after(450, [&] {
        timersBefore = count(WM_TIMER);
        paintsBefore = count(WM_PAINT);
        hotkeysBefore = count(WM_HOTKEY);
        ownerEnabled = IsWindowEnabled(owner);
        ownerTopmost = topmost(owner);
        otherEnabled = IsWindowEnabled(other);
        dialogs.answer();
    });
    EXPECT_EQ(openFile(owner), "C:\\snd\\a.mp3");
    EXPECT_EQ(timersBefore, 4);
    EXPECT_EQ(paintsBefore, 1);
    EXPECT_EQ(GetWindowSurface(owner)->at(20, 20), 0xFFFF0000u);
    EXPECT_EQ(hotkeysBefore, 1);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_FALSE(ownerTopmost);  // it would cover its own dialog
    EXPECT_TRUE(otherEnabled);   // only the owner is held
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(topmost(owner));
    pump();
    EXPECT_EQ(seen({WM_LBUTTONDOWN, WM_LBUTTONUP}), std::vector<std::string>{});
    EXPECT_EQ(dialogs.closed, 0);
    DeleteObject(red);
}

// An answer from another thread wakes a loop that has nothing else to do.
TEST_F(ModalDialogs, AnAnswerFromAnotherThreadWakesTheLoop) {
    Hwnd owner = make("owner", {0, 0, 40, 40});
    dialogs.colour = RGB(1, 2, 3);
    std::thread answering([&] {
        while (dialogs.shown == 0) std::this_thread::yield();
        dialogs.answer();
    });
    EXPECT_EQ(ChooseColor({owner, RGB(9, 9, 9)}), RGB(1, 2, 3));
    answering.join();
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ModalDialogs, TheOwnerComesBackHoweverTheDialogEnds) {
    struct Case {
        const char* label;
        DWORD style;
        std::function<void(Hwnd owner)> end;
        std::optional<std::string> result;
        int closed;
        bool ownerKept;
    };
    const Case cases[] = {
        {"answered", WS_POPUP | WS_VISIBLE, [&](Hwnd) { dialogs.answer(); }, "C:\\a.mp3", 0, true},
        {"cancelled", WS_POPUP | WS_VISIBLE, [&](Hwnd) { dialogs.cancel(); }, std::nullopt, 0, true},
        {"owner destroyed", WS_POPUP | WS_VISIBLE, [](Hwnd owner) { DestroyWindow(owner); }, std::nullopt, 1, false},
        {"owner disabled already", WS_POPUP | WS_VISIBLE | WS_DISABLED, [&](Hwnd) { dialogs.answer(); }, "C:\\a.mp3",
         0, true},
        {"quit", WS_POPUP | WS_VISIBLE, [](Hwnd) { PostQuitMessage(4); }, std::nullopt, 1, true},
    };
    dialogs.files = {"C:\\a.mp3"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.closed = 0;
        Hwnd owner = make("owner", {0, 0, 40, 40}, c.style, WS_EX_TOPMOST);
        Hwnd child = make("child", {0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 0, owner);
        bool heldDuring = false;
        after(200, [&] {
            heldDuring = !IsWindowEnabled(owner) && !topmost(owner);
            c.end(owner);
        });
        EXPECT_EQ(openFile(child), c.result);  // a child's top-level window is the one held
        EXPECT_TRUE(heldDuring);
        EXPECT_EQ(dialogs.closed, c.closed);
        ASSERT_EQ(IsWindow(owner) != 0, c.ownerKept);
        if (c.ownerKept) {
            EXPECT_EQ(IsWindowEnabled(owner) != 0, (c.style & WS_DISABLED) == 0);
            EXPECT_TRUE(topmost(owner));
            DestroyWindow(owner);
        }
    }
    // The quit was passed on to the loop that owns the program's end.
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 4);
}

}  // namespace
}  // namespace wintest
