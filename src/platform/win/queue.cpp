// The main thread's message queue: sent and posted messages, retrieval order, dispatch,
// waits that wake on posts from other threads, nested and modal loops.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/gdi/gdi.h"
#include "platform/kernel/process.h"
#include "platform/win/FirstPicture.h"
#include "platform/win/InputWaiting.h"
#include "platform/win/internal.h"

namespace platform {
namespace detail {
namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Converted input messages and the extra messages one piece of input produces.
std::deque<MSG>& ready() {
    static std::deque<MSG>* q = new std::deque<MSG>;
    return *q;
}

bool matches(const MSG& m, Hwnd filter, UINT min, UINT max) {
    if (filter && m.hwnd != filter) return false;
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

MSG stamp(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = clockTicks();
    m.pt = state().asyncCursorPos;
    return m;
}

bool takeFrom(std::deque<MSG>& q, MSG* out, Hwnd filter, UINT min, UINT max, bool remove) {
    for (auto it = q.begin(); it != q.end();) {
        // Posted messages of a destroyed window are dropped, as Win32 drops them.
        if (it->hwnd && !win(it->hwnd)) {
            it = q.erase(it);
            continue;
        }
        if (matches(*it, filter, min, max)) {
            if (out) *out = *it;
            if (remove) q.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

bool takePaint(MSG* out, Hwnd filter) {
    State& s = state();
    for (std::size_t i = 1; i < s.windows.size(); ++i) {
        Window* w = s.windows[i].get();
        if (!w || !w->alive || !w->hasUpdate || !visibleChain(*w)) continue;
        if (filter && w->hwnd != filter) continue;
        // Layered windows are never painted by the system.
        Window* top = topLevelOf(w->hwnd);
        if (top && (top->exStyle & WS_EX_LAYERED)) {
            w->hasUpdate = false;
            continue;
        }
        if (out) *out = stamp(w->hwnd, WM_PAINT, 0, 0);
        return true;
    }
    return false;
}

// A hotkey press is a sound the user waits for, and nothing else in the queue changes
// what it means: it goes ahead of the work waiting when it came (what the program posted
// to itself, a window's first picture or the start-up's next steps among it, and other
// input), which then runs in its own order.
bool takeHotkey(MSG* out, Hwnd filter, UINT min, UINT max, bool remove) {
    if (!(min == 0 && max == 0) && (WM_HOTKEY < min || WM_HOTKEY > max)) return false;
    takeHotkeyPresses();
    return takeFrom(ready(), out, filter, WM_HOTKEY, WM_HOTKEY, remove);
}

// Input not yet turned into messages, or messages of it not yet taken.
bool inputWaiting() { return !state().input.empty() || !ready().empty(); }

// A hotkey press not yet answered, converted or not.
bool hotkeyWaiting() {
    const auto message = [](const MSG& m) { return m.message == WM_HOTKEY; };
    return hotkeyPressesWaiting() || std::any_of(ready().begin(), ready().end(), message);
}

// One pass over the sources in Win32's order but for hotkeys, which come first: sent
// messages from other threads run at once; then hotkeys, posted messages, WM_QUIT, input,
// WM_PAINT, and timers and hover reports only when nothing else is waiting.
bool retrieve(MSG* out, Hwnd filter, UINT min, UINT max, bool remove) {
    State& s = state();
    drainCrossThread();
    if (takeHotkey(out, filter, min, max, remove)) return true;
    if (takeFrom(s.posted, out, filter, min, max, remove)) return true;
    if (takeFrom(ready(), out, filter, min, max, remove)) return true;
    if (s.quitPosted && (min == 0 || (WM_QUIT >= min && WM_QUIT <= max))) {
        if (out) *out = stamp(Hwnd(), WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        if (remove) s.quitPosted = false;
        return true;
    }
    while (!s.input.empty()) {
        convertOneInput();
        if (takeFrom(ready(), out, filter, min, max, remove)) return true;
    }
    MSG m;
    if ((min == 0 || (WM_PAINT >= min && WM_PAINT <= max)) && takePaint(out, filter)) return true;
    if (min == 0 || (WM_MOUSEHOVER >= min && WM_MOUSEHOVER <= max)) {
        if (takeHoverMessage(&m)) {
            if (remove) {
                if (out) *out = m;
            } else {
                ready().push_back(m);
                if (out) *out = m;
            }
            return true;
        }
    }
    if (min == 0 || (WM_TIMER >= min && WM_TIMER <= max)) {
        if (takeTimerMessage(&m, filter)) {
            if (out) *out = m;
            if (!remove) ready().push_back(m);
            return true;
        }
    }
    return false;
}

}  // namespace

void postTo(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { state().posted.push_back(stamp(hwnd, msg, wParam, lParam)); }

void pushReady(const MSG& m) { ready().push_back(m); }

MSG stampMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return stamp(hwnd, msg, wParam, lParam); }

LRESULT sendTo(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = win(hwnd);
    if (!w) return 0;
    MessageScope handling;
    return callProc(*w, msg, wParam, lParam);
}

void drainCrossThread() {
    State& s = state();
    deliverEndSignal(inputWaiting(), clock().nowMs());
    CrossThread& c = cross();
    std::deque<std::shared_ptr<SentMessage>> sent;
    {
        std::lock_guard lock(c.mutex);
        while (!c.posted.empty()) {
            s.posted.push_back(c.posted.front());
            c.posted.pop_front();
        }
        sent.swap(c.sent);
    }
    for (auto& m : sent) {
        LRESULT r = sendTo(m->hwnd, m->msg, m->wParam, m->lParam);
        std::lock_guard lock(c.mutex);
        m->result = r;
        m->done = true;
    }
    if (!sent.empty()) c.done.notify_all();
}

// The loop's wake-up counter outlives every window-system state: workers that end after a
// shutdown (or while one runs) still write to it, so it is never closed and never part of
// the state that a shutdown rebuilds.
int wakeDescriptor() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// A burst of painting keeps memory for its next frame: the pixels of the window-sized
// bitmaps it makes and drops, the back end's second picture buffer. Once nothing was painted
// for this long, they are given back, with the heap's free pages. What the next paint would
// have to make again (the program's layers and element pictures) is kept longer
// (kLayersQuietMs), so that only a program left alone pays for making it again.
constexpr std::uint64_t kPaintQuietMs = 1000;

void givePaintMemoryBack(State& s) {
    ReleaseSparePixels();
    if (s.backend) s.backend->releasePaintMemory();
    heapCompact();
}

// The time at which the memory painting keeps is given back (kNever when none is held);
// gives it back when that time has come.
std::uint64_t releaseWhenQuiet(State& s, std::uint64_t now) {
    if (LargeBitmapsChangedSinceAsked() || s.paintedSinceAsked) {
        s.paintedSinceAsked = false;
        s.paintedAtMs = now;
        s.paintMemoryHeld = true;
        s.layersHeld = static_cast<bool>(s.quietRelease);
    }
    if (s.paintMemoryHeld && now >= s.paintedAtMs + kPaintQuietMs) {
        s.paintMemoryHeld = false;
        givePaintMemoryBack(s);
    }
    // Only the outermost loop lets go of them: a nested one (a modal window, a wait inside
    // a message's handling) may run under a paint that is drawing on them.
    const bool outermost = s.messageDepth == 0;
    if (s.layersHeld && outermost && now >= s.paintedAtMs + kLayersQuietMs) {
        s.layersHeld = false;
        const std::function<void()> release = s.quietRelease;
        if (release) release();
        // What the release dropped is no painting to wait after.
        LargeBitmapsChangedSinceAsked();
        givePaintMemoryBack(s);
    }
    if (s.paintMemoryHeld) return s.paintedAtMs + kPaintQuietMs;
    return s.layersHeld && outermost ? s.paintedAtMs + kLayersQuietMs : kNever;
}

void waitForWork(std::uint64_t deadline, int virtualMomentMs) {
    noteMainThreadWaits();
    State& s = state();
    Clock& clk = clock();
    pollfd fds[3];
    int n = 0;
    const int wakeFd = wakeDescriptor();
    if (wakeFd >= 0) fds[n++] = {wakeFd, POLLIN, 0};
    int backendFd = s.backend ? s.backend->eventFd() : -1;
    if (backendFd >= 0) fds[n++] = {backendFd, POLLIN, 0};
    const int watched = s.watchedFd >= 0 ? n : -1;
    if (watched >= 0) fds[n++] = {s.watchedFd, POLLIN, 0};
    const std::uint64_t quietAt = releaseWhenQuiet(s, clk.nowMs());
    // A real wait wakes when the memory is due to be given back; a virtual clock is not
    // moved for it, and gives it back once it has moved past that time.
    if (!clk.isVirtual()) deadline = std::min(deadline, quietAt);
    // A caught ending signal ends the wait when its hold does, whatever the caller waits for.
    deadline = std::min(deadline, endSignalDueMs(clk.nowMs()));
    int timeout = -1;
    if (deadline != kNever) {
        std::uint64_t now = clk.nowMs();
        if (clk.isVirtual()) {
            // Nothing to wait for in real time: look for wake-ups, then jump the virtual
            // clock to the deadline. A wait that asked for a moment first gives it, no
            // longer than the deadline is away: a timer is not met sooner than in real time.
            timeout = static_cast<int>(std::min<std::uint64_t>(virtualMomentMs, deadline > now ? deadline - now : 0));
        } else {
            timeout = deadline > now ? static_cast<int>(std::min<std::uint64_t>(deadline - now, 1 << 30)) : 0;
        }
    }
    if (s.backend) s.backend->flush();
    // Events a round trip already read would wait unseen behind a blocking poll.
    const bool buffered = s.backend && s.backend->hasBufferedEvents();
    if (buffered) timeout = 0;
    int r = ::poll(fds, static_cast<nfds_t>(n), timeout);
    if (r > 0) {
        std::uint64_t value;
        if (wakeFd >= 0 && read(wakeFd, &value, sizeof value) < 0) {
            // Nothing to read: another waker drained it first.
        }
    }
    if (s.backend) s.backend->readNativeEvents();
    if (r > 0 && watched >= 0 && (fds[watched].revents & (POLLIN | POLLHUP | POLLERR)) && s.watchedReadable) {
        const std::function<void()> readable = s.watchedReadable;
        readable();
    }
    if (r == 0 && !buffered && deadline != kNever && clk.isVirtual()) {
        clk.advanceTo(deadline);
        releaseWhenQuiet(s, clk.nowMs());
    }
    // Posted here as well, not only when a loop next looks at its queue: a pause inside a
    // message's handling (Sleep) waits again at once, and would wait for nothing once the
    // hold has ended.
    deliverEndSignal(inputWaiting(), clk.nowMs());
}

bool hasWork() { return retrieve(nullptr, Hwnd(), 0, 0, false); }

std::uint64_t nextDeadline() { return std::min(nextTimerDeadline(), nextHoverDeadline()); }

}  // namespace detail

using namespace detail;

bool IsMainThread() {
    State& s = state();
    return s.ready.load() && std::this_thread::get_id() == s.mainThread;
}

bool WindowSystemReady() { return state().ready; }

void SetPaintQuietHandler(std::function<void()> release) {
    State& s = state();
    s.quietRelease = std::move(release);
    s.layersHeld = static_cast<bool>(s.quietRelease);
    s.paintedAtMs = clock().nowMs();
}

BackendKind CurrentBackendKind() { return state().kind; }

BackendKind DefaultBackendKind() {
    const char* display = std::getenv("DISPLAY");
    return (display && *display) ? BackendKind::X11 : BackendKind::Headless;
}

bool InitWindowSystem(BackendKind kind) {
    State& s = state();
    if (s.ready) ShutdownWindowSystem();
    std::unique_ptr<Backend> backend = kind == BackendKind::X11 ? makeX11Backend() : makeHeadlessBackend();
    if (!backend) return false;
    s.backend = std::move(backend);
    s.kind = kind;
    s.mainThread = std::this_thread::get_id();
    s.ready = true;
    s.currentCursor = LoadCursor(Hmodule(), IDC_ARROW);
    registerTooltipClass();
    return true;
}

void ShutdownWindowSystem() {
    State& s = state();
    if (!s.ready) return;
    std::vector<Hwnd> tops = s.topLevels;
    for (Hwnd h : tops) DestroyWindow(h);
    {
        CrossThread& c = cross();
        std::lock_guard lock(c.mutex);
        for (auto& m : c.sent) m->done = true;
        c.sent.clear();
        c.posted.clear();
        c.live.clear();
    }
    cross().done.notify_all();
    for (auto& [handle, cursor] : s.cursors)
        if (cursor.picture) DestroyIcon(cursor.picture);
    s.backend.reset();
    forgetHotkeyPresses();
    SetHotkeyPressHandler(nullptr);
    std::thread::id main = s.mainThread;
    s.~State();
    new (&s) State();
    s.mainThread = main;
    ready().clear();
}

LRESULT SendMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    if (!s.ready) return 0;
    if (IsMainThread()) return sendTo(hwnd, msg, wParam, lParam);
    // From another thread: marshalled onto the main thread, the caller blocks for the result.
    if (!IsWindow(hwnd)) return 0;
    auto m = std::make_shared<SentMessage>();
    m->hwnd = hwnd, m->msg = msg, m->wParam = wParam, m->lParam = lParam;
    CrossThread& c = cross();
    {
        std::lock_guard lock(c.mutex);
        c.sent.push_back(m);
    }
    WakeMessageLoop();
    std::unique_lock lock(c.mutex);
    c.done.wait(lock, [&] { return m->done; });
    return m->result;
}

BOOL PostMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    if (!s.ready) return 0;
    if (IsMainThread()) {
        if (hwnd && !win(hwnd)) return 0;
        postTo(hwnd, msg, wParam, lParam);
        return 1;
    }
    if (hwnd && !IsWindow(hwnd)) return 0;
    {
        CrossThread& c = cross();
        std::lock_guard lock(c.mutex);
        MSG m;
        m.hwnd = hwnd, m.message = msg, m.wParam = wParam, m.lParam = lParam;
        m.time = clockTicks();
        c.posted.push_back(m);
    }
    WakeMessageLoop();
    return 1;
}

void PostQuitMessage(int exitCode) {
    State& s = state();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, Hwnd hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!IsMainThread()) return 0;
    State& s = state();
    // A loop that asks for the next message shows what the last one changed.
    flushPresents();
    if (s.backend) s.backend->readNativeEvents();
    return retrieve(msg, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE) ? 1 : 0;
}

BOOL GetMessage(MSG* msg, Hwnd hwnd, UINT filterMin, UINT filterMax) {
    if (!IsMainThread() || !msg) return -1;
    State& s = state();
    flushPresents();
    if (s.backend) s.backend->readNativeEvents();
    while (!retrieve(msg, hwnd, filterMin, filterMax, true)) waitForWork(nextDeadline());
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL WaitMessage() {
    if (!IsMainThread()) return 0;
    State& s = state();
    flushPresents();
    if (s.backend) s.backend->readNativeEvents();
    while (!hasWork()) waitForWork(nextDeadline());
    return 1;
}

bool HasPendingMessages() { return IsMainThread() && hasWork(); }

bool HotkeyPressWaiting() {
    if (!IsMainThread()) return false;
    State& s = state();
    if (s.backend) s.backend->readNativeEvents();
    return hotkeyWaiting();
}

namespace {

// The real time a wait for another thread gives it before a virtual clock moves on.
constexpr int kOtherThreadMomentMs = 250;

DWORD waitForCondition(const std::function<bool()>& signalled, DWORD timeoutMs, int virtualMomentMs) {
    State& s = state();
    std::uint64_t start = clock().nowMs();
    std::uint64_t end = timeoutMs == INFINITE ? kNever : start + timeoutMs;
    if (!IsMainThread()) {
        // A thread without windows (or no window system yet) has no messages to wait for.
        for (;;) {
            if (signalled && signalled()) return WAIT_OBJECT_0;
            if (clock().nowMs() >= end) return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    flushPresents();
    for (;;) {
        if (signalled && signalled()) return WAIT_OBJECT_0;
        if (s.backend) s.backend->readNativeEvents();
        if (hasWork()) return WAIT_OBJECT_0 + 1;
        if (clock().nowMs() >= end) return WAIT_TIMEOUT;
        waitForWork(std::min(end, nextDeadline()), virtualMomentMs);
    }
}

}  // namespace

DWORD MsgWaitForCondition(const std::function<bool()>& signalled, DWORD timeoutMs) {
    return waitForCondition(signalled, timeoutMs, 0);
}

DWORD MsgWaitForOtherThread(const std::function<bool()>& signalled, DWORD timeoutMs) {
    return waitForCondition(signalled, timeoutMs, kOtherThreadMomentMs);
}

void WatchDescriptor(int fd, std::function<void()> readable) {
    State& s = state();
    s.watchedFd = readable ? fd : -1;
    s.watchedReadable = s.watchedFd >= 0 ? std::move(readable) : nullptr;
}

void WakeMessageLoop() {
    const int wakeFd = wakeDescriptor();
    if (wakeFd < 0) return;
    std::uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0) {
        // The counter is full: the loop is awake anyway.
    }
}

BOOL TranslateMessage(const MSG* msg);

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !IsMainThread()) return 0;
    State& s = state();
    MessageScope handling;
    if (msg->message == WM_TIMER) {
        // A killed timer calls nothing, even when its message was already taken.
        if (!timerAlive(msg->hwnd, msg->wParam)) return 0;
        if (msg->lParam) {
            return InvokeCallable(msg->lParam, {msg->hwnd.raw(), static_cast<std::intptr_t>(WM_TIMER), msg->wParam,
                                                static_cast<std::intptr_t>(clockTicks())});
        }
    }
    Window* w = win(msg->hwnd);
    if (!w) return 0;
    if (msg->message == kShowWindowAsync) return ShowWindow(msg->hwnd, static_cast<int>(msg->wParam));
    MSG saved = s.currentMsg;
    s.currentMsg = *msg;
    LRESULT r = callProc(*w, msg->message, msg->wParam, msg->lParam);
    s.currentMsg = saved;
    // A system WM_PAINT that the procedure left unvalidated would come back forever.
    if (msg->message == WM_PAINT && msg->lParam == 0) {
        if (Window* after = win(msg->hwnd)) after->hasUpdate = false;
        paintHandled(msg->hwnd);
    }
    return r;
}

int RunModalLoop(Hwnd modal) {
    State& s = state();
    if (!win(modal) || !IsMainThread()) return 0;
    std::vector<Hwnd> disabled;
    for (Hwnd h : std::vector<Hwnd>(s.topLevels)) {
        Window* w = win(h);
        if (!w || h == modal || w->owner == modal || (w->style & WS_DISABLED)) continue;
        EnableWindow(h, 0);
        disabled.push_back(h);
    }
    int code = 0;
    MSG m;
    while (win(modal)) {
        BOOL r = GetMessage(&m, Hwnd(), 0, 0);
        if (r == 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            code = static_cast<int>(m.wParam);
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    for (Hwnd h : disabled)
        if (win(h)) EnableWindow(h, 1);
    return code;
}

DWORD GetTickCount() { return clockTicks(); }

void Sleep(DWORD ms) {
    if (!IsMainThread()) {
        clock().sleepMs(ms);
        return;
    }
    // What was drawn before a pause is seen during it (the frames of an animation).
    flushPresents();
    // The main thread pauses only between an animation's frames, inside a message's
    // handling: a hotkey press that comes meanwhile cuts the pauses short, so that the
    // animation ends at once and the press is answered next.
    Clock& clk = clock();
    const std::uint64_t end = clk.nowMs() + ms;
    while (!HotkeyPressWaiting() && clk.nowMs() < end) waitForWork(end);
}

UINT GetDoubleClickTime() { return 500; }

}  // namespace platform
