#include "platform/win/Callables.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct Entry {
    CallableFn fn;
    int argCount = 0;
};

// Handles start high enough to be told apart from small ids in traces; they are never
// reused within a run.
struct Table {
    std::mutex mutex;
    std::unordered_map<std::intptr_t, std::shared_ptr<Entry>> entries;
    std::unordered_map<WndProcFn, std::intptr_t> byFunction;
    std::intptr_t next = 0x10000;
};

Table& table() {
    static Table* t = new Table;  // outlives static destructors of callers
    return *t;
}

std::shared_ptr<Entry> find(std::intptr_t handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(handle);
    return it == t.entries.end() ? nullptr : it->second;
}

}  // namespace

std::intptr_t RegisterCallable(CallableFn fn, int argCount) {
    if (!fn || argCount < 0 || argCount > kMaxCallableArgs) return 0;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::intptr_t handle = t.next++;
    t.entries[handle] = std::make_shared<Entry>(Entry{std::move(fn), argCount});
    return handle;
}

void ReleaseCallable(std::intptr_t handle) {
    // A running call holds its own reference, so erasing here never frees a routine
    // that is on the stack.
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.entries.erase(handle);
    for (auto it = t.byFunction.begin(); it != t.byFunction.end(); ++it) {
        if (it->second == handle) {
            t.byFunction.erase(it);
            break;
        }
    }
}

bool IsCallable(std::intptr_t handle) { return find(handle) != nullptr; }

int CallableArgCount(std::intptr_t handle) {
    auto e = find(handle);
    return e ? e->argCount : 0;
}

std::intptr_t InvokeCallableArgs(std::intptr_t handle, const std::intptr_t* args, int count) {
    auto e = find(handle);
    if (!e) return 0;
    // The routine always sees at least the arguments it was registered for, missing
    // ones as 0, as a routine called through a thunk reads its whole frame.
    std::intptr_t padded[kMaxCallableArgs] = {};
    const int n = count < 0 ? 0 : (count < kMaxCallableArgs ? count : kMaxCallableArgs);
    for (int i = 0; i < n; ++i) padded[i] = args[i];
    const int want = e->argCount > n ? e->argCount : n;
    return e->fn(padded, want > kMaxCallableArgs ? kMaxCallableArgs : want);
}

std::intptr_t InvokeCallable(std::intptr_t handle, std::initializer_list<std::intptr_t> args) {
    return InvokeCallableArgs(handle, args.begin(), static_cast<int>(args.size()));
}

WNDPROC MakeWndProc(std::function<LRESULT(Hwnd, UINT, WPARAM, LPARAM)> fn) {
    if (!fn) return 0;
    return RegisterCallable(
        [fn = std::move(fn)](const std::intptr_t* a, int) {
            return fn(Hwnd(a[0]), static_cast<UINT>(a[1]), a[2], a[3]);
        },
        4);
}

WNDPROC WndProcFromFunction(WndProcFn fn) {
    if (!fn) return 0;
    Table& t = table();
    {
        std::lock_guard lock(t.mutex);
        auto it = t.byFunction.find(fn);
        if (it != t.byFunction.end()) return it->second;
    }
    WNDPROC handle = MakeWndProc(fn);
    std::lock_guard lock(t.mutex);
    auto [it, inserted] = t.byFunction.emplace(fn, handle);
    if (!inserted) {
        t.entries.erase(handle);
        return it->second;
    }
    return handle;
}

TIMERPROC MakeTimerProc(std::function<void(Hwnd, UINT, std::intptr_t, DWORD)> fn) {
    if (!fn) return 0;
    return RegisterCallable(
        [fn = std::move(fn)](const std::intptr_t* a, int) {
            fn(Hwnd(a[0]), static_cast<UINT>(a[1]), a[2], static_cast<DWORD>(a[3]));
            return std::intptr_t(0);
        },
        4);
}

}  // namespace platform
