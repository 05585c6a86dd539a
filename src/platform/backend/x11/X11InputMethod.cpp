#include "platform/backend/x11/X11InputMethod.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <vector>
#include <langinfo.h>

#include "platform/kernel/codepage.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace platform::detail {
namespace {

std::atomic<std::size_t> openings{0};

bool utf8Locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The desktop's input method (XMODIFIERS), under the first UTF-8 locale that it and Xlib
// take; failing that, Xlib's own, which still gives dead keys, compose sequences and
// keysyms beyond Latin-1. The locale in force before is restored either way.
XIM openIm(Display* dpy, std::string& opened) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "C";
    std::vector<std::string> locales;
    for (const char* name : {previous.c_str(), "", "C.UTF-8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) && utf8Locale() && XSupportsLocale()) locales.push_back(name);
    XIM im = nullptr;
    for (const std::string& name : locales) {
        std::setlocale(LC_CTYPE, name.c_str());
        if (XSetLocaleModifiers("")) im = XOpenIM(dpy, nullptr, nullptr, nullptr);
        if (im) {
            opened = name;
            break;
        }
    }
    if (!im && !locales.empty()) {
        std::setlocale(LC_CTYPE, locales.front().c_str());
        if (XSetLocaleModifiers("@im=none")) im = XOpenIM(dpy, nullptr, nullptr, nullptr);
        opened = locales.front();
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    return im;
}

// Any font for every charset of the locale: the input method draws its own window, and
// Xlib only asks that a font set be there.
XFontSet makeFontSet(Display* dpy, const std::string& locale) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "C";
    std::setlocale(LC_CTYPE, locale.c_str());
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    XFontSet set = XCreateFontSet(dpy, "-*-*-medium-r-normal--*-*-*-*-*-*-*-*,*", &missing, &missingCount, &fallback);
    if (missing) XFreeStringList(missing);
    std::setlocale(LC_CTYPE, previous.c_str());
    return set;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Without an input method: the character of a keysym where it names one directly.
char32_t keysymCharacter(KeySym sym) {
    if ((sym & 0xFF000000) == 0x01000000) return static_cast<char32_t>(sym & 0x00FFFFFF);
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return static_cast<char32_t>(sym);
    if (sym == XK_EuroSign) return 0x20AC;
    return 0;
}

std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;  // a stray byte: converted alone, which fails, so it is left out
}

}  // namespace

std::size_t inputMethodOpenings() { return openings.load(); }

void X11InputMethod::open() {
    if (tried_) return;
    tried_ = true;
    ++openings;
    // Xlib binds an input method to the locale in force when it is opened, and the program
    // need not run in a UTF-8 locale of its own: one is taken for the opening only.
    std::string locale;
    im_ = openIm(dpy_, locale);
    if (!im_) return;
    XIMStyles* styles = nullptr;
    bool atSpot = false;
    if (XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) == nullptr && styles) {
        for (const unsigned long wanted : {XIMPreeditNothing | XIMStatusNothing, XIMPreeditNone | XIMStatusNone}) {
            for (unsigned short i = 0; i < styles->count_styles && !style_; ++i)
                if (styles->supported_styles[i] == wanted) style_ = wanted;
        }
        for (unsigned short i = 0; i < styles->count_styles; ++i)
            atSpot = atSpot || styles->supported_styles[i] == (XIMPreeditPosition | XIMStatusNothing);
        XFree(styles);
    }
    // Where the input method offers it, it is told where the caret is (over the spot), and
    // shows its candidates there rather than at a corner of the window. The style wants a
    // font set, which Xlib makes for the input method's locale.
    if (atSpot) fontSet_ = makeFontSet(dpy_, locale);
    if (!style_ && !fontSet_) {
        XCloseIM(im_);
        im_ = nullptr;
        return;
    }
    XIMCallback destroyed{reinterpret_cast<XPointer>(this), closedByServer};
    XSetIMValues(im_, XNDestroyCallback, &destroyed, nullptr);
}

X11InputMethod::~X11InputMethod() {
    if (im_) {
        for (auto& [xw, ic] : contexts_) XDestroyIC(ic);
        XCloseIM(im_);
    }
    if (fontSet_) XFreeFontSet(dpy_, fontSet_);
}

// An input method server that goes away takes its contexts with it; keys are then
// translated without it.
void X11InputMethod::closedByServer(XIM, XPointer self, XPointer) {
    auto* method = reinterpret_cast<X11InputMethod*>(self);
    method->im_ = nullptr;
    method->contexts_.clear();
}

long X11InputMethod::attach(::Window xw) {
    if (!im_) return 0;
    XIC ic = nullptr;
    if (fontSet_) {
        XPoint origin{0, 0};
        XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &origin, XNFontSet, fontSet_, nullptr);
        if (preedit) {
            ic = XCreateIC(im_, XNInputStyle, XIMPreeditPosition | XIMStatusNothing, XNClientWindow, xw,
                           XNFocusWindow, xw, XNPreeditAttributes, preedit, nullptr);
            XFree(preedit);
        }
    }
    if (!ic && style_) ic = XCreateIC(im_, XNInputStyle, style_, XNClientWindow, xw, XNFocusWindow, xw, nullptr);
    if (!ic) return 0;
    contexts_[xw] = ic;
    long events = 0;
    XGetICValues(ic, XNFilterEvents, &events, nullptr);
    return events;
}

void X11InputMethod::detach(::Window xw) {
    auto it = contexts_.find(xw);
    if (it == contexts_.end()) return;
    if (im_) XDestroyIC(it->second);
    contexts_.erase(it);
}

void X11InputMethod::focus(::Window xw, bool in) {
    auto it = contexts_.find(xw);
    if (it == contexts_.end()) return;
    if (in)
        XSetICFocus(it->second);
    else
        XUnsetICFocus(it->second);
}

void X11InputMethod::spot(::Window xw, int x, int y) {
    auto it = contexts_.find(xw);
    if (!im_ || it == contexts_.end()) return;
    XPoint pt{static_cast<short>(x), static_cast<short>(y)};
    XVaNestedList attrs = XVaCreateNestedList(0, XNSpotLocation, &pt, nullptr);
    if (!attrs) return;
    XSetICValues(it->second, XNPreeditAttributes, attrs, nullptr);
    XFree(attrs);
}

std::string X11InputMethod::lookup(XKeyEvent& key, KeySym* sym) {
    *sym = NoSymbol;
    auto it = contexts_.find(key.window);
    if (!im_ || it == contexts_.end()) {
        char latin1[32] = {};
        int n = XLookupString(&key, latin1, sizeof latin1 - 1, sym, nullptr);
        std::string text;
        if (char32_t c = keysymCharacter(*sym))
            appendUtf8(text, c);
        else
            for (int i = 0; i < n; ++i) appendUtf8(text, static_cast<unsigned char>(latin1[i]));
        return text;
    }
    std::string text(64, '\0');
    Status status = 0;
    int n = Xutf8LookupString(it->second, &key, text.data(), static_cast<int>(text.size()), sym, &status);
    if (status == XBufferOverflow) {  // a long commit: asked again with room for it
        text.assign(static_cast<std::size_t>(n), '\0');
        n = Xutf8LookupString(it->second, &key, text.data(), n, sym, &status);
    }
    if (status != XLookupKeySym && status != XLookupBoth) *sym = NoSymbol;
    if (status != XLookupChars && status != XLookupBoth) return {};
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

std::optional<std::string> stringText(const std::string& utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        auto c = static_cast<unsigned char>(utf8[at]);
        if ((c == 0xC2 || c == 0xC3) && at + 1 < utf8.size() && (static_cast<unsigned char>(utf8[at + 1]) & 0xC0) == 0x80)
            c = static_cast<unsigned char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++at]) & 0x3F));
        else if (c >= 0x80)
            return std::nullopt;  // beyond Latin-1, or not UTF-8
        if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c < 0xA0)) return std::nullopt;
        out += static_cast<char>(c);
    }
    return out;
}

std::string typedGbk(const std::string& utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[at]);
        std::size_t length = std::min(sequenceLength(lead), utf8.size() - at);
        std::string_view one(utf8.data() + at, length);
        at += length;
        if (lead < 0x20 || lead == 0x7F) continue;
        // C1 controls (U+0080..U+009F) type nothing either.
        if (lead == 0xC2 && length == 2 && static_cast<unsigned char>(one[1]) < 0xA0) continue;
        if (auto gbk = utf8ToGbkStrict(one)) out += *gbk;
    }
    return out;
}

}  // namespace platform::detail
