// A decorative element drawing one figure the size of the element: a rectangle, a
// rounded rectangle, an ellipse or a line, with a solid, dashed, doubled or glowing
// outline, an optional solid or gradient fill and an optional image inside the figure.
// Drawing is in ShapeElementPaint.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/ComponentBase.h"

namespace sonivex {

inline constexpr int SHAPE_RECTANGLE = 0;
inline constexpr int SHAPE_ROUNDED = 1;
inline constexpr int SHAPE_HLINE = 2;
inline constexpr int SHAPE_VLINE = 3;
inline constexpr int SHAPE_ELLIPSE = 4;

struct ShapeCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 200;
    int height = 160;
    std::string image = {};
    int imagePlacement = 0;  // 0 top-left, 1 top-right, 2 centred, 3 stretched, 4 tiled
    std::int32_t backColor = -1;
    int backAlpha = 0;
    int shapeKind = SHAPE_ROUNDED;
    std::int32_t borderColor = 0;
    int borderStyle = 1;  // 0 none, 1 solid, 2-5 dashes, 6/7 double, 8/9 glow inside/outside
    int borderWidth = 1;
    int cornerRadius = 5;
    std::int32_t fillColor = -1;
    int fillAlpha = 0;
    std::int32_t glowColor = 0;
    const StateSkin* skin = nullptr;
    int borderAlpha = 0;  // below 1 becomes 250
};

struct ShapeGradient {
    int mode = 0;  // 1-6; anything else fills nothing
    std::int32_t color1 = 0;
    int alpha1 = 0;
    std::int32_t color2 = 0;
    int alpha2 = 0;
};

class ShapeElement final : public FramedElement {
public:
    ShapeElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<ShapeElement> copy() const;
    // The same copy into an object that exists and was never created (a member of
    // another object that is being copied).
    void copyFrom(const ShapeElement& other);
    ~ShapeElement() override;
    ShapeElement(const ShapeElement&) = delete;
    ShapeElement& operator=(const ShapeElement&) = delete;

    int create(const ShapeCreateArgs& args);
    void draw(Canvas& canvas);
    void setGradient(const ShapeGradient& gradient, std::optional<int> redraw = {});
    void reset();
    std::string image(std::optional<std::string> bytes = {});

    int borderAlpha() const { return borderAlpha_; }
    int glowBlur() const { return glowBlur_; }
    int gradientOn() const { return gradientOn_; }

    std::intptr_t paint(int mode) override;

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    void drawDoubleLine(Canvas& canvas, const StateSkin& skin);
    void drawOutlined(Canvas& canvas, const StateSkin& skin);
    // The figure's clip and what lies in it: picture, then gradient or solid fill.
    void fillFigure(Canvas& canvas, platform::GpPath* figure, const StateSkin& skin, bool doubleLine);
    void drawPicture(Canvas& canvas, const StateSkin& skin);
    bool isLine() const { return shapeKind_ == SHAPE_HLINE || shapeKind_ == SHAPE_VLINE; }

    int shapeKind_ = SHAPE_ROUNDED;
    std::int32_t borderColor_ = 0;
    int borderStyle_ = 1, borderWidth_ = 1;
    std::string image_;
    int imagePlacement_ = 0, cornerRadius_ = 5;
    std::int32_t fillColor_ = -1;
    int fillAlpha_ = 0;
    std::int32_t glowColor_ = 0;
    int glowBlur_ = 0;
    int gradientOn_ = 0;
    ShapeGradient gradient_;
    int borderAlpha_ = 250;
};

}  // namespace sonivex
