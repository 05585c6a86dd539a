/*
 * Loads gdk-pixbuf at run time and hands out a table of its functions. The first call of
 * gdkPixbuf() opens the library under the current soname, fills one static table entry by entry
 * and keeps the resulting pointer; later calls return that pointer. A failed load is remembered as
 * nullptr in the same way, so it is not tried again. The test setter therefore has to run before
 * that first call.
 */
#include "platform/gdiplus/PixbufLibrary.h"

#include <atomic>

#include "platform/kernel/SharedLibrary.h"

namespace platform {
namespace {

std::atomic<const char*> pixbufSoname{"libgdk_pixbuf-2.0.so.0"};

// Relies on the locals library, libraryName and f of loadGdkPixbuf(), so it works just inside that
// function; it is true when the symbol was found.
#define SX_PIXBUF(name, entry) findFunction(library, libraryName, SX_SYMBOL_NAME(name), f.entry)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
const GdkPixbufFunctions* loadGdkPixbuf() {
    // Never unloaded: its loaders register their types with GObject for the process's life.
    const char* libraryName = pixbufSoname.load();
    void* library = openSharedLibrary(libraryName);
    // Returning before the table exists leaves callers with a plain null to test.
    if (library == nullptr) return nullptr;
    static GdkPixbufFunctions f{};
    // The && chain stops at the first symbol that is not found, leaving later entries null; such a
    // half-filled table is not handed out.
    const bool complete =
        SX_PIXBUF(gdk_pixbuf_loader_new, loaderNew) && SX_PIXBUF(gdk_pixbuf_loader_new_with_type, loaderNewWithType) &&
        SX_PIXBUF(gdk_pixbuf_loader_set_size, loaderSetSize) && SX_PIXBUF(gdk_pixbuf_loader_write, loaderWrite) &&
        SX_PIXBUF(gdk_pixbuf_loader_close, loaderClose) && SX_PIXBUF(gdk_pixbuf_loader_get_pixbuf, loaderGetPixbuf) &&
        SX_PIXBUF(gdk_pixbuf_loader_get_animation, loaderGetAnimation) && SX_PIXBUF(gdk_pixbuf_new, create) &&
        SX_PIXBUF(gdk_pixbuf_scale_simple, scaleSimple) && SX_PIXBUF(gdk_pixbuf_save_to_buffer, saveToBuffer) &&
        SX_PIXBUF(gdk_pixbuf_get_option, getOption) && SX_PIXBUF(gdk_pixbuf_get_width, getWidth) &&
        SX_PIXBUF(gdk_pixbuf_get_height, getHeight) && SX_PIXBUF(gdk_pixbuf_get_n_channels, getNChannels) &&
        SX_PIXBUF(gdk_pixbuf_get_rowstride, getRowstride) && SX_PIXBUF(gdk_pixbuf_get_has_alpha, getHasAlpha) &&
        SX_PIXBUF(gdk_pixbuf_get_bits_per_sample, getBitsPerSample) && SX_PIXBUF(gdk_pixbuf_get_pixels, getPixels) &&
        SX_PIXBUF(gdk_pixbuf_read_pixels, readPixels) &&
        SX_PIXBUF(gdk_pixbuf_animation_get_width, animationGetWidth) &&
        SX_PIXBUF(gdk_pixbuf_animation_get_height, animationGetHeight) &&
        SX_PIXBUF(gdk_pixbuf_animation_is_static_image, animationIsStaticImage) &&
        SX_PIXBUF(gdk_pixbuf_animation_get_iter, animationGetIter) &&
        SX_PIXBUF(gdk_pixbuf_animation_iter_get_pixbuf, iterGetPixbuf) &&
        SX_PIXBUF(gdk_pixbuf_animation_iter_get_delay_time, iterGetDelayTime) &&
        SX_PIXBUF(gdk_pixbuf_animation_iter_advance, iterAdvance);
    if (!complete) return nullptr;
    return &f;
}
#pragma GCC diagnostic pop

#undef SX_PIXBUF

}  // namespace

const GdkPixbufFunctions* gdkPixbuf() {
    // The language runs this initialiser once, even when several threads arrive together; the
    // others wait for its result.
    static const GdkPixbufFunctions* const loaded = loadGdkPixbuf();
    return loaded;
}

void setGdkPixbufSonameForTesting(const char* soname) { pixbufSoname = soname; }

}  // namespace platform
