// Clipboard text. The program reads and writes CF_TEXT-style text (GBK, CR LF); the desktop
// speaks UTF-8 with LF line ends.
#include "platform/kernel/codepage.h"
#include "platform/trace.h"
#include "platform/win/internal.h"

namespace platform {
namespace {

// Every line end (CR LF, lone LF, lone CR) becomes CR LF.
std::string crlfLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string lfLines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

}  // namespace

using namespace detail;

BOOL SetClipboardText(const std::string& gbk) {
    State& s = state();
    if (!s.ready) return 0;
    trace::record("clipboard-set", gbk);
    if (s.backend && s.backend->hasClipboard()) {
        s.backend->setClipboardText(gbkToUtf8(lfLines(gbk)));
        return 1;
    }
    s.clipboard = gbk;
    return 1;
}

std::string GetClipboardText() {
    State& s = state();
    if (!s.ready) return {};
    if (s.backend && s.backend->hasClipboard()) {
        std::string utf8 = s.backend->clipboardText();
        return crlfLines(utf8ToGbk(utf8));
    }
    return crlfLines(s.clipboard);
}

}  // namespace platform
