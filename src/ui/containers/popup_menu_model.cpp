// The popup menu's object: its window and host record, the items, the layout and hit
// tests, the radio runs, the style and the item fonts.
#include <algorithm>

#include "platform/win/win.h"
#include "ui/containers/PopupMenu.h"
#include "ui/core/ElementCursor.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"

namespace sonivex {

using namespace platform;

namespace {

// Keeps a popup menu as a layered topmost window and a list of item records, both held in f_.
// create comes first: it takes a host table record, names the window class after the record's
// index and sends the window's messages through a thunk to windowProc. Items are numbered from 1,
// and insertItem refuses them until the window exists. insertItem, deleteItem, itemHidden and
// setStyle end in layout, which computes the rows and resizes the window; the hit tests read those
// rows. reset gives back the window and its record and clears most of the state, after which
// create can build again.
constexpr DWORD kMenuExStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
constexpr DWORD kMenuStyle = 0x860A0000;  // popup, clip siblings and children, minimise box, system menu
constexpr ColorRef kMenuTeal{0xA8A82B};

// The whole character after the first "&" (a GBK character may take two bytes).
std::string hotKeyOf(const std::string& text) {
    // A missing "&", or one at the very end, gives no key: "File(&F)" yields "F", "File&" yields
    // an empty string.
    const std::size_t amp = text.find('&');
    if (amp == std::string::npos || amp + 1 >= text.size()) return {};
    const auto lead = static_cast<unsigned char>(text[amp + 1]);
    // A byte from 0x81 up starts a two-byte GBK character; when the text ends right after it, that
    // one byte is taken alone.
    const std::size_t length = lead >= 0x81 && amp + 2 < text.size() ? 2 : 1;
    return text.substr(amp + 1, length);
}

}  // namespace

PopupMenuElement::~PopupMenuElement() {
    // Windows reuses handles, so a live handle is not proof enough: the host table must still list
    // it under this menu's record. The alive flag falls after DestroyWindow, because that call
    // still sends messages to windowProc, which needs the object.
    if (ownsWindow_ && IsWindow(f_.window) && hostTable().indexOfWindow(f_.window) == f_.hostIndex)
        DestroyWindow(f_.window);
    *alive_ = false;
}

// f_ is copied whole, so both objects name the same window and host record. ownsWindow_ and alive_
// lie outside f_ and are not carried over, and the window's thunk goes on calling the original.
std::unique_ptr<PopupMenuElement> PopupMenuElement::copy() const {
    auto other = std::make_unique<PopupMenuElement>();
    other->f_ = f_;
    return other;
}

// Drops the contents but leaves the window, its record and the cursor alone; reset deals with
// those.
void PopupMenuElement::destroy() {
    f_.className.clear();
    f_.imageList = ImageList{};
    f_.frameSkin = StateSkin{};
    f_.menuItems.clear();
    f_.fontName.clear();
}

// Answers null outside 1 to itemCount(), which the other methods use as their index check. The
// pointer leads into the vector, so don't keep it across an insert, an erase or a clear.
PopupMenuItem* PopupMenuElement::item(int index) {
    return index >= 1 && index <= itemCount() ? &f_.menuItems[static_cast<std::size_t>(index - 1)] : nullptr;
}

const PopupMenuItem* PopupMenuElement::item(int index) const {
    return index >= 1 && index <= itemCount() ? &f_.menuItems[static_cast<std::size_t>(index - 1)] : nullptr;
}

// ---- window -----------------------------------------------------------------------------

Hwnd PopupMenuElement::create(Hwnd owner, std::optional<int> width, std::optional<int> itemHeight,
                              const ImageList& images, int flatStyle, std::optional<int> stripeShown) {
    // A second call returns the existing window and ignores its arguments.
    if (f_.window) return f_.window;
    f_.mouseEntered = 0;
    f_.extendedStyle = 0;
    f_.menuItems.clear();
    f_.clickHandler = 0;
    f_.closed = 1;

    f_.backgroundColor = ColorRef(0xFFFFFF);
    f_.hotTextColor = ColorRef(0xFFFFFF);
    f_.backgroundAlpha = 230;
    f_.borderColor = kMenuTeal;
    f_.cornerRadius = 8;
    f_.borderWidth = 2;
    f_.itemHeight = itemHeight.value_or(22);
    f_.stripeWidth = 26;
    f_.separatorHeight = 10;
    f_.hotItem = 0;
    f_.highlightColor = kMenuTeal;
    f_.stripeColor = kMenuTeal;
    f_.highlightAlpha = 120;
    f_.stripeAlpha = 60;
    f_.ownerWindow = owner;
    f_.fontName = "宋体";
    f_.textColor = ColorRef(0);
    f_.fontStyle = 0;
    f_.fontSize = 12;
    f_.stripeShown = stripeShown.value_or(1);
    // Must follow the default of 26 above, which would otherwise bring the width back for a menu
    // without a stripe.
    if (f_.stripeShown == 0) f_.stripeWidth = 0;
    f_.flatStyle = flatStyle;
    f_.imageList = images;

    // The record is taken before there is a window because its index goes into the class name, and
    // the class must be registered before CreateWindowEx.
    f_.hostIndex = hostTable().take(Hwnd(), nullptr);
    HostRecord* record = hostTable().record(f_.hostIndex);
    // The thunk holds its own share of the flag, so it can still read it when the menu object is
    // gone; messages then go to DefWindowProc and the dead object is not touched.
    const std::shared_ptr<bool> alive = alive_;
    const Thunk procedure = buildMethodThunk(
        [this, alive](const std::intptr_t* a) -> std::intptr_t {
            if (!*alive) return DefWindowProc(Hwnd(a[0]), static_cast<UINT>(a[1]), a[2], a[3]);
            return windowProc(Hwnd(a[0]), static_cast<UINT>(a[1]), a[2], a[3]);
        },
        4);
    record->hostProcThunk = procedure;

    const std::string name = "MeCDck_" + std::to_string(f_.hostIndex);
    // Indexes can come round again, and a class left from an earlier menu would still name that
    // menu's procedure. Where no such class is registered the call just fails, which is ignored.
    UnregisterClass(name, GetModuleHandle(nullptr));
    UnregisterClass(name + std::to_string(procedure), GetModuleHandle(nullptr));
    registerWindowClass(name, procedure, f_.className);
    f_.windowProcedure = procedure;

    f_.extendedStyle = kMenuExStyle;
    f_.width = width.value_or(180);
    // Messages reach windowProc before this call returns, while f_.window is still empty; the
    // thunk therefore passes on the handle that came with the message. The height of 100 is
    // provisional: layout sets the real one when the first item is inserted.
    f_.window = CreateWindowEx(kMenuExStyle, f_.className, "", kMenuStyle, 0, 0, f_.width, 100, owner, 0,
                               GetModuleHandle(nullptr), 0);
    if (!f_.window) {
        // Nothing to show on: the record goes back, and the menu refuses items.
        hostTable().release(f_.hostIndex);
        f_.windowProcedure = 0;
        f_.hostIndex = 0;
        return Hwnd();
    }
    // Set once the window exists, so after a failed create the destructor has nothing to destroy.
    ownsWindow_ = true;
    record->window = f_.window;
    SetProp(f_.window, prop::Fc_lbID, f_.hostIndex);
    // The window takes the keyboard only when it is shown (popup): a hidden menu made
    // the foreground window would swallow the keys typed into the program meanwhile.
    BringWindowToTop(f_.window);
    SetWindowPos(f_.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return f_.window;
}

// Clears no field itself, unlike reset; the destructor's IsWindow test covers a window that is
// already gone.
int PopupMenuElement::destroyWindow() { return DestroyWindow(f_.window); }

void PopupMenuElement::freeWindowRecord() {
    const int kept = f_.hostIndex;
    if (HostRecord* record = hostTable().record(kept)) {
        // The procedure thunk goes with the record; a thunk that is running stays valid
        // until it returns.
        hostTable().release(kept);
        record->window = Hwnd();
    }
    f_.ownerWindow = Hwnd();
    // With the index cleared, a later call can't release a record that the table has meanwhile
    // given to another window.
    f_.hostIndex = 0;
}

int PopupMenuElement::reset() {
    f_.className.clear();
    f_.width = 0;
    f_.windowProcedure = 0;
    f_.imageList.reset();
    f_.backgroundAlpha = 0;
    f_.frameSkin = StateSkin{};
    f_.borderColor = ColorRef(0);
    f_.cornerRadius = f_.borderWidth = f_.itemHeight = f_.separatorHeight = 0;
    f_.hotItem = f_.lastHotItem = 0;
    f_.menuItems.clear();
    // The cursor is destroyed while its handle is still known, then the field is emptied so that a
    // later setCursor or reset doesn't destroy it again.
    if (f_.cursor) DestroyCursor(f_.cursor);
    f_.cursor = Hcursor();
    f_.highlightColor = f_.backgroundColor = ColorRef(0);
    f_.stripeWidth = 0;
    f_.fontName = "宋体";
    f_.textColor = ColorRef(0);
    f_.fontStyle = 0;
    f_.fontSize = 12;
    deleteDc(f_.memoryDc);
    f_.memoryDc = Hdc();
    f_.clickHandler = 0;
    f_.hotTextColor = ColorRef(0);
    f_.mouseTracked = f_.pressedItem = f_.closed = f_.stripeShown = f_.flatStyle = 0;
    f_.stripeColor = ColorRef(0);
    f_.stripeAlpha = f_.highlightAlpha = 0;
    freeWindowRecord();
    // DestroyWindow sends its messages synchronously, so the handle is moved to a local and the
    // fields are emptied first: windowProc then finds a menu without a window, and the destructor
    // won't destroy it a second time.
    const Hwnd window = f_.window;
    f_.window = Hwnd();
    ownsWindow_ = false;
    return DestroyWindow(window);
}

// ---- items ----------------------------------------------------------------------------------

int PopupMenuElement::insertItem(const PopupMenuItemArgs& args) {
    // 0 means refused; real positions start at 1.
    if (!f_.window) return 0;
    PopupMenuItem record;
    record.text = args.text;
    record.hotKey = hotKeyOf(args.text);
    record.checked = args.checked;
    record.separator = args.separator;
    record.radioGroup = args.radioGroup;
    record.disabled = args.disabled;
    record.hidden = args.hidden;
    record.icon = args.icon;
    record.itemData = args.itemData;
    record.submenuWindow = args.submenu;
    record.hotKeyModifier = args.hotKeyModifier;
    record.extraText = args.extraText;
    // The item gets its own copy of the menu's current font. Later changes go through setItemFont
    // and don't alter the menu's default.
    record.fontName = f_.fontName;
    record.textColor = f_.textColor;
    record.fontSize = f_.fontSize;
    record.fontStyle = f_.fontStyle;
    // Leaves this menu's handle on the submenu's window, as a way back from the submenu to its
    // parent.
    if (args.submenu) SetProp(args.submenu, prop::Cd_Fckjb, f_.window.raw());
    int position = args.position;
    // A position inside the list puts the item before the one now there; others append. With three
    // items, position 2 pushes the old second to third, while 0 or 9 appends and answers 4.
    if (position >= 1 && position <= itemCount()) {
        f_.menuItems.insert(f_.menuItems.begin() + (position - 1), std::move(record));
    } else {
        // An append answers where the item went, not -1: the library's callers read -1
        // as a failure.
        f_.menuItems.push_back(std::move(record));
        position = itemCount();
    }
    layout();
    return position;
}

int PopupMenuElement::deleteItem(int index) {
    if (!item(index)) return 0;
    // The items behind it move up by one number, so indexes a caller has stored for them no longer
    // fit.
    f_.menuItems.erase(f_.menuItems.begin() + (index - 1));
    layout();
    return 1;
}

// No layout here: the window keeps its size until the next call that runs one, such as insertItem.
void PopupMenuElement::clearItems() { f_.menuItems.clear(); }

// Without a value this is a plain read; an index with no item answers 0, just like an unchecked
// item.
int PopupMenuElement::itemChecked(int index, std::optional<int> value) {
    PopupMenuItem* it = item(index);
    if (!it) return 0;
    if (!value) return it->checked;
    // A radio item is only ever checked as part of its run.
    if (it->radioGroup != 0)
        checkRadioItem(index);
    else
        it->checked = *value;
    return *value;
}

int PopupMenuElement::itemDisabled(int index, std::optional<int> value) {
    PopupMenuItem* it = item(index);
    if (!it) return 0;
    if (value) it->disabled = *value;
    return it->disabled;
}

int PopupMenuElement::itemHidden(int index, std::optional<int> value) {
    PopupMenuItem* it = item(index);
    if (!it) return 0;
    if (!value) return it->hidden;
    it->hidden = *value;
    // A hidden item keeps its number but loses its height, so the rows below must move.
    // itemDisabled needs no layout, as it changes no height.
    layout();
    return *value;
}

void PopupMenuElement::checkRadioItem(int index) {
    if (!item(index)) return;
    // Walks up and then down from the item until a separator or the end of the list. Any nonzero
    // radioGroup counts as part of the run, and plain items are passed over. With radio items 1, 3
    // and 5, a plain item 2 and a separator 4, checking 3 clears 1 and leaves 2 and 5 alone.
    for (int step : {-1, 1}) {
        for (int i = index + step; i >= 1 && i <= itemCount(); i += step) {
            PopupMenuItem& other = *item(i);
            if (other.separator != 0) break;
            if (other.radioGroup != 0) other.checked = 0;
        }
    }
    item(index)->checked = 1;
}

// Parts that are not given stay as they are. Row heights don't depend on the text or the icon, so
// no layout follows.
int PopupMenuElement::setItemText(int index, std::optional<std::string> text, std::optional<int> icon) {
    PopupMenuItem* it = item(index);
    if (!it) return 0;
    if (text) it->text = std::move(*text);
    if (icon) it->icon = *icon;
    return 1;
}

std::string PopupMenuElement::getItemText(int index) const {
    const PopupMenuItem* it = item(index);
    return it ? it->text : std::string();
}

int PopupMenuElement::getItemIcon(int index) const {
    const PopupMenuItem* it = item(index);
    return it ? it->icon : 0;
}

// The row as the last layout left it, in the window's client coordinates; an empty rectangle when
// there is no such item.
Rect PopupMenuElement::itemRect(int index) const {
    const PopupMenuItem* it = item(index);
    return it ? it->bounds : Rect{};
}

int PopupMenuElement::setItemData(int index, std::intptr_t value) {
    PopupMenuItem* it = item(index);
    if (!it) return 0;
    it->itemData = value;
    return 1;
}

std::intptr_t PopupMenuElement::getItemData(int index) const {
    const PopupMenuItem* it = item(index);
    return it ? it->itemData : 0;
}

std::string PopupMenuElement::itemExtraText(int index, std::optional<std::string> text) {
    PopupMenuItem* it = item(index);
    if (!it) return {};
    if (text) it->extraText = std::move(*text);
    return it->extraText;
}

// Returns a copy, so changing the result does nothing until it is passed back. Writing replaces
// the whole record, bounds included, and runs no layout; start from a record read here, not from a
// blank one.
PopupMenuItem PopupMenuElement::itemRecord(int index, const std::optional<PopupMenuItem>& record) {
    PopupMenuItem* it = item(index);
    if (!it) return record.value_or(PopupMenuItem{});
    if (record) *it = *record;
    return *it;
}

// ---- layout and hit tests --------------------------------------------------------------------

void PopupMenuElement::layout() {
    // Three pixels stay free inside the border on all sides. With border 2, width 180 and rows of
    // 22, 10 (a separator) and 22, the tops are 5, 27 and 37, the last row ends at 59, and the
    // window is 4 + 54 + 6 = 64 high. Hidden is tested before separator, so a hidden separator
    // takes no space either.
    const int b = f_.borderWidth;
    int top = b + 3;
    int sum = 0;
    for (PopupMenuItem& it : f_.menuItems) {
        const int height = it.hidden != 0 ? 0 : it.separator != 0 ? f_.separatorHeight : f_.itemHeight;
        it.bounds = {b + 3, top, f_.width - b - 3, top + height};
        top += height;
        sum += height;
    }
    SetWindowPos(f_.window, Hwnd(), 0, 0, f_.width, 2 * b + sum + 6,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Hidden items are skipped as well: their zero-height rows lie on the edge of a visible
// item, and such a row must not become hot or be clicked.
int PopupMenuElement::itemAtPoint(int x, int y) const {
    for (int i = 1; i <= itemCount(); ++i) {
        const PopupMenuItem& it = *item(i);
        if (it.disabled != 0 || it.separator != 0 || it.hidden != 0) continue;
        const Rect& r = it.bounds;
        // Both edges count as inside, and neighbouring rows share one: with rows 5 to 27 and 27 to
        // 49, y = 27 belongs to the first.
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
    }
    return 0;
}

// Looks at the height alone and, unlike itemAtPoint, also answers separators and disabled items.
int PopupMenuElement::itemAtY(int y) const {
    for (int i = 1; i <= itemCount(); ++i) {
        const Rect& r = item(i)->bounds;
        if (y >= r.top && y <= r.bottom) return i;
    }
    return 0;
}

// ---- look ------------------------------------------------------------------------------------

void PopupMenuElement::setStyle(const PopupMenuStyle& style) {
    if (style.itemHeight) f_.itemHeight = *style.itemHeight;
    if (style.frameSkin) f_.frameSkin = *style.frameSkin;
    if (style.borderColor) f_.borderColor = *style.borderColor;
    if (style.cornerRadius) f_.cornerRadius = *style.cornerRadius;
    if (style.highlightColor) f_.highlightColor = *style.highlightColor;
    if (style.backgroundColor) f_.backgroundColor = *style.backgroundColor;
    if (style.hotTextColor) f_.hotTextColor = *style.hotTextColor;
    if (style.backgroundAlpha) f_.backgroundAlpha = *style.backgroundAlpha;
    if (style.stripeShown) {
        f_.stripeShown = *style.stripeShown;
        if (f_.stripeShown == 0) f_.stripeWidth = 0;
    }
    if (style.stripeColor) f_.stripeColor = *style.stripeColor;
    if (style.stripeAlpha) f_.stripeAlpha = *style.stripeAlpha;
    if (style.highlightAlpha) f_.highlightAlpha = *style.highlightAlpha;
    // Stands after the given values so that a skin's own radius and border win over them. It tests
    // the stored skin, so one set by an earlier call still decides. The border width feeds the
    // rows, hence the layout at the end.
    if (f_.frameSkin.isSet() != 0) {
        f_.cornerRadius = f_.frameSkin.cornerRadius();
        f_.borderWidth = f_.frameSkin.borderWidth();
    }
    layout();
}

void PopupMenuElement::setItemFont(std::optional<int> index, const PopupMenuFont& font) {
    // No index means all present items; an index with no item changes nothing.
    if (index && !item(*index)) return;
    for (int i = 1; i <= itemCount(); ++i) {
        if (index && i != *index) continue;
        PopupMenuItem& it = *item(i);
        if (font.face) it.fontName = *font.face;
        if (font.size) it.fontSize = *font.size;
        if (font.style) it.fontStyle = *font.style;
        if (font.textColor) it.textColor = *font.textColor;
        if (!font.glowColor) continue;
        // -1 switches the glow off, while black (0) remains a usable glow colour; without a value
        // the glow stays as it was.
        if (*font.glowColor == -1) {
            it.glow = 0;
        } else {
            it.glow = 1;
            it.glowColor = ColorRef(static_cast<std::uint32_t>(*font.glowColor));
        }
    }
}

Hcursor PopupMenuElement::setCursor(int standard, const std::string& path, const std::string& bytes) {
    Hcursor cursor;
    // A path wins over bytes, and bytes over the standard number. A single byte is taken as the
    // number of a standard cursor, two or more as the data of a cursor.
    if (!path.empty())
        cursor = LoadCursorFromFile(path);
    else if (bytes.size() >= 2)
        cursor = cursorFromBytes(bytes);
    else if (bytes.size() == 1)
        cursor = loadStandardCursor(static_cast<unsigned char>(bytes[0]));
    else
        cursor = loadStandardCursor(standard);
    // The class gets the new cursor before the old one is destroyed, so it doesn't point to a dead
    // handle in between. Loading the same standard cursor twice gives the same handle, which must
    // then be kept.
    if (f_.window) SetClassLong(f_.window, GCL_HCURSOR, cursor.raw());
    if (f_.cursor && f_.cursor != cursor) DestroyCursor(f_.cursor);
    f_.cursor = cursor;
    return cursor;
}

// Stores the size without a layout, because rows take their height from itemHeight and not from
// the icon.
void PopupMenuElement::setIconSize(int width, int height) {
    f_.iconWidth = width;
    f_.iconHeight = height;
}

void PopupMenuElement::setMessageHook(std::intptr_t routine, int phase) {
    f_.messageHook = routine;
    f_.messageHookPhase = phase;
}

void PopupMenuElement::setDrawHook(std::intptr_t routine, int mode) {
    f_.drawHook = routine;
    f_.drawHookMode = mode;
}

// Called without a value it leaves the setting alone and reports it.
int PopupMenuElement::autoClose(std::optional<int> value) {
    if (value) f_.autoCloseOnLeave = *value;
    return f_.autoCloseOnLeave;
}

}  // namespace sonivex
