/*
 * Works out how large a caption will be before it is painted, and adds small helpers for fonts,
 * centring, image formats and icon bytes. The measuring functions share one routine that opens a
 * temporary canvas, gets its font from createGdipFont, asks the canvas for the box and tears
 * everything down again. They differ in layout rectangle, grid fitting and rounding. Font
 * creation, measuring and the format query leave their result in the shared lastGdipStatus, so
 * read it before the next drawing call replaces it.
 */
#include "ui/draw/TextMeasure.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex {

namespace {

// Measures on a throw-away canvas over a screen-compatible memory DC.
bool measureOnScratch(const std::string& text, const std::string& family, int size, int style,
                      const platform::RectF& layout, platform::GpStringFormat* format, bool gridFit,
                      platform::RectF& box) {
    // Cleared first because the callers ignore the return value and read the box even when the
    // canvas or the font could not be made.
    box = {};
    const platform::Hdc dc = platform::CreateCompatibleDC(platform::Hdc());
    Canvas canvas;
    bool measured = false;
    if (canvas.beginOnDc(dc)) {
        if (gridFit) platform::GdipSetTextRenderingHint(canvas.graphics(), platform::TextRenderingHint::AntiAliasGridFit);
        platform::GpFont* font = createGdipFont(family, static_cast<float>(size), style, 0);
        // Without a font GDI+ refuses to measure and the box stays zero.
        if (font != nullptr) {
            measured = canvas.measureString(text, font, layout, format, box);
            platform::GdipDeleteFont(font);
        }
        canvas.end();
    }
    // The DC goes last: the canvas draws on it and must have ended before it is deleted.
    platform::DeleteDC(dc);
    return measured;
}

}  // namespace

platform::GpFont* createGdipFont(const std::string& family, float size, int style, int unit) {
    const std::u16string name = platform::gbkToUtf16(family);
    platform::GpFontFamily* fontFamily = nullptr;
    // A failed lookup is not reported here. The null family makes GdipCreateFont fail in turn, so
    // its status covers both cases.
    if (platform::GdipCreateFontFamilyFromName(name.c_str(), nullptr, &fontFamily) != platform::GpStatus::Ok) {
        fontFamily = nullptr;
    }
    platform::GpFont* font = nullptr;
    lastGdipStatus = platform::GdipCreateFont(fontFamily, size, style, static_cast<platform::GpUnit>(unit), &font);
    // The font does not need the family object once it exists, so the family is released on
    // success and on failure alike.
    if (fontFamily != nullptr) platform::GdipDeleteFontFamily(fontFamily);
    return lastGdipStatus == platform::GpStatus::Ok ? font : nullptr;
}

int measureText(const std::string& text, const std::string& family, int size, int style,
                platform::GpStringFormat* format, int& height, platform::RectF& box) {
    // The empty layout has zero width and height, which GDI+ takes as no limit, so the text does
    // not wrap at an edge.
    measureOnScratch(text, family, size, style, {}, format, true, box);
    // Strictly larger than the measured extent: 20.0 and 20.7 both give 21.
    height = static_cast<int>(std::floor(box.h)) + 1;
    return static_cast<int>(std::floor(box.w)) + 1;
}

int measureText(const std::string& text, const std::string& family, int size, int style,
                platform::GpStringFormat* format) {
    int height = 0;
    platform::RectF box;
    return measureText(text, family, size, style, format, height, box);
}

TextSize measureTextInRect(const std::string& text, const std::string& family, int size, int style,
                           int layoutWidth, int layoutHeight, platform::GpStringFormat* format) {
    platform::RectF box;
    const platform::RectF layout{0, 0, static_cast<float>(layoutWidth), static_cast<float>(layoutHeight)};
    measureOnScratch(text, family, size, style, layout, format, false, box);
    return {static_cast<int>(std::trunc(box.w)), static_cast<int>(std::trunc(box.h))};
}

float centreOffset(float outerWidth, float outerHeight, float innerWidth, float innerHeight, bool wantY,
                   platform::PointF& point) {
    // An inner box larger than the outer one gives a negative offset: 100 x 40 around 30 x 50
    // yields {35, -5}.
    point = {outerWidth / 2 - innerWidth / 2, outerHeight / 2 - innerHeight / 2};
    return wantY ? point.y : point.x;
}

std::string imageRawFormatText(platform::GpImage* image) {
    // Written out whatever the status: an image GDI+ cannot answer for reads as the
    // all-zero GUID, which matches no format.
    platform::Guid format;
    lastGdipStatus = platform::GdipGetImageRawFormat(image, &format);
    return guidToText(format);
}

void loadIconAsPng(const std::string& dllName, const std::vector<int>& numbers, std::vector<std::string>& icons) {
    // The library's file name alone, in small letters, names the icon folder.
    std::string library = dllName.substr(platform::fileNameStart(dllName));
    std::transform(library.begin(), library.end(), library.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::optional<std::string> assets = platform::programPath(platform::assetsDir());
    // "." and ".." would pass the folder test below while pointing at the icons folder itself or
    // its parent.
    if (library.empty() || library == "." || library == ".." || !assets) return;
    const std::string folder = *assets + "\\icons\\" + library;
    if (!platform::isFolder(folder)) return;
    icons.clear();
    for (int number : numbers) {
        std::string png;
        if (const auto bytes = platform::readWholeFile(folder + "\\" + std::to_string(number) + ".png")) {
            GdiImage icon;
            icon.loadFromBytes(*bytes);
            // The picture is decoded and encoded again, so a file that GDI+ cannot read ends as an
            // empty entry.
            if (icon.handle() != nullptr) png = imageToBytes(icon.handle());
            icon.dispose();
        }
        // Pushed even when empty, so that icons[i] stays paired with numbers[i].
        icons.push_back(std::move(png));
    }
}

}  // namespace sonivex
