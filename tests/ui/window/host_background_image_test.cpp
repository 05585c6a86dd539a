// The host's background image: decoded once for everything derived from it.
#include <gtest/gtest.h>

#include "platform/gdiplus/image_internal.h"
#include "platform/win/win.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/support/HostDesktop.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::HostDesktop;

constexpr DWORD kPopup = 0x80000000;

// A whole 1x1 BMP whose info header claims 0xF0000000 bytes: refused by the decoder.
std::string brokenBmp() {
    std::string bytes("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\0\0\0\xf0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 30);
    bytes.resize(58, '\0');
    return bytes;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    int layered;
    bool picture;
};

class BackgroundDecoding : public HostDesktop, public ::testing::WithParamInterface<DecodeCase> {};

// Binding derives the nine-grid test, the colour, the faded edges and the picture from
// one decode; painting the window does not decode bytes that are no image again.
TEST_P(BackgroundDecoding, TheImageIsDecodedOnceForEverythingDerivedFromIt) {
    const DecodeCase& c = GetParam();
    const Hwnd w = recordingWindow({10, 20, 210, 120});
    SetWindowLong(w, GWL_STYLE, static_cast<std::int32_t>(kPopup | 0x10000000));
    HostCreateArgs args;
    args.layered = c.layered;
    args.backgroundImage = c.bytes;
    image_detail::clearDecodeCache();
    const std::size_t before = image_detail::decodeCount();
    HostWindow host;
    ASSERT_EQ(host.attach(w, args), w);
    EXPECT_EQ(image_detail::decodeCount(), before + 1);
    EXPECT_EQ(static_cast<bool>(host.backgroundImageDc()), c.picture);
    if (!c.picture) {
        host.redraw(1);
        host.redraw(1);
        EXPECT_EQ(image_detail::decodeCount(), before + 1);
    }
}

const DecodeCase kDecodeCases[] = {
    {"NoImageOnAPlainWindow", brokenBmp(), 0, false},
    {"NoImageOnALayeredWindow", brokenBmp(), 1, false},
    {"FadedImageOnAPlainWindow", fixtures::solidPng(20, 10, 0xFF20A040), 0, true},
};

INSTANTIATE_TEST_SUITE_P(Host, BackgroundDecoding, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
