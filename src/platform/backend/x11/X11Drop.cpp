/*
 * Plays the receiving side of a drag from another program. Client messages keep the source window,
 * our window and the pointer position up to date, and each position is answered at once. A drop
 * only asks for the data; the later selection event reads it, queues the input and tells the
 * source it is finished. The position used then is the one from the last position message.
 */
#include "platform/backend/x11/X11Drop.h"

#include <cctype>

#include "platform/kernel/codepage.h"
#include "platform/win/internal.h"

#include <X11/Xatom.h>

namespace platform::detail {

void DropTarget::message(const XClientMessageEvent& m) {
    if (m.message_type == atoms_["XdndEnter"]) {
        source_ = static_cast<::Window>(m.data.l[0]);
    } else if (m.message_type == atoms_["XdndPosition"]) {
        source_ = static_cast<::Window>(m.data.l[0]);
        target_ = m.window;
        // The root position is packed in one long, x in the high 16 bits and y in the low:
        // 0x012C00C8 is (300, 200).
        at_ = {static_cast<int>((m.data.l[2] >> 16) & 0xFFFF), static_cast<int>(m.data.l[2] & 0xFFFF)};
        reply(atoms_["XdndStatus"], accepts(at_) ? 1 : 0, accepts(at_) ? atoms_["XdndActionCopy"] : 0);
    } else if (m.message_type == atoms_["XdndDrop"]) {
        source_ = static_cast<::Window>(m.data.l[0]);
        target_ = m.window;
        // The reply comes later as a SelectionNotify, with the list in the SX_DROP property of
        // target_.
        XConvertSelection(dpy_, atoms_["XdndSelection"], atoms_["text/uri-list"], atoms_["SX_DROP"], target_,
                          static_cast<Time>(m.data.l[2]));
    } else if (m.message_type == atoms_["XdndLeave"]) {
        source_ = 0;
    }
}

void DropTarget::selection(const XSelectionEvent& e) {
    // After a leave or a finished drop source_ is 0, so a late notice queues nothing.
    if (e.selection != atoms_["XdndSelection"] || !source_) return;
    std::vector<std::string> paths;
    if (e.property != None) paths = readUriList(e.requestor, e.property);
    if (!paths.empty() && accepts(at_)) {
        RawInput in;
        in.kind = RawInput::Drop;
        in.pt = at_;
        in.paths = std::move(paths);
        QueueRawInput(std::move(in));
    }
    reply(atoms_["XdndFinished"], 1, atoms_["XdndActionCopy"]);
    source_ = 0;
}

bool DropTarget::accepts(Point at) {
    // Climbs the parents, so a child control inside an accepting window counts too.
    for (Window* w = win(WindowFromPoint(at)); w; w = win(w->parent))
        if (w->acceptFiles || (w->exStyle & WS_EX_ACCEPTFILES)) return true;
    return false;
}

void DropTarget::reply(Atom type, long flag, Atom action) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = source_;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(target_);
    e.xclient.data.l[1] = flag;
    // The two replies carry the action in different slots: 4 for a status, 2 for a finish.
    e.xclient.data.l[type == atoms_["XdndStatus"] ? 4 : 2] = static_cast<long>(action);
    XSendEvent(dpy_, source_, False, NoEventMask, &e);
}

std::vector<std::string> DropTarget::readUriList(::Window requestor, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<std::string> out;
    // The length counts 32-bit units, so up to 4 MiB is read; True deletes the property once it is
    // read to its end.
    if (XGetWindowProperty(dpy_, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success || !data)
        return out;
    std::string list(reinterpret_cast<char*>(data), count);
    XFree(data);
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find('\n', pos);
        std::string line = list.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? list.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("file://", 0) != 0) continue;
        std::size_t slash = line.find('/', 7);  // skips a host name, if any
        if (slash == std::string::npos) continue;
        if (auto gbk = utf8ToGbkStrict(percentDecode(line.substr(slash)))) out.push_back(*gbk);
    }
    return out;
}

std::string DropTarget::percentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits are checked before std::stoi, which would throw on none; "%41" becomes "A",
        // a cut-off "%4" stays as written.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace platform::detail
