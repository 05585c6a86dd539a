// ElementBase: plain element timers and fade-in animations. Both are thread timers whose
// callbacks are the element's thunks in its host's record; a fade cross-fades a prepared
// picture (a memory DC it owns) into the element's buffer, one alpha step per tick.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/ElementTimers.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowUtils.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kDefaultStartAlpha = 25;
constexpr int kAlphaStep = 25;
constexpr int kLastBlendedAlpha = 200;
constexpr int kOpaque = 255;
constexpr int kDefaultIntervalMs = 45;

// The rounded clip of a fade, by size and corner radius. Every step of a fade selects the
// same one, and so do the fades of other buttons of that size: a few are kept, the least
// recently used going first. Selecting a region copies it, so a kept one is never changed.
Hrgn roundedFadeClip(int width, int height, int radius) {
    struct Kept {
        int width, height, radius;
        Hrgn region;
    };
    constexpr std::size_t kMostKept = 8;
    static auto* kept = new std::vector<Kept>;  // most recently used last
    for (auto it = kept->begin(); it != kept->end(); ++it) {
        if (it->width != width || it->height != height || it->radius != radius) continue;
        const Kept found = *it;
        kept->erase(it);
        kept->push_back(found);
        return found.region;
    }
    if (kept->size() == kMostKept) {
        DeleteObject(kept->front().region);
        kept->erase(kept->begin());
    }
    kept->push_back({width, height, radius, CreateRoundRectRgn(0, 0, width + 1, height + 1, radius, radius)});
    return kept->back().region;
}

struct TimerOwner {
    std::uint32_t host = 0;
    int element = 0;
};

// Plain timer id -> the host window and index of the element that started it.
std::map<std::intptr_t, TimerOwner>& plainTimers() {
    static std::map<std::intptr_t, TimerOwner> timers;
    return timers;
}

// The size of the host window's parent (or owner) window; 0 x 0 without one.
Size parentWindowSize(Hwnd host) {
    const Hwnd parent = GetParent(host);
    Rect r;
    if (!parent || !GetWindowRect(parent, &r)) return {};
    return {r.width(), r.height()};
}

}  // namespace

void killElementTimers(Hwnd host, int element) {
    auto& timers = plainTimers();
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->second.host == host.raw() && (element == 0 || it->second.element == element)) {
            KillTimer(Hwnd(), it->first);
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

int elementTimerCount(Hwnd host) {
    return static_cast<int>(std::count_if(plainTimers().begin(), plainTimers().end(),
                                          [host](const auto& t) { return t.second.host == host.raw(); }));
}

// ---- Plain timers ---------------------------------------------------------------------

std::intptr_t ElementBase::startTimer(int intervalMs) {
    HostRecord* host = hostRecord();
    if (!host) return 0;
    // Without a window the system picks the id; the element index only asks for one.
    const std::intptr_t id = SetTimer(Hwnd(), elementIndex_, static_cast<UINT>(intervalMs),
                                      host->elementThunk(ElementThunk::Timer, elementIndex_));
    if (id != 0) plainTimers()[id] = {static_cast<std::uint32_t>(hwnd_.raw()), elementIndex_};
    return id;
}

int ElementBase::stopTimer(std::intptr_t id) {
    plainTimers().erase(id);
    return KillTimer(Hwnd(), id) ? 1 : 0;
}

// ---- Fades ----------------------------------------------------------------------------

int ElementBase::firstAnimation() const {
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].done != 0) return static_cast<int>(i) + 1;
    }
    return 0;
}

int ElementBase::findRunningAnimation(std::intptr_t key) const {
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].key == key && animations_[i].done == 0) return static_cast<int>(i) + 1;
    }
    return 0;
}

int ElementBase::startAnimation(Hdc sourceDc, const FadeArgs& args) {
    if (!sourceDc) return 0;
    if (disabled_ != 0) {
        deleteDc(sourceDc);
        return 0;
    }
    const std::intptr_t key = args.key.value_or(1);
    const Size parentSize = parentWindowSize(hwnd_);
    if (const int running = findRunningAnimation(key)) {
        animations_[static_cast<std::size_t>(running - 1)].progress = kOpaque;
        stepAnimation(running);
    }
    int position = firstAnimation();
    if (position == 0) {
        animations_.emplace_back();
        position = static_cast<int>(animations_.size());
    }
    AnimationEntry& fade = animations_[static_cast<std::size_t>(position - 1)];
    fade = AnimationEntry{};
    fade.key = key;
    fade.left = args.left.value_or(0);
    fade.top = args.top.value_or(0);
    fade.width = args.width.value_or(width_);
    fade.height = args.height.value_or(height_);
    fade.parentWindowWidth = parentSize.cx;
    fade.parentWindowHeight = parentSize.cy;
    fade.progress = args.startAlpha.value_or(kDefaultStartAlpha);
    fade.snapshotDc = sourceDc;
    fade.cornerRadius = args.cornerRadius.value_or(0);
    HostRecord* host = hostRecord();
    if (!host) {
        deleteDc(sourceDc);
        animations_.erase(animations_.begin() + (position - 1));
        return 0;
    }
    stepAnimation(position);
    present();
    if (animationTimer_ == 0) {
        animationTimer_ = SetTimer(Hwnd(), 0, static_cast<UINT>(args.interval.value_or(kDefaultIntervalMs)),
                                   host->elementThunk(ElementThunk::Animation, elementIndex_));
    }
    return 1;
}

void ElementBase::dropAnimations() {
    if (animationTimer_) KillTimer(Hwnd(), animationTimer_);
    animationTimer_ = 0;
    for (AnimationEntry& fade : animations_) deleteDc(fade.snapshotDc);
    animations_.clear();
}

int ElementBase::stepAnimation(int position) {
    if (position < 1 || position > static_cast<int>(animations_.size())) return 0;
    if (animations_[static_cast<std::size_t>(position - 1)].done != 0) return 0;
    if (disabled_ != 0) {
        // The dropped fades' pictures are deleted too: nothing else owns them.
        dropAnimations();
        present();
        return 0;
    }
    const Hdc buffer = currentBuffer();
    AnimationEntry& fade = animations_[static_cast<std::size_t>(position - 1)];
    const Size parentSize = parentWindowSize(hwnd_);
    const bool clipped = fade.cornerRadius >= 1;
    if (clipped) {
        SelectClipRgn(buffer, roundedFadeClip(width_, height_, fade.cornerRadius));
    }
    if (fade.progress > kLastBlendedAlpha) fade.progress = kOpaque;
    auto finalFrame = [&] {
        fade.done = 1;
        const BOOL copied =
            BitBlt(buffer, fade.left, fade.top, fade.width, fade.height, fade.snapshotDc, 0, 0, SRCCOPY);
        deleteDc(fade.snapshotDc);
        fade.snapshotDc = Hdc();
        return copied;
    };
    BOOL drawn = 0;
    if (fade.progress >= kOpaque) {
        drawn = finalFrame();
    } else {
        BLENDFUNCTION constantAlpha;
        constantAlpha.SourceConstantAlpha = static_cast<std::uint8_t>(std::clamp<int>(fade.progress, 0, kOpaque));
        drawn = GdiAlphaBlend(buffer, fade.left, fade.top, fade.width, fade.height, fade.snapshotDc, 0, 0,
                              fade.width, fade.height, constantAlpha);
    }
    if (!drawn) {
        fade.progress = kOpaque;
        if (fade.done == 0) finalFrame();
        if (clipped) SelectClipRgn(buffer, Hrgn());
        return 0;
    }
    if (clipped) SelectClipRgn(buffer, Hrgn());
    fade.progress += kAlphaStep;
    // The host's parent was resized under a running fade: every fade ends now. A final
    // frame does not ask again, so ending them all redraws the element once.
    if (fade.done == 0 && (parentSize.cx != fade.parentWindowWidth || parentSize.cy != fade.parentWindowHeight)) {
        cancelAnimation();
        redraw();
    }
    return 1;
}

}  // namespace sonivex
