// A seam for tests that check the order in which construction runs the initialisers of an
// object and of the objects it embeds (members first, then the holder's own, base first).
// Nothing is recorded unless a test installs a sink.
#pragma once

#include <functional>
#include <string_view>

namespace sonivex {

using ConstructionSink = std::function<void(std::string_view initialiser, const void* object)>;

// The sink in use (none by default); installing an empty one switches recording off.
void setConstructionSink(ConstructionSink sink);
void traceConstruction(std::string_view initialiser, const void* object);

}  // namespace sonivex
