// Composing a host window from its layers. A host shows nothing that Windows paints: its
// background layer ("Fcsx_bjcj"), each element's buffer (the element record's bufferDc, or
// the colour of an element whose picture is one colour: its record's solid) and, for a
// layered host, the compositions of its child hosts are blended into a new window-sized
// DC, which also becomes the window's composed layer ("Fcsx_gycj"). Layers are 32-bit
// premultiplied DIB memory DCs whose untouched pixels are all 0.
//
// Three modes: full (the whole window), element (the element's area, grown by its state
// frame) and rectangle (a dirty rectangle). The partial modes recompose only inside the
// dirty rectangle and keep the previous composition outside it. A child host of a layered
// host is composed in place into the layer it keeps, which is made anew only when the
// child's size changes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"
#include "ui/core/OneColourPictures.h"

namespace sonivex {

struct RenderRequest {
    platform::Hdc blendDc;            // drawn under the background (a fade's old image)
    std::optional<int> alpha;         // of the background layer; 255
    std::optional<int> elementIndex;  // element mode
    std::optional<platform::Rect> dirtyRect;  // rectangle mode
};

// A new DC of the window's size holding the composition; the caller deletes it.
platform::Hdc renderChildren(platform::Hwnd window, const RenderRequest& request);
// The whole window composed into a new DC that the caller deletes, the composed layer left
// as it is: for a picture shown for a while and then thrown away (a show effect's, after
// which the window composes its layer again as it paints).
platform::Hdc composeWindowPicture(platform::Hwnd window);
// Blends the window's visible child hosts, each composed whole, at their places in `result`
// (a layered host does so in every composition; others' children present themselves).
// Whether there was any.
bool composeChildHostsInto(platform::Hwnd window, platform::Hdc result);
// The whole window, its visible child hosts blended in, composed over its background
// layer `layer` in place: what composeWindowPicture and composeChildHostsInto give
// together, without a copy, when the layer has the window's size. The layer no longer
// holds the background alone afterwards. Whether there was any child host.
bool composeOverBackground(platform::Hwnd window, platform::Hdc layer);
// Composing without a copy of the window: recomposes the request's area in place in the
// window's composed layer ("Fcsx_gycj") and returns that layer, which the window keeps
// (the caller must not delete it); it then holds what renderChildren would return.
// Without a complete layer to start from, or without an area, the whole window is
// composed, into the kept layer when it has the window's size. None for an attached
// child of a layered host, whose parent keeps its picture. `composed`, when given, receives
// the area to show (window coordinates): in the partial modes only the rows of the dirty
// rectangle that the window's picture does not show yet (empty when it shows them all), and
// an opaque row of the presented element's own buffer, where nothing covers or clips it,
// is then copied into the layer only where it differs rather than composed.
platform::Hdc recomposeLayer(platform::Hwnd window, const RenderRequest& request,
                             platform::Rect* composed = nullptr);
// A request for the whole window that, while the window's fade runs ("Fc_Bjjbz"), lays
// the fade layer ("Fc_Jbcj") under the background and blends the background at the fade
// alpha ("Fc_Jbtmd").
RenderRequest fadingRequest(platform::Hwnd window);

// Intersects the DC's clip region with the rectangle (when given), with each ancestor
// element's clip area (its rect less its clip inset, rounded by its clip corner) and with
// the host's rounded inner outline ("CK_bkdkd", "Ck_tmyjd").
void clipToElementAncestors(platform::Hwnd window, int elementIndex, platform::Hdc dc,
                            std::optional<platform::Rect> rect = {});
// The part of the child's window rectangle inside its parent's, relative to the parent.
platform::Rect visibleChildRect(platform::Hwnd child, platform::Hwnd parent = {});
// The window's rectangle relative to its parent's window rectangle (no clamping).
platform::Rect childRectInParent(platform::Hwnd window);
// Paints the background layers of every ancestor of a child host under it, outermost first.
void paintAncestorBackgrounds(platform::Hwnd window, platform::Hdc dc);

// GdiAlphaBlend with per-pixel alpha (alphaBlend) or with the constant alpha only
// (alphaBlend2); the API result. A failed blend leaves the destination alone.
platform::BOOL alphaBlend(platform::Hdc dest, int x, int y, int width, int height, platform::Hdc src, int srcX,
                          int srcY, int srcWidth, int srcHeight, int alpha = 255);
platform::BOOL alphaBlend2(platform::Hdc dest, int x, int y, int width, int height, platform::Hdc src, int srcX,
                           int srcY, int srcWidth, int srcHeight, int alpha = 255);
// A new DIB DC holding a copy of the source's (0, 0, width, height); the source is
// deleted unless told otherwise.
platform::Hdc copyToMemoryDc(platform::Hdc source, int width, int height, bool deleteSource = true);

// The DC a window property holds; none for 0.
platform::Hdc dcProperty(platform::Hwnd window, const char* name);
// Replaces the DC a window property holds, deleting the old one.
void replaceDcProperty(platform::Hwnd window, const char* name, platform::Hdc dc);

}  // namespace sonivex
