// An element the user drags with the left button: vertically, horizontally or freely,
// optionally kept inside its parent's area, with a handler that may veto each step and
// one told where the element ended. It paints a background image or a fill, and an
// optional text of its own font, colour and rectangle.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/controls/TimedElement.h"

namespace sonivex {

inline constexpr int MOVE_VERTICAL = 0;
inline constexpr int MOVE_HORIZONTAL = 1;
inline constexpr int MOVE_FREE = 2;

// The fields create and setProperties take; create's omitted values count as 0 (movable 1).
struct MovableTextProperties {
    std::optional<std::string> image = {};
    std::optional<platform::ColorRef> backColor = {};
    std::optional<int> backAlpha = {};
    std::optional<std::string> text = {};  // GBK; kept as UTF-16
    std::optional<platform::RectF> textRect = {};
    std::optional<std::string> fontFace = {};
    std::optional<int> fontSize = {};
    std::optional<platform::ColorRef> textColor = {};
    std::optional<int> textAlpha = {};
    std::optional<int> movable = {}, moveMode = {}, margin = {}, offsetX = {}, offsetY = {};
};

struct MovableTextCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    MovableTextProperties properties = {};
    int disabled = 0;
    const StateSkin* skin = nullptr;
    int borderInset = 0;
    int cornerRadius = 0;
};

class MovableTextElement final : public TimedElementBase {
public:
    MovableTextElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<MovableTextElement> copy() const;
    ~MovableTextElement() override;
    MovableTextElement(const MovableTextElement&) = delete;
    MovableTextElement& operator=(const MovableTextElement&) = delete;

    int create(const MovableTextCreateArgs& args);
    void setProperties(const MovableTextProperties& values);
    void setMovedHandler(Routine r) { movedHandler_ = r; }
    void setMovingHandler(Routine r) { movingHandler_ = r; }
    // The moving handler's answer for a step to (left, top); 0 without a handler.
    std::intptr_t raiseMoving(int left, int top);

    int moveCursor() const { return moveCursor_; }
    const std::u16string& text() const { return text_; }

    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    std::intptr_t paint(int mode) override;

private:
    bool holdsCursor() const;
    void dragStep(platform::Point pointer);
    // The size the element must stay inside: its parent's, or the host's client area.
    platform::Rect boundsArea() const;
    void showMoveCursor();
    void onRelease();
    void drawContent(Canvas& canvas);

    std::string backgroundImage_;
    platform::ColorRef fillColor_{0};
    int fillAlpha_ = 0;
    std::u16string text_;
    platform::RectF textRect_{};
    platform::ColorRef textColor_{0};
    int textAlpha_ = 0;
    std::string fontFace_;
    int fontSize_ = 0;
    platform::Hwnd hostWindow_;
    // Where the pointer took the element, relative to its corner; `grabbed` tells a taken
    // offset of 0 from none taken.
    int grabX_ = 0, grabY_ = 0;
    bool grabbed_ = false;
    int movable_ = 1, moveMode_ = 0, moveMargin_ = 0, moveOffsetX_ = 0, moveOffsetY_ = 0;
    int moveCursor_ = 0;
    Routine movedHandler_ = 0, movingHandler_ = 0;
};

}  // namespace sonivex
