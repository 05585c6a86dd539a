// Conversions the canvas primitives share when they hand values to a draw hook.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/gdiplus/gptypes.h"
#include "ui/draw/Canvas.h"

namespace sonivex::canvas_detail {

inline bool statusOk() { return lastGdipStatus == platform::GpStatus::Ok; }

// A reference as a hook value: the address of the caller's own variable.
template <typename T>
std::intptr_t addressOf(T& variable) {
    return reinterpret_cast<std::intptr_t>(&variable);
}

template <typename T>
std::intptr_t handle(T* object) {
    return reinterpret_cast<std::intptr_t>(object);
}

// A float handed on as a 32-bit number: truncated toward zero; NaN and values beyond
// the 32-bit range (which a hook could not receive anyway) saturate instead of
// overflowing.
inline std::int32_t truncated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

inline std::intptr_t colourValue(platform::Argb colour) { return static_cast<std::intptr_t>(colour.value); }

inline int count(std::size_t size) {
    return size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                            : static_cast<int>(size);
}

inline platform::GpUnit unitOf(int unit) { return static_cast<platform::GpUnit>(unit); }

}  // namespace sonivex::canvas_detail
