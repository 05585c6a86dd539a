/*
 * Sets up and empties the resources shared by the whole component library, and registers window
 * classes with common settings. The start-up order matters: GDI+ must run before the icon is
 * decoded, the icon must exist before a class is registered with it, and the strips must be read
 * before image lists are cut from them. Apart from the GDI+ token, the state set here sits in one
 * object that uiLibrary creates on first use.
 */
#include "ui/core/UiLibrary.h"

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"
#include "ui/core/ShadowWindow.h"
#include "ui/draw/MemoryStream.h"

namespace sonivex {

using namespace platform;

namespace {

// Stays 0 until GDI+ has been started here; a token other than 0 makes later starts return at
// once.
std::uintptr_t libraryToken = 0;

// The images in start-up order, with the file each is drawn into.
struct BuiltinFile {
    // A pointer to a member, so that one loop can fill differently named fields from a table.
    std::string BuiltinImages::*image;
    const char* file;
};
constexpr BuiltinFile kBuiltinFiles[] = {
    {&BuiltinImages::arrowDown, "arrow_down.png"},
    {&BuiltinImages::checkMark, "check_mark.png"},
    {&BuiltinImages::arrowRight, "arrow_right.png"},
    {&BuiltinImages::menuRadioMark, "menu_radio_mark.png"},
    {&BuiltinImages::checkBoxStrip, "check_box_strip.png"},
    {&BuiltinImages::radioStrip, "radio_strip.png"},
    {&BuiltinImages::menuCheckMark, "menu_check_mark.png"},
    {&BuiltinImages::chevronDown, "chevron_down.png"},
    {&BuiltinImages::tabCloseStrip, "tab_close_strip.png"},
    {&BuiltinImages::progressImage1, "progress_highlight_1.png"},
    {&BuiltinImages::progressImage2, "progress_highlight_2.png"},
    {&BuiltinImages::progressImage3, "progress_highlight_3.png"},
    {&BuiltinImages::captionStrip, "caption_strip_1.png"},
    {&BuiltinImages::captionStrip2, "caption_strip_2.png"},
    {&BuiltinImages::closeEffectImage, "close_effect_line.png"},
    {&BuiltinImages::dialogButtonStrip, "dialog_button_strip.png"},
    {&BuiltinImages::messageIconStrip, "message_icon_strip.png"},
};
constexpr ColorRef kRadioKeyColour{0x7F007F};
// The system colour COLOR_BTNFACE (15) + 1, as a class background brush.
constexpr std::intptr_t kButtonFaceBrush = 16;

// The file functions get the path in GBK, so the UTF-8 path is converted first. A failed read
// gives an empty string, which callers test for.
std::string readAsset(const char* file) {
    const std::string path = utf8ToGbk(assetsDir() + "/ui/" + file);
    return readWholeFile(path).value_or(std::string());
}

// The window icon: the program's own icon picture, none when it cannot be read.
Hicon loadDefaultIcon() {
    const std::string bytes = readAsset("default_icon.png");
    if (bytes.empty()) return Hicon();
    MemoryStream stream;
    GpBitmap* bitmap = nullptr;
    // GDI+ may read from the stream for as long as the bitmap lives, so the stream must outlast
    // it. The icon is an object of its own and remains after the bitmap is disposed.
    if (GdipCreateBitmapFromStream(stream.fromBytes(bytes), &bitmap) != GpStatus::Ok) return Hicon();
    Hicon icon;
    GdipCreateHICONFromBitmap(bitmap, &icon);
    GdipDisposeImage(bitmap);
    return icon;
}

}  // namespace

UiLibraryGlobals& uiLibrary() {
    static UiLibraryGlobals globals;
    return globals;
}

int startGdiplus() {
    if (libraryToken != 0) return 1;
    GdiplusStartupInput input;
    std::uintptr_t token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != GpStatus::Ok) token = 0;
    libraryToken = token;
    return libraryToken != 0 ? 1 : 0;
}

int registerWindowClass(const std::string& className, WNDPROC procedure, std::string& registeredName) {
    WNDCLASSEX wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandle(nullptr);
    // Read at the moment of registration: a class registered before the default icon is loaded
    // gets none.
    wc.hIcon = uiLibrary().defaultIcon;
    wc.hCursor = LoadCursor(Hmodule(), IDC_ARROW);
    wc.hbrBackground = kButtonFaceBrush;
    wc.lpszClassName = className;
    registeredName = className;
    if (RegisterClassEx(wc) != 0) return 1;
    // A name of its own for the second try: "FCckyy" with procedure number 4198400 becomes
    // "FCckyy4198400". Windows must then be created with registeredName, not with the name asked
    // for.
    wc.lpszClassName = className + std::to_string(procedure);
    if (RegisterClassEx(wc) == 0) return 0;
    registeredName = wc.lpszClassName;
    return 1;
}

int initUiLibrary() {
    UiLibraryGlobals& g = uiLibrary();
    startGdiplus();
    g.hostKeyCodes.clear();
    // A second start keeps the icon already loaded instead of creating another.
    if (!g.defaultIcon) g.defaultIcon = loadDefaultIcon();
    g.handCursor = LoadCursor(Hmodule(), IDC_HAND);
    g.sizeWeCursor = LoadCursor(Hmodule(), IDC_SIZEWE);
    for (const BuiltinFile& entry : kBuiltinFiles) g.images.*entry.image = readAsset(entry.file);
    g.switchImages.loadStrip(g.images.checkBoxStrip);
    g.radioImages.loadStrip(g.images.radioStrip, kRadioKeyColour);
    registerWindowClass(kShadowClassName, shadowWindowProcEntry(), shadowClassName());
    installShadowWindowSeam();
    setStartUpDefaultFont();
    g.paintFinishedText = "绘画完毕";
    return 0;
}

void freeUiLibrary() {
    UiLibraryGlobals& g = uiLibrary();
    // Assigning empty values releases the contents while the global object stays, so references
    // from uiLibrary remain valid.
    g.images = BuiltinImages{};
    g.switchImages = ImageList{};
    g.radioImages = ImageList{};
    g.hostKeyCodes.clear();
    g.paintFinishedText.clear();
    resetComponentFonts();
}

}  // namespace sonivex
