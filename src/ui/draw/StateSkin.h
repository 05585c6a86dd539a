// The four-state look every component carries: an outline colour, a whole image or a
// marked nine-grid image per state (normal, hover, pressed, disabled).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/draw/NineGrid.h"

namespace sonivex {

class Canvas;

inline constexpr int SKIN_STATE_NORMAL = 0;
inline constexpr int SKIN_STATE_HOVER = 1;
inline constexpr int SKIN_STATE_PRESSED = 2;
inline constexpr int SKIN_STATE_DISABLED = 3;

// Values of the owner window's CK_yyzt property that override the drawn state.
inline constexpr int WINDOW_STATE_ACTIVE = 110;
inline constexpr int WINDOW_STATE_INACTIVE = 111;
inline constexpr int WINDOW_STATE_DISABLED = 112;

// Four 32-bit integers: a rectangle {left, top, right, bottom}, or in colour mode the
// four state colours {normal, hover, pressed, disabled} as ARGB.
using IntQuad = std::array<std::int32_t, 4>;

// One state of a skin.
struct SkinStateRecord {
    std::vector<platform::RectF> cells = std::vector<platform::RectF>(9);  // nine source cells
    std::string imageBytes;     // the nine-grid image as stored bytes
    int plain = 0;              // 1: no markers, drawn whole
    int drawMode = 0;           // 1: uniform fill of the bound window or element
    IntQuad rect{};             // kept for the owner; state 0 holds the colours in colour mode
    platform::RectF rectF{};    // draw mode 1: the target (0, 0, width, height)
    std::int32_t boundWindow = 0;   // draw mode 1: window sizing the target; colour mode: dash style
    std::int32_t boundElement = 0;  // draw mode 1: element of boundWindow, 0 = the window itself
    friend bool operator==(const SkinStateRecord&, const SkinStateRecord&) = default;
};

// Everything setAll takes and getAll hands back.
struct SkinValues {
    int border = 0;
    int radius = 0;
    std::array<std::string, 4> images;
    std::optional<int> drawMode;  // setAll: not given leaves the records' modes
    std::int32_t boundWindow = 0;
    std::int32_t boundElement = 0;
    IntQuad rect{};
    platform::RectF rectF{};
};

struct ImageSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(ImageSize, ImageSize) = default;
};

// A value type: copies are deep, and a copy of a set skin stays set.
class StateSkin {
public:
    StateSkin() { initialize(); }

    // Clears the set flag; runs once on every new skin.
    void initialize() {
        traceConstruction("initialize", this);
        isSet_ = 0;
    }

    // Outline mode. Hover, pressed and disabled colours of 0 take the normal colour.
    // Returns 0 and changes nothing when the normal colour is 0.
    int setColorMode(platform::Argb normal, platform::Argb hover = {}, platform::Argb pressed = {},
                     platform::Argb disabled = {}, int dashStyle = 0, int borderWidth = 1,
                     float cornerRadius = 0, platform::Hwnd ownerWindow = {});
    // Whole-image mode. Empty hover, pressed or disabled images take the normal image.
    int setImageMode(const std::string& normal, const std::string& hover = {}, const std::string& pressed = {},
                     const std::string& disabled = {}, int borderWidth = 1, float cornerRadius = 0,
                     const Margins& margins = {}, platform::Hwnd ownerWindow = {});
    // Marked nine-grid mode. A state image not given, or given but empty, copies the
    // normal record.
    int setNineGridMode(const std::string& normal, const std::optional<std::string>& hover = {},
                        const std::optional<std::string>& pressed = {},
                        const std::optional<std::string>& disabled = {},
                        std::optional<int> cornerRadius = {}, std::optional<int> borderSize = {},
                        int drawMode = 0, const IntQuad& rect = {}, const platform::RectF& rectF = {},
                        std::int32_t boundWindow = 0, std::int32_t boundElement = 0);

    ImageSize normalImageSize() const { return imageSizes_[0]; }
    ImageSize hoverImageSize() const { return imageSizes_[1]; }
    ImageSize pressedImageSize() const { return imageSizes_[2]; }
    ImageSize disabledImageSize() const { return imageSizes_[3]; }
    int isSet() const { return isSet_; }
    int borderWidth() const { return borderWidth_; }
    int cornerRadius() const { return cornerRadius_; }
    void setArea(int x, int y, int width, int height) { area_ = {x, y, width, height}; }
    const IntBox& area() const { return area_; }

    // Paints one state record. The image and colour modes read the state (remapped by
    // the owner window), the nine-grid mode only the record.
    void draw(Canvas& canvas, SkinStateRecord& record, int state);
    void drawNormal(Canvas& canvas) { draw(canvas, states_[0], 0); }
    void drawHover(Canvas& canvas) { draw(canvas, states_[1], 1); }
    void drawPressed(Canvas& canvas) { draw(canvas, states_[2], 2); }
    void drawDisabled(Canvas& canvas) { draw(canvas, states_[3], 3); }

    // Parses a marked image into the record; returns (height << 16) | width, 0 for bytes
    // that are no image.
    static std::int32_t parseNineGridImage(const std::string& imageBytes, SkinStateRecord& record);

    void clear();

    void setAllStateRects(const IntQuad& rect, const platform::RectF& rectF);
    // Sets (state 0-3 only) and returns a state's rectangle; other states read state 0.
    IntQuad stateRect(int state, const std::optional<IntQuad>& rect = {});
    platform::RectF stateRectF(int state, const std::optional<platform::RectF>& rectF = {});
    std::string text(const std::optional<std::string>& text = {});
    void setAll(const SkinValues& values);
    SkinValues getAll() const;
    int setBorderAndRadius(std::optional<int> border, std::optional<int> radius);

    const SkinStateRecord& state(int index) const { return states_[index & 3]; }
    SkinStateRecord& state(int index) { return states_[index & 3]; }
    int colorMode() const { return colorMode_; }
    int imageMode() const { return imageMode_; }
    const std::string& image(int index) const { return images_[index & 3]; }
    const Margins& margins() const { return margins_; }
    platform::Hwnd ownerWindow() const { return ownerWindow_; }

private:
    static ImageSize sizeFromParse(std::int32_t packed);
    int remapByOwner(int state) const;
    void drawImageMode(Canvas& canvas, int state);
    void drawColorMode(Canvas& canvas, int state);
    void drawNineGridMode(Canvas& canvas, SkinStateRecord& record);

    int isSet_ = 0;
    int cornerRadius_ = 0;
    int borderWidth_ = 0;
    std::array<SkinStateRecord, 4> states_{};
    IntBox area_{};
    std::array<ImageSize, 4> imageSizes_{};
    std::string text_;
    int colorMode_ = 0;
    std::array<std::string, 4> images_{};
    Margins margins_{};
    int imageMode_ = 0;
    platform::Hwnd ownerWindow_{};
};

}  // namespace sonivex
