// Element fonts and the small routing operations of the element base.
//
// Font order while the record's font is set: the element's own font when it has a face
// and a size, else the record's. While it is unset: a stored font for (this window, this
// kind), (this window, every kind), (every window, this kind), which also fills the
// record and the element so later lookups no longer read the store; else the element's
// own font when it has a face and a size; else the host's font; else the default.
#include "ui/core/ComponentFonts.h"
#include "ui/core/ElementBase.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"

namespace sonivex {

using namespace platform;

namespace {

bool isUnset(const FontSpec& f) { return f.face.empty() && f.size == 0; }

// An empty face becomes "宋体" and a size below 1 becomes 12.
void fillGaps(FontSpec& f) {
    if (f.face.empty()) f.face = "宋体";
    if (f.size < 1) f.size = 12;
}

}  // namespace

void ElementBase::setFont(const FontArgs& args) { applyFont(args, true); }

void ElementBase::setFontResetGlow(const FontArgs& args) {
    FontArgs adjusted = args;
    if (!adjusted.glowRadius) adjusted.glowRadius = 2;
    applyFont(adjusted, false);
}

void ElementBase::applyFont(const FontArgs& args, bool emptyFaceStep) {
    if (args.face) fontFace_ = *args.face;
    if (emptyFaceStep && fontFace_.empty()) fontFace_ = "微软雅黑";
    // An empty face counts as installed, so without the step above it stays empty.
    if (isFontInstalled(fontFace_) == 0) fontFace_ = isFontInstalled("微软雅黑") == 1 ? "微软雅黑" : "宋体";
    if (args.colour) fontColour_ = *args.colour;
    if (args.size) fontSize_ = *args.size;
    if (args.style) fontStyle_ = *args.style;
    if (args.glow) fontGlow_ = *args.glow;
    if (args.glowColour) fontGlowColour_ = *args.glowColour;
    if (args.glowRadius) fontGlowRadius_ = *args.glowRadius;
    if (fontSize_ < 1) fontSize_ = defaultFont().size;
    refreshHostIndex();
    if (ElementRecord* r = record()) {
        r->font = FontSpec{fontFace_, fontSize_, fontStyle_, fontColour_, fontGlow_, fontGlowColour_, fontGlowRadius_};
    }
    const bool anyGiven = args.face || args.colour || args.size || args.style || args.glow || args.glowColour ||
                          args.glowRadius;
    if (anyGiven) sendElementEvent(elementIndex_, hwnd_, MSG_ELEM_FONT_CHANGED, 0, 0);
}

FontSpec ElementBase::getFont() {
    refreshHostIndex();
    const FontSpec own{fontFace_, fontSize_, fontStyle_, fontColour_, fontGlow_, fontGlowColour_, fontGlowRadius_};
    const bool ownComplete = !own.face.empty() && own.size != 0;
    HostRecord* host = hostRecord();
    ElementRecord* r = record();
    if (!host || !r) {
        FontSpec f = own;
        fillGaps(f);
        return f;
    }
    if (!isUnset(r->font)) {
        if (ownComplete) {
            FontSpec f = own;
            if (f.size < 1) f.size = 12;
            return f;
        }
        fillGaps(r->font);
        return r->font;
    }
    if (std::optional<FontSpec> stored = findStoredFont(hwnd_, r->classCode)) {
        r->font = *stored;
        sendElementEvent(elementIndex_, hwnd_, EVT_FONT_REFRESH, 0, 0);
        return *stored;
    }
    if (ownComplete) return own;
    if (isUnset(host->font)) return defaultFont();
    fillGaps(host->font);
    return host->font;
}

Thunk ElementBase::getFilterThunk() {
    refreshHostIndex();
    const HostRecord* host = hostRecord();
    return host ? host->elementThunk(ElementThunk::Filter, elementIndex_) : 0;
}

}  // namespace sonivex
