/*
 * Keeps one process-wide callback and forwards every traced initialiser to it, doing nothing while
 * the callback is empty.
 */
#include "ui/draw/ConstructionTrace.h"

#include <utility>

namespace sonivex {
namespace {

ConstructionSink& sink() {
    static ConstructionSink current;
    return current;
}

}  // namespace

void setConstructionSink(ConstructionSink next) { sink() = std::move(next); }

void traceConstruction(std::string_view initialiser, const void* object) {
    if (sink()) sink()(initialiser, object);
}

}  // namespace sonivex
