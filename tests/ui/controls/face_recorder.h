// What the control-face tests share: a canvas on a memory surface, begun for an element
// whose draw hook records every primitive it is offered (geometry, colours, text, font
// and the image's pixels are copied while the call lasts), and small coloured images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/draw/draw_test_support.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex::testing {

// One primitive as the hook saw it.
struct Primitive {
    // Every field below keeps its default unless record() fills it for this kind of primitive. The
    // -1 defaults mean "not supplied", because 0 is a real value for a font style, an alignment or
    // a brush type.
    DrawOp op = DrawOp::DRAW_OP_END_PAINT;
    platform::RectF rect;          // string layout, image destination, rectangle, path bounds
    std::string text;              // strings
    std::uint32_t colour = 0;      // solid brush or pen colour (ARGB)
    std::uint32_t gradient[2]{};   // linear gradient end colours
    int brushType = -1;            // fills: platform::BrushType
    float fontSize = 0;
    std::string fontFamily;        // program text
    int fontStyle = -1;
    int formatFlags = 0;
    int align = -1;
    int lineAlign = -1;
    int hotkeyPrefix = -1;
    int trimming = -1;
    // The address as the hook received it, not a clone. The settings it held are copied into the
    // fields above during the call, so use the pointer later only to compare it or test it for
    // null.
    platform::GpStringFormat* format = nullptr;
    std::string imagePng;          // images: the drawn image re-encoded
    platform::RectF clip;          // the canvas clip bounds at that moment
};

// Drawing on canvas() reaches the hook registered for element 1 of kWindow, whose inspect callback
// turns each call into a Primitive appended in drawing order. The same drawing can also be checked
// as pixels through surface().
class FaceRecorder {
public:
    static constexpr platform::Hwnd kWindow{4242};

    // The host entry and the callback must be in place before beginOnDc(), which gets the same
    // window and element index 1; otherwise the first primitives could go unrecorded.
    explicit FaceRecorder(int width = 120, int height = 60) : surface_(width, height) {
        const int host = hosts_.addHost(kWindow, 1);
        hosts_.element(host, 1).routine = hook_.routine();
        hosts_.element(host, 1).enabled = 1;
        hook_.inspect = [this](const DrawHookArgs& args) { record(args); };
        canvas_.beginOnDc(surface_.dc(), std::nullopt, 1, kWindow);
    }
    // The body runs before any member is destroyed, so the canvas ends while its surface, hook and
    // host table still exist.
    ~FaceRecorder() { canvas_.end(); }
    // The callback holds this object's address, so a copy's hook would go on recording into the
    // original. Declaring these also rules out the implicit moves.
    FaceRecorder(const FaceRecorder&) = delete;
    FaceRecorder& operator=(const FaceRecorder&) = delete;

    Canvas& canvas() { return canvas_; }
    const MemorySurface& surface() const { return surface_; }
    const std::vector<Primitive>& all() const { return primitives_; }
    // Drops the records and the pixels together but leaves the canvas begun, so one test can draw
    // several faces in turn.
    void clear() {
        primitives_.clear();
        surface_.clear();
    }
    // Gives copies in drawing order, which stay valid after clear() or further drawing.
    std::vector<Primitive> of(DrawOp op) const {
        std::vector<Primitive> found;
        for (const Primitive& p : primitives_)
            if (p.op == op) found.push_back(p);
        return found;
    }
    std::vector<DrawOp> ops() const {
        std::vector<DrawOp> list;
        for (const Primitive& p : primitives_) list.push_back(p.op);
        return list;
    }

private:
    void record(const DrawHookArgs& args) {
        Primitive p;
        p.op = static_cast<DrawOp>(args[HOOK_OPCODE]);
        // Read ahead of the switch so that operations with no case of their own carry their clip
        // too.
        platform::GdipGetClipBounds(canvas_.graphics(), &p.clip);
        // What slots 4 to 8 hold depends on the opcode: slot 7 is a font for a string but a plain
        // colour number for a path outline. Those cast to pointers are followed only within this
        // call.
        const std::intptr_t v4 = args[4], v5 = args[5], v6 = args[6], v7 = args[7], v8 = args[8];
        switch (p.op) {
            case DrawOp::DRAW_OP_STRING: {
                p.rect = *reinterpret_cast<const platform::RectF*>(v4);
                p.text = *reinterpret_cast<const std::string*>(v5);
                platform::Argb colour;
                platform::GdipGetSolidFillColor(reinterpret_cast<platform::GpBrush*>(v6), &colour);
                p.colour = colour.value;
                auto* font = reinterpret_cast<platform::GpFont*>(v7);
                platform::GdipGetFontSize(font, &p.fontSize);
                platform::GdipGetFontStyle(font, &p.fontStyle);
                p.fontFamily = familyOf(font);
                p.format = reinterpret_cast<platform::GpStringFormat*>(v8);
                // A string may come without a format; the alignment, hotkey and trimming fields
                // then stay at -1.
                if (p.format != nullptr) readFormat(p);
                break;
            }
            case DrawOp::DRAW_OP_IMAGE_RECT:
            case DrawOp::DRAW_OP_IMAGE_SCALED: {
                // The quad is x, y, width, height, not two corners: {10, 5, 30, 20} is a box 30
                // wide that ends at x = 40.
                const QuadF& q = *reinterpret_cast<const QuadF*>(v4);
                p.rect = {q[0], q[1], q[2], q[3]};
                // Encoding now keeps the pixels after the caller releases the image, and lets
                // firstPixel(), inkOf() and peakAlphaOf() read them later.
                p.imagePng = imageToBytes(reinterpret_cast<platform::GpImage*>(v5));
                break;
            }
            case DrawOp::DRAW_OP_FILL_PATH: {
                auto* brush = reinterpret_cast<platform::GpBrush*>(v5);
                p.brushType = static_cast<int>(v6);
                // With no matrix and no pen, these are the bounds of the bare geometry, without a
                // transform or a line width added.
                platform::GdipGetPathWorldBounds(reinterpret_cast<platform::GpPath*>(v4), &p.rect, nullptr, nullptr);
                platform::Argb colour;
                // Both colour queries are tried and the status decides which one counts. A solid
                // fill leaves gradient at zero, and a linear gradient leaves colour at zero.
                if (platform::GdipGetSolidFillColor(brush, &colour) == platform::GpStatus::Ok) p.colour = colour.value;
                platform::Argb ends[2];
                if (platform::GdipGetLineColors(brush, ends) == platform::GpStatus::Ok) {
                    p.gradient[0] = ends[0].value;
                    p.gradient[1] = ends[1].value;
                }
                break;
            }
            case DrawOp::DRAW_OP_PATH:
                platform::GdipGetPathWorldBounds(reinterpret_cast<platform::GpPath*>(v4), &p.rect, nullptr, nullptr);
                // The narrowing keeps the low 32 bits, so a colour that arrives sign-extended,
                // such as 0xFFFFFFFFFF00FF00, still reads as 0xFF00FF00.
                p.colour = static_cast<std::uint32_t>(v7);
                break;
            case DrawOp::DRAW_OP_RECTANGLE: {
                const QuadF& q = *reinterpret_cast<const QuadF*>(v4);
                p.rect = {q[0], q[1], q[2], q[3]};
                p.colour = static_cast<std::uint32_t>(v7);
                break;
            }
            // Other operations are recorded with just their opcode and clip, so ops() still shows
            // the full sequence.
            default: break;
        }
        primitives_.push_back(p);
    }

    // GdipGetFamily hands out a family object that the caller must delete. The name buffer starts
    // zeroed, so it is a terminated string whatever the name call does.
    static std::string familyOf(platform::GpFont* font) {
        platform::GpFontFamily* family = nullptr;
        if (platform::GdipGetFamily(font, &family) != platform::GpStatus::Ok) return {};
        char16_t name[32] = {};
        platform::GdipGetFamilyName(family, name, 0);
        platform::GdipDeleteFontFamily(family);
        return wideToText(name);
    }

    // Needs a non-null format that is still alive, so it must run inside the hook call. Alignments
    // become plain ints: 0 near, 1 centre, 2 far.
    static void readFormat(Primitive& p) {
        platform::GdipGetStringFormatFlags(p.format, &p.formatFlags);
        platform::StringAlignment a{}, l{};
        platform::GdipGetStringFormatAlign(p.format, &a);
        platform::GdipGetStringFormatLineAlign(p.format, &l);
        p.align = static_cast<int>(a);
        p.lineAlign = static_cast<int>(l);
        platform::HotkeyPrefix prefix{};
        platform::GdipGetStringFormatHotkeyPrefix(p.format, &prefix);
        p.hotkeyPrefix = static_cast<int>(prefix);
        platform::StringTrimming trimming{};
        platform::GdipGetStringFormatTrimming(p.format, &trimming);
        p.trimming = static_cast<int>(trimming);
    }

    // canvas_ is declared after the table, hook and surface it works with, so it is built after
    // them and destroyed before them.
    FakeHostTable hosts_;
    RecordingHook hook_;
    MemorySurface surface_;
    Canvas canvas_;
    std::vector<Primitive> primitives_;
};

// The tolerance absorbs float rounding, and the checks are non-fatal so that one failure reports
// all four values.
inline void expectRect(const platform::RectF& actual, float x, float y, float w, float h, const char* what = "") {
    EXPECT_NEAR(actual.x, x, 1e-3) << what;
    EXPECT_NEAR(actual.y, y, 1e-3) << what;
    EXPECT_NEAR(actual.w, w, 1e-3) << what;
    EXPECT_NEAR(actual.h, h, 1e-3) << what;
}

// The first pixel of PNG bytes (un-premultiplied ARGB); tells the coloured fixtures apart.
inline std::uint32_t firstPixel(const std::string& png) { return fixtures::pixelOf(png, 0, 0); }

// Bounding box of the pixels of PNG bytes whose alpha is at least minAlpha.
inline platform::Rect inkOf(const std::string& png, int minAlpha) {
    const fixtures::DecodedSize size = fixtures::sizeOf(png);
    GdiImage image;
    image.loadFromBytes(png);
    // Starts inside out, so the first pixel that counts sets all four edges.
    platform::Rect box{size.width, size.height, 0, 0};
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            platform::Argb pixel;
            platform::GdipBitmapGetPixel(image.handle(), x, y, &pixel);
            if (pixel.a() < minAlpha) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            // Right and bottom are exclusive: a lone pixel at (3, 2) gives {3, 2, 4, 3}.
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    // With no pixel strong enough the box is still inside out, and a zero rectangle is returned
    // instead.
    return box.empty() ? platform::Rect{} : box;
}

// Highest alpha of PNG bytes.
inline int peakAlphaOf(const std::string& png) {
    const fixtures::DecodedSize size = fixtures::sizeOf(png);
    GdiImage image;
    image.loadFromBytes(png);
    // Stays 0 for an image that is transparent throughout.
    int peak = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            platform::Argb pixel;
            platform::GdipBitmapGetPixel(image.handle(), x, y, &pixel);
            peak = std::max(peak, int(pixel.a()));
        }
    }
    return peak;
}

}  // namespace sonivex::testing
