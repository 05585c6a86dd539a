// Glow text: one text with a soft glow and a one-pixel halo, drawn on a canvas. The glow
// is made without a blur filter: the text is drawn into a bitmap, shrunk by the glow
// scale and stretched back with bicubic interpolation, which spreads every glyph into a
// soft shadow. Captions of buttons, labels, switches and the host title go through here.
//
// Also the small owners of GDI+ objects that the control faces make for one drawing, so
// that every early return releases what was made.
#pragma once

#include <optional>
#include <string>

#include "platform/gdiplus/gdiplus.h"
#include "platform/types.h"

namespace sonivex {

class Canvas;

// --- GDI+ objects made for one drawing ---

template <typename T, platform::GpStatus (*Release)(T*)>
class GpOwned {
public:
    GpOwned() = default;
    explicit GpOwned(T* object) : object_(object) {}
    ~GpOwned() { reset(); }
    GpOwned(const GpOwned&) = delete;
    GpOwned& operator=(const GpOwned&) = delete;

    T* get() const { return object_; }
    // The slot a GDI+ creator writes into; whatever was held is released first.
    T** out() {
        reset();
        return &object_;
    }
    // Gives the object up without releasing it.
    T* release() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }
    void reset(T* object = nullptr) {
        if (object_ != nullptr) Release(object_);
        object_ = object;
    }

private:
    T* object_ = nullptr;
};

using OwnedPen = GpOwned<platform::GpPen, platform::GdipDeletePen>;
using OwnedBrush = GpOwned<platform::GpBrush, platform::GdipDeleteBrush>;
using OwnedPath = GpOwned<platform::GpPath, platform::GdipDeletePath>;
using OwnedFont = GpOwned<platform::GpFont, platform::GdipDeleteFont>;
using OwnedFormat = GpOwned<platform::GpStringFormat, platform::GdipDeleteStringFormat>;
using OwnedImage = GpOwned<platform::GpImage, platform::GdipDisposeImage>;

// A solid brush of the COLORREF at the alpha (low byte used).
platform::GpBrush* newSolidBrush(platform::ColorRef colour, int alpha);
// A pen of the COLORREF at the alpha, in world units.
platform::GpPen* newPen(platform::ColorRef colour, int alpha, float width = 1.0f);
// A vertical (or any) linear gradient between two points, wrap mode tile.
platform::GpBrush* newLineBrush(platform::PointF from, platform::PointF to, platform::Argb fromColour,
                                platform::Argb toColour);
// An empty 32-bit ARGB bitmap; nullptr for a size below 1 x 1.
platform::GpImage* newArgbBitmap(int width, int height);
// A string format with the flags and alignments (0 near, 1 centre, 2 far), optionally
// ending cut text with an ellipsis and showing "&" prefixes as underlines.
platform::GpStringFormat* newStringFormat(int flags, int align, int lineAlign, bool ellipsis = false,
                                          bool hotkeyPrefix = false);
// Draws the text once, without glow: a font of the face, size, style and unit and a
// brush of the colour at the full text alpha.
void drawPlainText(Canvas& canvas, const std::string& text, const platform::RectF& rect, const std::string& face,
                   float size, int style, int unit, platform::ColorRef colour, platform::GpStringFormat* format);

// --- the glow text drawer ---

// The optional arguments; a value left unset is "not given".
struct GlowTextOptions {
    std::optional<int> glowScale;        // shrink factor of the glow bitmap; 4 when not given
    std::string fontName;                // "宋体" when empty
    int fontStyle = 0;                   // GDI+ style bits
    float fontSize = 12;                 // pixels
    std::optional<int> align;            // 0 near, 1 centre, 2 far
    std::optional<int> lineAlign;
    std::optional<int> wordWrap;         // given as 0: the no-wrap flag
    int trimming = 0;                    // non-zero: ellipsis character
    platform::GpStringFormat* format = nullptr;  // the caller's; read, never changed
    int clearType = 0;                   // non-zero: ClearType grid fit, else anti-alias grid fit
};

inline constexpr int kDefaultGlowScale = 4;
inline constexpr int kGlowTextAlpha = 254;
inline constexpr int kGlowHaloAlpha = 100;

// Draws the glow bitmap at (x, y), the halo four times in the glow colour around
// (x + 1, y + 1), then the text at (x + 1, y + 1), all through the canvas so that its
// draw hook sees them. A glow scale of 0 or less, or one that leaves the shrunk bitmap
// empty, draws no glow bitmap but still the halo and the text.
void drawTextGdiplus(Canvas& canvas, const std::string& text, const platform::RectF& layoutRect,
                     platform::ColorRef textColor, platform::ColorRef glowColor, const GlowTextOptions& options = {});

// The options a control caption passes: its font, the glow radius as the glow scale,
// the alignment, centred vertically, and the caption's string format.
GlowTextOptions captionGlowOptions(const std::string& face, int size, int style, int glowRadius, int align,
                                   platform::GpStringFormat* format);

// The string format the drawer uses where the caller gave none (and for the glow source
// when the caller gave one): a clone of the generic typographic format with the
// trimming, no-wrap flag and alignments of the options. The caller deletes it.
platform::GpStringFormat* glowTextFormat(const GlowTextOptions& options);

}  // namespace sonivex
