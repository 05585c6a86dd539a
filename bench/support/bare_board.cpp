// The floor of the program's start: a bare Xlib + Cairo + Pango program that opens a
// 650x520 window and shows a board of the same kind as the program's first picture (a
// title band, a gradient, 12 category captions, 48 rounded tiles with Chinese captions, a
// search box). The picture is drawn before the window is mapped and put on its first
// exposure, as a careful program does; then the program waits until it is closed or
// killed. `start_x11` starts it beside the real program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>

#include "rounded_path.h"

namespace {

constexpr int kWidth = 650, kHeight = 520;
const char* const kCategories[] = {"全部音效", "搞笑", "掌声", "欢呼", "惊讶", "尴尬",
                                   "恐怖", "游戏", "动物", "乐器", "转场", "收藏"};
const char* const kTiles[] = {"鼓掌", "笑声", "哇哦", "尖叫", "叮咚", "失败", "胜利", "惊吓"};

void text(cairo_t* cr, PangoLayout* layout, const char* utf8, double x, double y, double r, double g, double b) {
    pango_layout_set_text(layout, utf8, -1);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

void drawBoard(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.97, 0.97, 0.99);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.86, 0.88, 0.93);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 9");
    pango_layout_set_font_description(layout, font);
    // The title band with its caption and the search box.
    cairo_set_source_rgb(cr, 0.16, 0.2, 0.28);
    cairo_rectangle(cr, 0, 0, kWidth, 40);
    cairo_fill(cr);
    text(cr, layout, "音效助手 SonivexV6.0", 12, 12, 1, 1, 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundedRectanglePath(cr, 380, 8, 200, 24, 4);
    cairo_fill(cr);
    text(cr, layout, "搜索音效", 390, 12, 0.55, 0.55, 0.55);
    // The categories down the left.
    for (int i = 0; i < 12; ++i) text(cr, layout, kCategories[i], 14, 56 + i * 36, 0.2, 0.2, 0.25);
    // Six rows of eight tiles.
    for (int i = 0; i < 48; ++i) {
        const double x = 100 + (i % 8) * 67, y = 56 + (i / 8) * 74;
        roundedRectanglePath(cr, x, y, 60, 64, 6);
        cairo_set_source_rgb(cr, 0.3 + 0.08 * (i % 5), 0.45, 0.85 - 0.07 * (i % 4));
        cairo_fill(cr);
        const std::string caption = std::string(kTiles[i % 8]) + std::to_string(i + 1);
        text(cr, layout, caption.c_str(), x + 6, y + 40, 1, 1, 1);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

}  // namespace

int main() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    const int screen = DefaultScreen(dpy);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    drawBoard(picture);
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;
    attrs.event_mask = ExposureMask | StructureNotifyMask;
    const Window window = XCreateWindow(dpy, RootWindow(dpy, screen), 187, 124, kWidth, kHeight, 0,
                                        DefaultDepth(dpy, screen), InputOutput, DefaultVisual(dpy, screen),
                                        CWBackPixmap | CWEventMask, &attrs);
    const char title[] = "SonivexBare";
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title), sizeof title - 1);
    XMapWindow(dpy, window);
    XImage* image = XCreateImage(dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)),
                                 ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(picture)), kWidth,
                                 kHeight, 32, cairo_image_surface_get_stride(picture));
    const GC gc = XCreateGC(dpy, window, 0, nullptr);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == Expose && e.xexpose.count == 0) {
            XPutImage(dpy, window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
            XFlush(dpy);
        }
    }
}
