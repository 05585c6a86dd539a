// Method thunks: plain callbacks (window procedures, timer routines, the per-element
// callbacks a host keeps) that call one method of one object. A thunk is the handle of a
// bound callable (platform/win/Callables.h), so it fits a property value or a record
// field and compares by identity.
//
// The rules callers rely on:
//  - the method is taken when the thunk is built; replacing the caller's copy of it
//    later does not reach a thunk that exists;
//  - a thunk takes 0 to 31 arguments; an empty method or a count outside that range
//    gives 0 and builds nothing;
//  - the method's result comes back unchanged; arguments the caller leaves out arrive 0;
//  - a thunk holds no reference on its object: the owner frees the thunk (freeThunk)
//    before the object goes. Handles are never reused, so a freed thunk called later
//    answers 0 instead of reaching whatever took its place, and a thunk freed while its
//    method runs stays valid until the method returns.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace sonivex {

using Thunk = std::intptr_t;

inline constexpr int kMaxThunkArgs = 31;

// The method as a thunk calls it: the callback's arguments, as many as the thunk takes.
using ThunkMethod = std::function<std::intptr_t(const std::intptr_t* args)>;

Thunk buildMethodThunk(ThunkMethod method, int argCount);
// Releases the thunk; 0 for 0 (and for a handle that names no thunk), else 1.
int freeThunk(Thunk thunk);
// Calls through a thunk as the window system would; 0 for a freed or unknown thunk.
std::intptr_t callThunk(Thunk thunk, std::initializer_list<std::intptr_t> args);
int thunkArgCount(Thunk thunk);

}  // namespace sonivex
