/*
 * Turns methods into registered platform callables; the other functions only pass a handle on to
 * that registry.
 */
#include "ui/core/MethodThunk.h"

#include <utility>

#include "platform/win/Callables.h"

namespace sonivex {

Thunk buildMethodThunk(ThunkMethod method, int argCount) {
    if (!method || argCount < 0 || argCount > kMaxThunkArgs) return 0;
    // The closure owns the method, moved in here, and drops the second parameter, so the method
    // must know its own argument count.
    return platform::RegisterCallable(
        [method = std::move(method)](const std::intptr_t* args, int) { return method(args); }, argCount);
}

int freeThunk(Thunk thunk) {
    if (thunk == 0 || !platform::IsCallable(thunk)) return 0;
    platform::ReleaseCallable(thunk);
    return 1;
}

std::intptr_t callThunk(Thunk thunk, std::initializer_list<std::intptr_t> args) {
    return platform::InvokeCallable(thunk, args);
}

int thunkArgCount(Thunk thunk) { return platform::CallableArgCount(thunk); }

}  // namespace sonivex
