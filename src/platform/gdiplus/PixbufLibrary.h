// gdk-pixbuf, loaded at its first use (a JPEG, a BMP, an icon of bitmap images or an
// animated GIF decoded, a JPEG saved, the tray's icon drawn) instead of with the program.
// The start decodes its PNGs and still GIFs without it, so mapping it at the start would
// only cost the dynamic loader's work before the first picture: gdk-pixbuf and libjpeg,
// some 380 of the 7,000 symbols the start binds. Only its header's types are used
// elsewhere: nothing may call a gdk_pixbuf_* function directly, or the linker makes the
// program need the library again.
//
// The table holds the entry points the decoders, the JPEG encoder and the tray use, with the
// types of the library's own header; the first call loads the library (safe from any
// thread), later calls only read. nullptr: the library cannot be loaded (missing, or without
// one of the functions), and every caller fails as it would on a format it cannot decode.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace platform {

// The animation's iterator takes GLib's deprecated GTimeVal, as the library still does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct GdkPixbufFunctions {
    decltype(&::gdk_pixbuf_loader_new) loaderNew;
    decltype(&::gdk_pixbuf_loader_new_with_type) loaderNewWithType;
    decltype(&::gdk_pixbuf_loader_set_size) loaderSetSize;
    decltype(&::gdk_pixbuf_loader_write) loaderWrite;
    decltype(&::gdk_pixbuf_loader_close) loaderClose;
    decltype(&::gdk_pixbuf_loader_get_pixbuf) loaderGetPixbuf;
    decltype(&::gdk_pixbuf_loader_get_animation) loaderGetAnimation;
    decltype(&::gdk_pixbuf_new) create;
    decltype(&::gdk_pixbuf_scale_simple) scaleSimple;
    decltype(&::gdk_pixbuf_save_to_buffer) saveToBuffer;
    decltype(&::gdk_pixbuf_get_option) getOption;
    decltype(&::gdk_pixbuf_get_width) getWidth;
    decltype(&::gdk_pixbuf_get_height) getHeight;
    decltype(&::gdk_pixbuf_get_n_channels) getNChannels;
    decltype(&::gdk_pixbuf_get_rowstride) getRowstride;
    decltype(&::gdk_pixbuf_get_has_alpha) getHasAlpha;
    decltype(&::gdk_pixbuf_get_bits_per_sample) getBitsPerSample;
    decltype(&::gdk_pixbuf_get_pixels) getPixels;
    decltype(&::gdk_pixbuf_read_pixels) readPixels;
    decltype(&::gdk_pixbuf_animation_get_width) animationGetWidth;
    decltype(&::gdk_pixbuf_animation_get_height) animationGetHeight;
    decltype(&::gdk_pixbuf_animation_is_static_image) animationIsStaticImage;
    decltype(&::gdk_pixbuf_animation_get_iter) animationGetIter;
    decltype(&::gdk_pixbuf_animation_iter_get_pixbuf) iterGetPixbuf;
    decltype(&::gdk_pixbuf_animation_iter_get_delay_time) iterGetDelayTime;
    decltype(&::gdk_pixbuf_animation_iter_advance) iterAdvance;
};
#pragma GCC diagnostic pop

const GdkPixbufFunctions* gdkPixbuf();

// Loads the library by another soname; only before the process's first gdkPixbuf()
// (tests name one that does not exist, to see every caller fail cleanly).
void setGdkPixbufSonameForTesting(const char* soname);

}  // namespace platform
