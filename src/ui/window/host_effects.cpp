// The frame tables of the show and close animations and the geometry of the perspective
// flip: pure computations, no window is touched here.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/window/HostAnimation.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kFrames = 10;

int cut(double value) { return static_cast<int>(std::trunc(value)); }

// A show effect that grows or fades the picture into the window's rectangle. It starts at
// size (startW x W, startH x H), offset by (atX, atY) of the room that size leaves, and
// grows by the room / divisor per frame, moving left by atX and up by atY of each step.
struct ShowRow {
    int effect;
    double startW, startH;
    double atX, atY;
    double divisor;
    int sleepUnit;  // the frame k sleeps sleepUnit x k
};

constexpr ShowRow kShowRows[] = {
    {SHOW_ZOOM_FADE, 0.3, 0.3, 0.5, 0.5, 10, 2},
    {SHOW_FADE, 1, 1, 0, 0, 10, 4},
    {SHOW_ZOOM_BOUNCE, 0.3, 0.3, 0.5, 0.5, 6, 5},
    {SHOW_GROW_RIGHT, 0, 1, 0, 0, 10, 2},
    {SHOW_GROW_LEFT, 0, 1, 1, 0, 10, 2},
    {SHOW_GROW_UP, 1, 0, 0, 1, 10, 2},
    {SHOW_GROW_DOWN, 1, 0, 0, 0, 10, 2},
    {SHOW_OPEN_VERTICAL, 1, 0, 0, 0.5, 10, 2},
    {SHOW_OPEN_HORIZONTAL, 0, 1, 0.5, 0, 10, 2},
};

// A close effect: from the window's rectangle the picture moves by (moveX, moveY) of the
// step and shrinks by (shrinkW, shrinkH) of it each frame; the step is `step` of the
// window's size.
enum class CloseSleep { Countdown, Pulse, Fade, SwitchOff };
struct CloseRow {
    int effect;
    double moveX, moveY, shrinkW, shrinkH;
    double step;
    FrameDraw draw;
    CloseSleep sleep;
};

constexpr CloseRow kCloseRows[] = {
    {CLOSE_SHRINK, 0.5, 0.5, 1, 1, 0.1, FrameDraw::Stretch, CloseSleep::Countdown},
    {CLOSE_PULSE, 0.5, 0.5, 1, 1, 0.02, FrameDraw::Stretch, CloseSleep::Pulse},
    {CLOSE_FADE, 0, 0, 0, 0, 0.1, FrameDraw::Stretch, CloseSleep::Fade},
    {CLOSE_COLLAPSE_MIDDLE, 0, 0.5, 0, 1, 0.1, FrameDraw::Blend, CloseSleep::Countdown},
    {CLOSE_COLLAPSE_UP, 0, 0, 0, 1, 0.1, FrameDraw::Stretch, CloseSleep::Countdown},
    {CLOSE_COLLAPSE_DOWN, 0, 1, 0, 1, 0.1, FrameDraw::Stretch, CloseSleep::Countdown},
    {CLOSE_COLLAPSE_LEFT, 0, 0, 1, 0, 0.1, FrameDraw::Stretch, CloseSleep::Countdown},
    {CLOSE_COLLAPSE_RIGHT, 1, 0, 1, 0, 0.1, FrameDraw::Stretch, CloseSleep::Countdown},
    {CLOSE_COLLAPSE_CENTRE, 0.5, 0, 1, 0, 0.1, FrameDraw::Stretch, CloseSleep::Countdown},
    {CLOSE_SWITCH_OFF, 0, 0.5, 0, 1, 0.1, FrameDraw::Blend, CloseSleep::SwitchOff},
};

template <typename Row, std::size_t N>
const Row* findRow(const Row (&rows)[N], int effect) {
    for (const Row& row : rows) {
        if (row.effect == effect) return &row;
    }
    return nullptr;
}

int closeSleep(CloseSleep kind, int k, int& fadeDelay) {
    switch (kind) {
        case CloseSleep::Pulse: return 30 - 2 * k;
        case CloseSleep::Fade: fadeDelay = std::max(fadeDelay - 3 * k, 1); return fadeDelay;
        case CloseSleep::SwitchOff: return k <= 7 ? 20 - k : 50 - k;
        case CloseSleep::Countdown: break;
    }
    return 20 - k;
}

}  // namespace

int showTargetMargin(int effect) { return effect == SHOW_ZOOM_BOUNCE ? 24 : 0; }

std::vector<AnimationFrame> showEffectFrames(int effect, const Rect& window) {
    const ShowRow* row = findRow(kShowRows, effect);
    if (!row) return {};
    const int L = window.left, T = window.top, W = window.width(), H = window.height();
    int w = cut(row->startW * W), h = cut(row->startH * H);
    int x = cut(L + row->atX * (W - w)), y = cut(T + row->atY * (H - h));
    const double sx = (W - w) / row->divisor, sy = (H - h) / row->divisor;
    const bool bounce = effect == SHOW_ZOOM_BOUNCE;
    std::vector<AnimationFrame> frames;
    for (int k = 1; k <= kFrames; ++k) {
        if (bounce && k > 6) {
            x += 3, y += 3, w -= 6, h -= 6;
        } else {
            x = cut(x - row->atX * sx), y = cut(y - row->atY * sy);
            w = cut(w + sx), h = cut(h + sy);
            if (bounce && k == 6) w = W - 1, h = H - 1;
        }
        AnimationFrame frame{x, y, w, h, 25 * k, row->sleepUnit * k};
        if (k == kFrames) frame = {L, T, W, H, 255, row->sleepUnit * k};
        frames.push_back(frame);
    }
    return frames;
}

std::vector<AnimationFrame> closeEffectFrames(int effect, const Rect& window, int firstDelay) {
    const CloseRow* row = findRow(kCloseRows, effect);
    if (!row) return {};
    const int W = window.width(), H = window.height();
    int x = window.left, y = window.top, w = W, h = H;
    const double sx = row->step * W, sy = row->step * H;
    int fadeDelay = firstDelay == 0 ? 80 : firstDelay;
    std::vector<AnimationFrame> frames;
    for (int k = 1; k <= kFrames; ++k) {
        // The pulse shrinks for five frames and grows back by the same steps.
        const double sign = effect == CLOSE_PULSE && k > 5 ? -1 : 1;
        x = cut(x + sign * row->moveX * sx), y = cut(y + sign * row->moveY * sy);
        w = cut(w - sign * row->shrinkW * sx), h = cut(h - sign * row->shrinkH * sy);
        AnimationFrame frame{x, y, w, h, 255 - 25 * k, closeSleep(row->sleep, k, fadeDelay), row->draw};
        if (effect == CLOSE_FADE && k == kFrames) frame.alpha = 0;  // ends fully transparent
        if (effect == CLOSE_SWITCH_OFF && k >= 8) {
            h = cut(h - h / 3.0);
            frame.height = h;
            frame.alpha = 255;
            frame.whiteAlpha = 210 - 20 * k;
            frame.lineWidth = cut(static_cast<double>(W) / (k - 7));
        }
        frames.push_back(frame);
    }
    return frames;
}

// ---- The perspective flip -----------------------------------------------------------------

int flipAngle(int frame, bool closing) {
    int angle = closing ? 180 - 9 * frame : 9 * frame;
    if (angle > 90) angle += 180;
    return angle;
}

Point projectPoint3d(const Point3d& point, double angleY, double, double distance) {
    // A full turn reads as none, as the angle is built from a rounded pi.
    if (std::fabs(angleY - 6.283184) < 1e-7) angleY = 0;
    const double x = point.x * std::cos(angleY);
    const double z = point.x * std::sin(angleY);
    const double s = distance / (distance + z);
    if (s < 0) return {0, 0};
    return {cut(s * x), cut(s * point.y)};
}

void rasterizeLine(int x1, int y1, int x2, int y2, std::vector<Point>& points) {
    points.clear();
    points.push_back({x1, y1});
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
    const bool alongX = dx >= dy;
    const int longer = alongX ? dx : dy;
    const float slope = longer == 0 ? 0.0f : static_cast<float>(alongX ? dy : dx) / static_cast<float>(longer);
    float error = -0.5f;
    int x = x1, y = y1;
    int lastShorter = alongX ? y1 : x1;
    for (int i = 0; i < longer; ++i) {
        if (alongX) {
            x += stepX;
        } else {
            y += stepY;
        }
        error += slope;
        if (error >= 0) {
            error -= 1;
            if (alongX) {
                y += stepY;
            } else {
                x += stepX;
            }
        }
        const int shorter = alongX ? y : x;
        if (shorter != lastShorter) {
            points.push_back({x, y});
            lastShorter = shorter;
        }
    }
    points.push_back({x2, y2});
}

BLENDFUNCTION makeBlendFunction(std::optional<int> alpha) {
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.BlendFlags = 0;
    blend.SourceConstantAlpha = static_cast<std::uint8_t>(alpha ? (*alpha & 0xFF) : 255);
    blend.AlphaFormat = AC_SRC_ALPHA;
    return blend;
}

}  // namespace sonivex
