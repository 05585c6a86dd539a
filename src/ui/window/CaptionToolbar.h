// The caption-button bar every host embeds (close, minimise, maximise or restore, skin,
// menu in its top-right corner). Until the toolbar element lands this is its empty
// stand-in: an element that is built with the host, is never created, holds no items
// and answers an empty tip text for every item.
#pragma once

#include <string>

#include "ui/core/ElementBase.h"

namespace sonivex {

class CaptionToolbar final : public ElementBase {
public:
    CaptionToolbar() {
        initComponentBase();
        initElementBase();
    }
    // The tip text of item n, by which the host knows a caption button; empty for none.
    std::string itemTipText(int /*item*/) const { return {}; }
};

}  // namespace sonivex
