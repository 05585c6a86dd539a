// Device contexts, DIB sections, blits and alpha blends on small surfaces.
#include "platform/gdi/gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/blend.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A memory DC holding a fresh w x h DIB; deleting the DC frees the bitmap.
struct MemoryDc {
    Hdc dc;
    Hbitmap bitmap;
    std::uint32_t* bits = nullptr;
    int width;

    MemoryDc(int w, int h, bool bottomUp = false) : width(w) {
        BITMAPINFO info;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = bottomUp ? h : -h;
        void* raw = nullptr;
        bitmap = CreateDIBSection(Hdc(), &info, DIB_RGB_COLORS, &raw);
        bits = static_cast<std::uint32_t*>(raw);
        dc = CreateCompatibleDC(Hdc());
        SelectObject(dc, bitmap);
    }
    ~MemoryDc() { DeleteDC(dc); }
    std::uint32_t& at(int x, int y) { return bits[y * width + x]; }
    void fill(std::uint32_t p) {
        Surface* s = GetDCSurface(dc);
        s->fill(p);
    }
};

bool near(std::uint32_t a, std::uint32_t b, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

TEST(DibSection, ZeroedBitsAreTheSurfaceAndHeightSignIsKept) {
    MemoryDc bottomUp(4, 3, true);
    MemoryDc topDown(4, 3, false);
    ASSERT_NE(bottomUp.bits, nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bottomUp.bits[i], 0u);

    // The bits are stored top-down whatever the sign; the sign is remembered.
    bottomUp.at(1, 0) = 0xFF112233;
    EXPECT_EQ(GetPixel(bottomUp.dc, 1, 0), RGB(0x11, 0x22, 0x33));
    EXPECT_TRUE(IsBottomUpDIB(bottomUp.bitmap));
    EXPECT_FALSE(IsBottomUpDIB(topDown.bitmap));

    DIBSECTION ds;
    ASSERT_EQ(GetObject(bottomUp.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 4);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    EXPECT_EQ(ds.dsBm.bmBits, bottomUp.bits);
    ASSERT_EQ(GetObject(topDown.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biHeight, -3);
}

// A bitmap made from pixels nobody else needs takes them over: the same memory, the same
// pixels, and the surface it came from left empty. A refused size leaves the surface alone.
TEST(BitmapFromSurface, TakingThePixelsKeepsTheirMemory) {
    Surface pixels(300, 200);
    for (std::size_t i = 0; i < pixels.pixels.size(); ++i) pixels.pixels[i] = static_cast<std::uint32_t>(i) | 0xFF000000u;
    const std::vector<std::uint32_t> expected = pixels.pixels;
    const std::uint32_t* memory = pixels.pixels.data();
    const Hbitmap copied = CreateBitmapFromSurface(pixels);
    const Hbitmap taken = CreateBitmapFromSurface(std::move(pixels));
    ASSERT_TRUE(copied);
    ASSERT_TRUE(taken);
    for (const Hbitmap b : {copied, taken}) {
        const Surface* s = GetBitmapSurface(b);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, 300);
        EXPECT_EQ(s->height, 200);
        EXPECT_TRUE(s->pixels == expected);
    }
    EXPECT_NE(GetBitmapSurface(copied)->pixels.data(), memory);
    EXPECT_EQ(GetBitmapSurface(taken)->pixels.data(), memory);
    EXPECT_EQ(pixels.width, 0);
    EXPECT_TRUE(pixels.pixels.empty());
    DeleteObject(copied);
    DeleteObject(taken);

    Surface refused;
    refused.width = 40000;
    refused.height = 1;
    EXPECT_FALSE(CreateBitmapFromSurface(std::move(refused)));
    EXPECT_EQ(refused.width, 40000);
}

// Window-sized bitmaps come and go at every repaint: one made right after a drawn one of
// its size was deleted (by its DC or by itself) starts empty all the same.
TEST(DibSection, ANewLargeBitmapIsEmptyAfterADrawnOneOfItsSizeWasDeleted) {
    constexpr int kW = 400, kH = 300;
    for (const bool byItsDc : {true, false}) {
        SCOPED_TRACE(byItsDc ? "deleted with its DC" : "deleted as a bitmap");
        if (byItsDc) {
            MemoryDc drawn(kW, kH);
            drawn.fill(0xFF112233);
        } else {
            const Hbitmap drawn = CreateCompatibleBitmap(Hdc(), kW, kH);
            GetBitmapSurface(drawn)->fill(0xFF112233);
            ASSERT_TRUE(DeleteObject(drawn));
        }
        MemoryDc section(kW, kH);
        const Hbitmap compatible = CreateCompatibleBitmap(Hdc(), kW, kH);
        const Surface* plain = GetBitmapSurface(compatible);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->width, kW);
        EXPECT_EQ(plain->height, kH);
        const Surface* drawnOn = GetDCSurface(section.dc);
        for (const Surface* s : {drawnOn, plain}) {
            EXPECT_EQ(std::count(s->pixels.begin(), s->pixels.end(), 0u), kW * kH);
        }
        DeleteObject(compatible);
    }
}

// A surface's pixels read zero after every resize, whether the storage is new (over
// reused heap memory), kept from a drawn picture, or given by a back end's own memory.
TEST(SurfaceResize, EveryResizeReadsZeroWhereverThePixelsCameFrom) {
    // Memory a back end gives: dirty on purpose, so only an explicit clear makes it zero.
    struct DirtyMemory final : PixelMemory {
        Block allocate(std::size_t bytes) override {
            void* block = std::malloc(bytes);
            std::memset(block, 0x5A, bytes);
            return {block, false};
        }
        bool release(void* block, std::size_t) override {
            std::free(block);
            return true;
        }
    };
    struct Case {
        const char* name;
        int fromW, fromH, toW, toH;
        bool backEndMemory;
        int middleW = 0, middleH = 0;  // a drawn size in between, if any
    };
    const Case cases[] = {
        {"small, grown", 3, 3, 16, 16, false},
        {"large, grown", 8, 8, 700, 600, false},
        {"shrunk within its storage", 300, 200, 40, 40, false},
        {"shrunk, then grown within its storage", 300, 200, 299, 200, false, 10, 10},
        {"back-end memory, grown", 4, 4, 64, 64, true},
        {"back-end memory, shrunk", 64, 64, 8, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Freed drawn pixels of the target's size lie in the heap for the new storage to meet.
        { Surface(c.toW, c.toH).fill(0xFFABCDEF); }
        Surface s = c.backEndMemory ? Surface(c.fromW, c.fromH, std::make_shared<DirtyMemory>())
                                    : Surface(c.fromW, c.fromH);
        EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), 0u), c.fromW * c.fromH);
        s.fill(0xFF112233);
        if (c.middleW > 0) {
            s.resize(c.middleW, c.middleH);
            s.fill(0xFF445566);
        }
        s.resize(c.toW, c.toH);
        EXPECT_EQ(s.width, c.toW);
        EXPECT_EQ(s.height, c.toH);
        ASSERT_EQ(s.pixels.size(), static_cast<std::size_t>(c.toW) * c.toH);
        EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), 0u), c.toW * c.toH);
        EXPECT_EQ(s.pixels.get_allocator().memory() != nullptr, c.backEndMemory);
    }
}

// The process's resident memory, in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// A new picture starts transparent without a clear: its memory, fresh from the system, is
// zero already, and writing zeros over it would fault every page in before anything draws.
TEST(SurfaceResize, ANewLargeSurfaceTakesNoMemoryUntilDrawnOn) {
    const long before = residentBytes();
    Surface s(4096, 4096);  // 64 MB
    EXPECT_LT(residentBytes() - before, 16L << 20);
    EXPECT_EQ(s.at(0, 0), 0u);
    EXPECT_EQ(s.at(4095, 4095), 0u);
}

// Memory a back end gives fresh from the system is zero already and is not written before
// anything draws on it; a block it hands out again holds the last picture, and a surface on
// it still starts transparent.
TEST(SurfaceResize, FreshBackEndMemoryIsNotClearedAndReusedBackEndMemoryIs) {
    struct ReusingMemory final : PixelMemory {
        Block allocate(std::size_t bytes) override {
            if (kept && keptBytes == bytes) return {std::exchange(kept, nullptr), false};
            void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            return {block == MAP_FAILED ? nullptr : block, true};
        }
        bool release(void* block, std::size_t bytes) override {
            if (kept) munmap(kept, keptBytes);
            kept = block, keptBytes = bytes;
            return true;
        }
        ~ReusingMemory() override {
            if (kept) munmap(kept, keptBytes);
        }
        void* kept = nullptr;
        std::size_t keptBytes = 0;
    };
    auto memory = std::make_shared<ReusingMemory>();
    const long before = residentBytes();
    const std::uint32_t* first = nullptr;
    {
        Surface fresh(4096, 4096, memory);  // 64 MB
        EXPECT_LT(residentBytes() - before, 16L << 20);
        EXPECT_EQ(fresh.at(4095, 4095), 0u);
        fresh.fill(0xFF123456);
        first = fresh.pixels.data();
    }
    Surface reused(4096, 4096, memory);
    EXPECT_EQ(reused.pixels.data(), first);
    EXPECT_EQ(std::count(reused.pixels.begin(), reused.pixels.end(), 0u), 4096L * 4096);
}

// A picture about to be written whole has its pages brought in by one request; what its
// memory and its neighbours' hold stays as it was.
TEST(SurfaceResize, APictureAboutToBeWrittenWholeHasItsPagesAtOnce) {
    // An odd block inside a larger one: only the pages wholly inside it may be touched.
    std::vector<std::uint32_t> memory(3 * 4096 + 7);
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint32_t>(i * 2654435761u);
    const std::vector<std::uint32_t> before = memory;
    prepareForWriting(memory.data() + 3, (memory.size() - 9) * sizeof(std::uint32_t));
    prepareForWriting(memory.data() + 1, 0);
    EXPECT_EQ(memory, before);

    Surface s(2048, 2048);  // 16 MB, none of it in memory yet
    const long fresh = residentBytes();
    prepareForWriting(s.pixels.data(), s.pixels.size() * sizeof(std::uint32_t));
    if (residentBytes() - fresh < (8L << 20)) GTEST_SKIP() << "the system brings no pages in ahead of writing";
    EXPECT_EQ(s.at(0, 0), 0u);
    EXPECT_EQ(s.at(2047, 2047), 0u);
}

// Every channel value at every alpha, in each of the four channel places and at an odd
// pixel count (the last pixel alone): c * alpha / 255 rounded to nearest, in place too.
TEST(ScalePixels, EveryChannelRoundsToNearestAtEveryAlpha) {
    std::vector<std::uint32_t> in(256 * 4 + 1), out(in.size()), expected(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint32_t>(i % 256) << (8 * ((i / 256) % 4));
    for (std::uint32_t alpha = 0; alpha <= 255; ++alpha) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            const int shift = static_cast<int>(8 * ((i / 256) % 4));
            const double c = (in[i] >> shift) & 0xFF;
            expected[i] = static_cast<std::uint32_t>(std::lround(c * alpha / 255)) << shift;
        }
        scalePixels(in.data(), out.data(), in.size(), alpha);
        ASSERT_EQ(out, expected) << "alpha " << alpha;
        std::vector<std::uint32_t> same = in;
        scalePixels(same.data(), same.data(), same.size(), alpha);
        ASSERT_EQ(same, expected) << "in place, alpha " << alpha;
    }
}

TEST(DibSection, RefusesWhatIsNotA32BitRgbDib) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 24;
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_FALSE(CreateDIBSection(Hdc(), &info, DIB_RGB_COLORS, &bits));
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biWidth = 0;
    EXPECT_FALSE(CreateDIBSection(Hdc(), &info, DIB_RGB_COLORS, &bits));
    EXPECT_FALSE(CreateDIBSection(Hdc(), nullptr, DIB_RGB_COLORS, &bits));
    EXPECT_FALSE(CreateCompatibleBitmap(Hdc(), 0, 5));
}

// The component library deletes only the DCs of its buffers: the bitmap made for the DC
// must go with it, while a bitmap handed back with SelectObject stays the caller's.
TEST(MemoryDcLifetime, DeletingTheDcFreesTheBitmapMadeForIt) {
    Hdc dc = CreateCompatibleDC(Hdc());
    Hbitmap owned = CreateCompatibleBitmap(dc, 8, 8);
    Hbitmap stock = SelectObject(dc, owned);
    EXPECT_TRUE(stock);
    EXPECT_FALSE(DeleteObject(owned));  // still selected
    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GetBitmapSurface(owned), nullptr);
    EXPECT_FALSE(DeleteObject(owned));
    EXPECT_FALSE(IsDC(dc));

    Hdc second = CreateCompatibleDC(Hdc());
    Hbitmap kept = CreateCompatibleBitmap(second, 8, 8);
    Hbitmap previous = SelectObject(second, kept);
    EXPECT_EQ(SelectObject(second, previous), kept);
    ASSERT_TRUE(DeleteDC(second));
    EXPECT_NE(GetBitmapSurface(kept), nullptr);
    EXPECT_TRUE(DeleteObject(kept));
}

TEST(MemoryDcLifetime, ABitmapLivesInOneDcAtATime) {
    MemoryDc a(4, 4);
    Hdc other = CreateCompatibleDC(Hdc());
    EXPECT_FALSE(SelectObject(other, a.bitmap));
    DeleteDC(other);
    EXPECT_NE(GetBitmapSurface(a.bitmap), nullptr);
}

TEST(SurfaceDc, DrawsAtItsOriginAndOnlyInsideItsBounds) {
    Surface window(20, 10);
    Hdc dc = CreateSurfaceDC(&window, Point{5, 2}, Rect{5, 2, 10, 6});
    Point origin;
    EXPECT_EQ(GetDCSurface(dc, &origin), &window);
    EXPECT_EQ(origin, (Point{5, 2}));
    std::vector<Rect> rects;
    ASSERT_TRUE(GetDCClipRects(dc, rects));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (Rect{5, 2, 10, 6}));

    Hbrush brush = CreateSolidBrush(RGB(255, 0, 0));
    Rect all{-100, -100, 100, 100};
    FillRect(dc, &all, brush);
    EXPECT_EQ(window.at(5, 2), 0xFFFF0000u);
    EXPECT_EQ(window.at(9, 5), 0xFFFF0000u);
    EXPECT_EQ(window.at(10, 5), 0u);
    EXPECT_EQ(window.at(4, 2), 0u);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 0).value, CLR_INVALID);

    IntersectClipRect(dc, 0, 0, 2, 2);
    ASSERT_TRUE(GetDCClipRects(dc, rects));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (Rect{5, 2, 7, 4}));
    // The window moved inside its top-level: the device clip moves with it.
    ASSERT_TRUE(SetSurfaceDCPlacement(dc, Point{0, 0}, Rect{0, 0, 20, 10}));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));       // surface (0, 0) now, never painted
    EXPECT_EQ(GetPixel(dc, 5, 2).value, CLR_INVALID);  // the clip stays in device coordinates
    DeleteObject(brush);
    DeleteDC(dc);
    EXPECT_FALSE(SetSurfaceDCPlacement(dc, Point{}, Rect{}));

    MemoryDc memory(3, 3);
    EXPECT_FALSE(GetDCClipRects(memory.dc, rects));  // no clip: all of the surface
    EXPECT_EQ(GetDCSurface(Hdc(12345678)), nullptr);
}

TEST(BitBlt, CopiesPixelsWithAlphaAndLeavesWhatTheSourceLacks) {
    MemoryDc src(4, 4);
    MemoryDc dst(6, 6);
    dst.fill(0xFF0000FF);
    src.at(0, 0) = 0x80400000;
    src.at(3, 3) = 0x00000000;
    src.at(1, 0) = 0xFF00FF00;
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 6, 6, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.at(1, 1), 0x80400000u);
    EXPECT_EQ(dst.at(2, 1), 0xFF00FF00u);
    EXPECT_EQ(dst.at(4, 4), 0u);           // transparent copied as it is
    EXPECT_EQ(dst.at(5, 5), 0xFF0000FFu);  // outside the 4x4 source: untouched
    EXPECT_EQ(dst.at(0, 0), 0xFF0000FFu);
}

TEST(BitBlt, HonoursTheDestinationClipAndOverlapsWithinOneSurface) {
    MemoryDc dc(4, 1);
    for (int x = 0; x < 4; ++x) dc.at(x, 0) = 0xFF000000u | static_cast<std::uint32_t>(x + 1);
    ASSERT_TRUE(BitBlt(dc.dc, 1, 0, 3, 1, dc.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dc.at(1, 0), 0xFF000001u);
    EXPECT_EQ(dc.at(2, 0), 0xFF000002u);
    EXPECT_EQ(dc.at(3, 0), 0xFF000003u);

    MemoryDc src(4, 4);
    src.fill(0xFFFFFFFF);
    MemoryDc dst(4, 4);
    ExcludeClipRect(dst.dc, 1, 1, 3, 3);
    BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCCOPY | CAPTUREBLT);
    EXPECT_EQ(dst.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dst.at(1, 1), 0u);
    EXPECT_EQ(dst.at(2, 2), 0u);
    EXPECT_EQ(dst.at(3, 3), 0xFFFFFFFFu);
}

TEST(StretchBlt, ScalesNearestNeighbourAndMirrorsNegativeSizes) {
    MemoryDc src(2, 1);
    src.at(0, 0) = 0xFF000001;
    src.at(1, 0) = 0xFF000002;
    MemoryDc dst(4, 2);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    const std::uint32_t expected[4] = {1, 1, 2, 2};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, y), 0xFF000000u | expected[x]) << x << "," << y;

    ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), 0xFF000002u);
    EXPECT_EQ(dst.at(3, 0), 0xFF000001u);
}

// GdiAlphaBlend per channel (alpha included), for both blend forms.
struct BlendCase {
    const char* name;
    std::uint32_t src;
    std::uint32_t dst;
    std::uint8_t constantAlpha;
    std::uint8_t format;
    std::uint32_t expected;
};

class AlphaBlendFormula : public ::testing::TestWithParam<BlendCase> {};

TEST_P(AlphaBlendFormula, BlendsOnePixel) {
    const BlendCase& c = GetParam();
    MemoryDc src(1, 1);
    MemoryDc dst(1, 1);
    src.at(0, 0) = c.src;
    dst.at(0, 0) = c.dst;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constantAlpha, c.format};
    ASSERT_TRUE(GdiAlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, blend));
    EXPECT_TRUE(near(dst.at(0, 0), c.expected)) << std::hex << dst.at(0, 0) << " vs " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlphaBlendFormula,
    ::testing::Values(
        // premultiplied source over: dst = src*SCA/255 + dst*(1 - srcA*SCA/255^2)
        BlendCase{"OpaqueSourceReplaces", 0xFF102030, 0xFFFFFFFF, 255, AC_SRC_ALPHA, 0xFF102030},
        BlendCase{"TransparentSourceKeeps", 0x00000000, 0xFF405060, 255, AC_SRC_ALPHA, 0xFF405060},
        BlendCase{"HalfRedOverBlue", 0x80800000, 0xFF0000FF, 255, AC_SRC_ALPHA, 0xFF80007F},
        BlendCase{"ConstantHalvesOpaqueSource", 0xFFFF0000, 0xFF0000FF, 128, AC_SRC_ALPHA, 0xFF80007F},
        BlendCase{"BothAlphasMultiply", 0x80800000, 0x00000000, 128, AC_SRC_ALPHA, 0x40400000},
        BlendCase{"ZeroConstantDrawsNothing", 0xFFFFFFFF, 0xFF123456, 0, AC_SRC_ALPHA, 0xFF123456},
        // constant alpha only: dst = src*SCA/255 + dst*(1 - SCA/255), source alpha ignored
        BlendCase{"ConstantOnlyFullIsCopy", 0x00102030, 0xFFFFFFFF, 255, 0, 0x00102030},
        BlendCase{"ConstantOnlyHalf", 0x00FF0000, 0xFF0000FF, 128, 0, 0x7F80007F},
        BlendCase{"ConstantOnlyIgnoresSourceAlpha", 0x00000000, 0xFFFFFFFF, 51, 0, 0xCCCCCCCC}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlphaBlend, StretchesAndRefusesASourceOutsideItsSurface) {
    MemoryDc src(2, 2);
    src.fill(0xFF00FF00);
    MemoryDc dst(4, 4);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, blend));
    EXPECT_EQ(dst.at(3, 3), 0xFF00FF00u);

    MemoryDc untouched(4, 4);
    EXPECT_FALSE(GdiAlphaBlend(untouched.dc, 0, 0, 4, 4, src.dc, 1, 1, 2, 2, blend));
    EXPECT_FALSE(GdiAlphaBlend(untouched.dc, 0, 0, -4, 4, src.dc, 0, 0, 2, 2, blend));
    BLENDFUNCTION badOp{1, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(GdiAlphaBlend(untouched.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, badOp));
    EXPECT_EQ(untouched.at(0, 0), 0u);
}

// Scaled blends sample the same source pixels as StretchBlt, and honour the clip.
TEST(AlphaBlend, SamplesLikeStretchBltWhenScalingAndClips) {
    MemoryDc src(4, 1);
    for (int x = 0; x < 4; ++x) src.at(x, 0) = 0xFF000000u | static_cast<std::uint32_t>(x + 1);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (int size : {2, 3, 6, 8}) {
        MemoryDc blended(size, 1);
        MemoryDc stretched(size, 1);
        ASSERT_TRUE(GdiAlphaBlend(blended.dc, 0, 0, size, 1, src.dc, 0, 0, 4, 1, blend));
        ASSERT_TRUE(StretchBlt(stretched.dc, 0, 0, size, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
        for (int x = 0; x < size; ++x) EXPECT_EQ(blended.at(x, 0), stretched.at(x, 0)) << size << ":" << x;
    }
    MemoryDc clipped(4, 1);
    ExcludeClipRect(clipped.dc, 1, 0, 3, 1);
    ASSERT_TRUE(GdiAlphaBlend(clipped.dc, 0, 0, 4, 1, src.dc, 0, 0, 4, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
    EXPECT_EQ(clipped.at(0, 0), 0x80000001u);
    EXPECT_EQ(clipped.at(1, 0), 0u);
    EXPECT_EQ(clipped.at(2, 0), 0u);
    EXPECT_EQ(clipped.at(3, 0), 0x80000002u);
}

// A blend pixel for pixel gives exactly what pixman's OVER gives: every source alpha
// against every destination channel, sources whose channels exceed their alpha (the sum
// saturates), rows of every length past a step of four, a clip with a hole and a source
// read from an offset.
TEST(AlphaBlend, APixelForPixelBlendEqualsPixmansOver) {
    constexpr int kW = 256, kH = 256;
    MemoryDc src(kW + 3, kH + 1);
    MemoryDc dst(kW, kH);
    for (int y = 0; y < kH + 1; ++y)
        for (int x = 0; x < kW + 3; ++x) {
            const auto a = static_cast<std::uint32_t>(std::clamp(y - 1, 0, 255));
            const auto c = static_cast<std::uint32_t>((x * 37 + y) & 0xFF);
            // Premultiplied, but for every seventh pixel of even rows, whose channels exceed
            // its alpha (the blend's first row is then wholly transparent, its last opaque).
            const std::uint32_t p = (c << 16) | ((255 - c) << 8) | (c ^ 0x5A);
            src.at(x, y) = (a << 24) | (x % 7 == 0 && y % 2 == 0 ? p : scalePixel(p, a));
        }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto d = static_cast<std::uint32_t>(x);
            dst.at(x, y) = ((255 - d) << 24) | (d << 16) | (((d + y) & 0xFF) << 8) | (d ^ 0xA5);
        }
    std::vector<std::uint32_t> expected(dst.bits, dst.bits + kW * kH);
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW + 3, kH + 1, src.bits, (kW + 3) * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, expected.data(), kW * 4);
    pixman_region32_t clip;
    const pixman_box32_t boxes[] = {{1, 0, kW, 2}, {1, 2, 9, 4}, {20, 2, kW, 4}, {1, 4, kW, kH}};
    pixman_region32_init_rects(&clip, boxes, 4);
    pixman_image_set_clip_region32(to, &clip);
    pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, 3, 1, 0, 0, 0, 0, kW, kH);
    pixman_region32_fini(&clip);
    pixman_image_unref(from);
    pixman_image_unref(to);

    ExcludeClipRect(dst.dc, 0, 0, 1, kH);
    ExcludeClipRect(dst.dc, 9, 2, 20, 4);
    ASSERT_TRUE(GdiAlphaBlend(dst.dc, 0, 0, kW, kH, src.dc, 3, 1, kW, kH, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(dst.at(x, y), expected[y * kW + x]) << std::hex << x << "," << y << " source " << src.at(x + 3, y + 1);
}

TEST(Pixels, GetPixelIgnoresAlphaAndSetPixelWritesOpaque) {
    MemoryDc dc(2, 2);
    dc.at(0, 0) = 0x10203040;
    EXPECT_EQ(GetPixel(dc.dc, 0, 0), RGB(0x20, 0x30, 0x40));
    EXPECT_EQ(GetPixel(dc.dc, 2, 0).value, CLR_INVALID);
    EXPECT_EQ(GetPixel(dc.dc, -1, 0).value, CLR_INVALID);
    EXPECT_EQ(SetPixel(dc.dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(dc.at(1, 1), 0xFF010203u);
    EXPECT_EQ(SetPixel(dc.dc, 5, 5, RGB(1, 2, 3)).value, CLR_INVALID);
}

TEST(Icons, DrawIconExBlendsScaledWithPerPixelAlpha) {
    Surface pixels(1, 1);
    pixels.pixels[0] = 0x80800000;
    Hicon icon = CreateIconFromSurface(pixels);
    MemoryDc dc(3, 3);
    dc.fill(0xFF0000FF);
    ASSERT_TRUE(DrawIconEx(dc.dc, 1, 1, icon, 2, 2, 0, Hbrush(), DI_NORMAL));
    EXPECT_TRUE(near(dc.at(2, 2), 0xFF80007F));
    EXPECT_EQ(dc.at(0, 0), 0xFF0000FFu);
    Hicon copy = CopyIcon(icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    ASSERT_NE(GetIconSurface(copy), nullptr);
    EXPECT_EQ(GetIconSurface(copy)->pixels[0], 0x80800000u);
    DestroyIcon(copy);
}

TEST(DeviceCaps, AnswersTheSurfaceSizeAnd96Dpi) {
    MemoryDc dc(7, 5);
    EXPECT_EQ(GetDeviceCaps(dc.dc, HORZRES), 7);
    EXPECT_EQ(GetDeviceCaps(dc.dc, VERTRES), 5);
    EXPECT_EQ(GetDeviceCaps(dc.dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc.dc, LOGPIXELSY), 96);
}

// Inverted rectangles are empty (the painters intersect rectangles and test the result),
// offsets move both edges, and the button face is the classic grey.
TEST(RectHelpers, EmptinessOffsetsAndButtonFace) {
    struct Row {
        const char* name;
        Rect rect;
        bool empty;
    } rows[] = {{"normal", {1, 2, 5, 6}, false},   {"zero width", {3, 2, 3, 6}, true},
                {"inverted", {5, 2, 1, 6}, true}, {"upside down", {1, 6, 5, 2}, true},
                {"default", {}, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsRectEmpty(&row.rect), row.empty ? 1 : 0);
    }
    EXPECT_TRUE(IsRectEmpty(nullptr));

    Rect r{1, 2, 5, 6};
    EXPECT_TRUE(OffsetRect(&r, -3, 10));
    EXPECT_EQ(r, (Rect{-2, 12, 2, 16}));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_TRUE(SetRectEmpty(&r));
    EXPECT_EQ(r, Rect{});

    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), ColorRef(0x00F0F0F0));
}

}  // namespace
}  // namespace platform
