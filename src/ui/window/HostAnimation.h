// The show and close animations of a host window, as data first: every effect but the
// flip is a list of ten frames (where the window's picture goes, how large, how opaque,
// and how long the thread sleeps after it), computed here without touching a window, and
// one loop in host_animation.cpp puts those frames on the screen.
//
// Geometry is computed in doubles and cut toward zero to whole pixels after every step,
// so a half step of an odd step size loses its fraction on each frame.
//
// Every frame lies inside the window's own rectangle (cutting to whole pixels can push one
// a few pixels past an edge; that sliver is cut off), and it is presented there: the
// frame's picture is placed on a transparent image of the window's size, so the window
// never moves or resizes during an animation. The host therefore sees no size or
// position change, lays nothing out at the frame sizes, raises no resize event, and is in
// the same state after a show effect as after a plain first paint.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/types.h"

namespace sonivex {

// The show effect of the first show (a creation value); no number means SHOW_FADE.
enum ShowEffect : int {
    SHOW_ZOOM_FADE = 1,
    SHOW_FADE = 2,
    SHOW_ZOOM_BOUNCE = 3,
    SHOW_GROW_RIGHT = 4,
    SHOW_GROW_LEFT = 5,
    SHOW_GROW_UP = 6,
    SHOW_GROW_DOWN = 7,
    SHOW_OPEN_VERTICAL = 8,
    SHOW_OPEN_HORIZONTAL = 9,
    SHOW_FLIP = 10,
};

// The close effect (a creation value); 0 and unknown numbers close without animation.
enum CloseEffect : int {
    CLOSE_SHRINK = 1,
    CLOSE_PULSE = 2,
    CLOSE_FADE = 3,
    CLOSE_COLLAPSE_MIDDLE = 4,
    CLOSE_COLLAPSE_UP = 5,
    CLOSE_COLLAPSE_DOWN = 6,
    CLOSE_COLLAPSE_LEFT = 7,
    CLOSE_COLLAPSE_RIGHT = 8,
    CLOSE_COLLAPSE_CENTRE = 9,
    CLOSE_FLIP = 10,
    CLOSE_SWITCH_OFF = 11,
};

// How a frame draws the window's picture into its image.
enum class FrameDraw { Stretch, Blend };

// One frame: the picture's place and size on the screen, its constant alpha and the sleep
// after it. A switch-off frame (whiteAlpha > 0) also veils the picture in white at that
// alpha and draws the bright line lineWidth wide, centred, at half the frame's height.
struct AnimationFrame {
    int x = 0, y = 0, width = 0, height = 0;
    int alpha = 255;
    int sleepMs = 0;
    FrameDraw draw = FrameDraw::Stretch;
    int whiteAlpha = 0;
    int lineWidth = 0;
    friend bool operator==(const AnimationFrame&, const AnimationFrame&) = default;
};

// The ten frames of a show effect for a window at `window` (screen rectangle); empty for
// SHOW_FLIP and numbers outside the table.
std::vector<AnimationFrame> showEffectFrames(int effect, const platform::Rect& window);
// The ten frames of a close effect; empty for CLOSE_FLIP and numbers outside the table.
// `firstDelay` is CLOSE_FADE's first sleep (0 means 80).
std::vector<AnimationFrame> closeEffectFrames(int effect, const platform::Rect& window, int firstDelay = 0);
// Whether a show effect's image needs room for the bounce (24 pixels each way).
int showTargetMargin(int effect);

// ---- The perspective flip -----------------------------------------------------------------
struct Point3d {
    double x = 0, y = 0, z = 0;
};
inline constexpr int kFlipFrames = 20;
// The card's angle in degrees at frame 1..20: 9 i when showing, 180 - 9 i when closing,
// past 90 turned a further half turn so that the back shows the picture unmirrored.
int flipAngle(int frame, bool closing);
// The point turned about the vertical axis and seen from `distance` (the horizontal angle
// is always 0 here): (trunc(s x'), trunc(s y)), or (0, 0) behind the viewer.
platform::Point projectPoint3d(const Point3d& point, double angleY, double angleX, double distance);
// Replaces `points` with the points of the line: the start, every point where the shorter
// axis has moved, and the end.
void rasterizeLine(int x1, int y1, int x2, int y2, std::vector<platform::Point>& points);
// {AC_SRC_OVER, 0, low byte of alpha (255 when not given), AC_SRC_ALPHA}.
platform::BLENDFUNCTION makeBlendFunction(std::optional<int> alpha = {});

// ---- Presenting ---------------------------------------------------------------------------
// Called after every frame an animation puts on the screen (before its sleep), with the
// frame as presented; a flip frame reports the window's rectangle. Tests and tools watch
// animations through it; none is set in the program.
using AnimationObserver = std::function<void(platform::Hwnd window, const AnimationFrame& frame)>;
void setAnimationObserver(AnimationObserver observer);

// What one animation draws with: the window's picture, the frame image the effect draws
// into (as large as the picture, plus the bounce margin) and the window-sized image that is
// presented. The last two are made by the first frame that draws on them: a frame that
// shows the whole picture in the window's place presents the picture itself.
struct AnimationCanvas {
    platform::Hwnd window;
    platform::Rect windowRect;  // screen rectangle at the start
    platform::Hdc source;       // the window's picture, windowRect's size
    platform::Size targetSize;  // of the frame image
    platform::Hdc target;       // frame image, once made
    platform::Hdc stage;        // window-sized image that reaches the screen, once made
};

// A new canvas for the window (the source is taken, not copied); release() deletes all three.
AnimationCanvas makeAnimationCanvas(platform::Hwnd window, platform::Hdc source, int margin = 0);
void releaseAnimationCanvas(AnimationCanvas& canvas);
// Draws one frame and presents it at the window's own place; then tells the observer. The
// sleep is the caller's.
void presentAnimationFrame(AnimationCanvas& canvas, const AnimationFrame& frame);

}  // namespace sonivex
