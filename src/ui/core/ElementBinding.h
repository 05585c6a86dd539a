// Object variables: a place in the program that holds an element object, which can be
// made to stand for an element created elsewhere (by its index in a host, or by the
// object itself) and given back its own object later. A number is taken as an object only
// when it is a live element object of this process (registered in a host's records):
// anything else is refused, never dereferenced.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace sonivex {

class ElementBase;

// Points the variable at element n of the host window, or at the live element object n
// names; the object the variable held before, or nullptr when refused (n 0 or -1 on a
// host, a number that names no live element, a released element).
ElementBase* attachToElement(ElementBase*& variable, platform::Hwnd window, std::intptr_t n);
// 0 for no object; otherwise the variable takes it and the result is 1.
int setObjectChecked(ElementBase*& variable, ElementBase* object);
// Binds the variable to element n (a bound variable first gets its own object back); the
// variable's own object is kept on the element it now names, and in that element's record.
ElementBase* bindToElement(ElementBase*& variable, platform::Hwnd window, std::intptr_t n);
// Gives the variable its own object back; 1 when it did, else 0. n names the element
// when the variable's object is not created.
int unbindElement(ElementBase*& variable, int n);
// The live element object that a number names, or nullptr.
ElementBase* liveElementObject(std::intptr_t n);

}  // namespace sonivex
