// The advance widths the text box takes for the characters of its measured face. Every
// code unit is measured alone, as the box has always measured it, and a unit alone has
// one width in a font, so each width measured is kept per font (face, size, style) and
// code unit: a text that repeats characters, a second box with the same text and a
// keystroke of a character seen before measure nothing again, and a font change reads
// the widths of the new font. The measuring objects (the font, a typographic format that
// counts trailing spaces, a memory DC and a canvas on it) are made once for a run of
// characters, and only when one of them is not known yet.
//
// The widths live with the thread that measured them, as the text layouts beneath do;
// a few fonts are kept, the one least recently used going first.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ui/core/Records.h"

namespace sonivex {

// The measuring objects of one font, made together and released together; texts are
// measured one after another with them.
class TextMeasuring {
public:
    explicit TextMeasuring(const FontSpec& font);
    ~TextMeasuring();
    TextMeasuring(const TextMeasuring&) = delete;
    TextMeasuring& operator=(const TextMeasuring&) = delete;
    // The width of the text's bounding box, trailing spaces counted; 0 when the font
    // cannot be made.
    float width(const std::u16string& text);
    // False when the font, the DC or the canvas could not be made: every width is 0 then.
    bool ready() const;

private:
    struct Objects;
    std::unique_ptr<Objects> objects_;
};

struct KnownCharWidths;

// The widths of the code units of one font for one run of characters.
class CharWidthRun {
public:
    explicit CharWidthRun(const FontSpec& font);
    ~CharWidthRun();
    CharWidthRun(const CharWidthRun&) = delete;
    CharWidthRun& operator=(const CharWidthRun&) = delete;
    // The unit's width alone: kept from before, or measured now and kept.
    float width(char16_t unit);

private:
    KnownCharWidths& known_;
    FontSpec font_;
    std::unique_ptr<TextMeasuring> measuring_;  // made at the first unit not known
};

// The texts measured with TextMeasuring on this thread since it started: for the text
// box, the characters no kept width could spare.
std::size_t textsMeasuredOnThisThread();

}  // namespace sonivex
