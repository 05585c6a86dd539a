/*
 * Chooses where one control paint lands and delivers the result. The choice made in begin is
 * remembered only by whether a snapshot bitmap is held, and finish reads that, so the two must be
 * called as a pair on the same object.
 */
#include "ui/controls/ElementPaintTarget.h"

#include <string>

#include "ui/draw/DrawHelpers.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/window/PresentElement.h"

namespace sonivex {

using namespace platform;

namespace {

// What the capture cell holds while a snapshot of the element's own paint is asked for.
constexpr char kSnapshotRequest = '\x01';

}  // namespace

bool ElementPaintTarget::begin(Canvas& canvas, ElementBase& element, Hdc paintDc) {
    if (element.cachedBitmap() != std::string(1, kSnapshotRequest)) {
        return canvas.beginOnDc(paintDc, {}, element.getIndex(), element.getHwnd());
    }
    snapshot_.reset(newArgbBitmap(element.width(), element.height()));
    return snapshot_.get() != nullptr && canvas.beginOnImage(snapshot_.get());
}

bool ElementPaintTarget::finish(Canvas& canvas, ElementBase& element, Hdc paintDc) {
    // Storing the PNG bytes replaces the request in the cell, so the next paint goes to the DC
    // again.
    if (snapshot_.get() != nullptr) {
        element.cachedBitmap(imageToBytes(snapshot_.get()));
        snapshot_.reset();
        canvas.end();
        return false;
    }
    // Presenting reads the canvas's graphics, so it must come before the canvas ends.
    presentElement(element.getHwnd(), element.getDrawHook(0), element.getDrawHook(1), element.getIndex(),
                   canvas.graphics(), paintDc);
    canvas.end();
    return true;
}

}  // namespace sonivex
