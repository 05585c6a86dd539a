// The application's drop shadow for a top-level window: a layered, click-through pop-up of
// class "Pelox.Shadow" owned by the window, lying around it grown by the shadow size on
// every side. The window is subclassed once so that each move, resize and show places and
// redraws the shadow; a hidden, minimised or maximised window has its shadow hidden.
//
// The whole state lives in window properties, so any window can carry a shadow without a
// record of its own: on the window the shadow's handle and the procedure that was in place
// before, on the shadow its colour and size. Being owned, the shadow goes with its window.
//
// This is independent of the component library's skin shadow (ui/core/ShadowWindow.h); a
// window may carry either.
#pragma once

#include <optional>
#include <string>

#include "platform/gdiplus/gdiplus.h"
#include "platform/types.h"
#include "platform/win/Callables.h"

namespace sonivex {

inline constexpr const char* kShadowProp = "Pelox.WndShadow";
inline constexpr const char* kShadowProcProp = "Pelox.WndShadow.Proc";
inline constexpr const char* kShadowColourProp = "Pelox.WndShadow.Color";
inline constexpr const char* kShadowSizeProp = "Pelox.WndShadow.Size";
inline constexpr const char* kDropShadowClass = "Pelox.Shadow";

// Attaches or updates the shadow: 1 when it is attached, 0 when the window is no window or
// the shadow cannot be made. A size below 1 removes the shadow and the subclass (result 0).
// An omitted colour is black, an omitted size 5; sizes above 1000 count as 1000.
int setWindowShadow(platform::Hwnd window, std::optional<platform::ColorRef> colour = {},
                    std::optional<int> size = {});

// The window's shadow, made when it has none; 0 on failure.
platform::Hwnd createDropShadowWindow(platform::Hwnd owner);
int registerDropShadowClass(const std::string& name);
// Hides the shadow beside a hidden, minimised or maximised window; otherwise shows it,
// puts it around the window and redraws it. Without `visible`, the window's own visibility.
void placeDropShadow(platform::Hwnd owner, std::optional<bool> visible = {});
// Redraws the shadow at the given size (0: its current size).
void paintDropShadow(platform::Hwnd owner, int width, int height);
void drawDropShadow(platform::Hwnd shadow, platform::Hdc dc, int width, int height);

// The pieces of the drawing, kept apart so that they can be checked on their own.
platform::Argb dropShadowArgb(platform::ColorRef colour, int alpha);
// The alpha of ring i (1 = outermost) of a shadow of the given size.
int dropShadowRingAlpha(int size, int ring);
// A rectangle with rounded corners (radius clamped to 1..100; 0 or less: square); the
// caller owns the path.
platform::GpPath* dropShadowRoundRectPath(float x, float y, float width, float height, int radius);
// Draws the image over width x height: corners kept, edges and centre stretched.
void drawShadowNineSlice(platform::GpGraphics* graphics, platform::GpImage* image, float width, float height);
// The built-in soft shadow pictures (100 x 100, a band of `bandWidth` 5 or 10 pixels along
// every edge around a transparent centre), made once on first use.
platform::GpImage* builtinShadowImage(int bandWidth);

}  // namespace sonivex
