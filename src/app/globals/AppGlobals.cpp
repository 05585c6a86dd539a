#include "app/globals/AppGlobals.h"

#include <memory>

namespace sonivex {

namespace {
std::unique_ptr<AppGlobals>& slot() {
    static std::unique_ptr<AppGlobals> objects;
    return objects;
}
}  // namespace

AppGlobals& globals() { return *slot(); }

bool globalsBuilt() { return slot() != nullptr; }

void initGlobals() {
    if (!slot()) slot() = std::make_unique<AppGlobals>();
}

void freeGlobals() { slot().reset(); }

}  // namespace sonivex
