// The GDI+ stand-in: everything the drawing layer calls, in one include.
#pragma once

#include "platform/gdiplus/GpImage.h"
#include "platform/gdiplus/gptypes.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/text.h"
