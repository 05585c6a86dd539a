/*
 * Checks how a list of frames is cut from one wide picture, changed and joined into a strip again.
 * Strips are painted with one-pixel separator columns in a key colour, loaded, and compared by
 * frame count, size and pixels. Frames are numbered from 1, and number 0 or one past the count
 * gives zeros or empty bytes. The key colour belongs to the list and decides where a later cut
 * finds separators, so the order of clear, load and cut matters. The last tests compare frames
 * encoded late with frames cut and encoded at once, which must give the same bytes.
 */
#include "ui/draw/ImageList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "draw_fixtures.h"

namespace sonivex {
namespace {

using fixtures::Bitmap;
using platform::ColorRef;

// The same colour twice, as an opaque pixel and as a key. Red and blue are equal in it, so the
// different byte order of the two forms does not show.
constexpr std::uint32_t kDarkMagenta = 0xFF7F007F;
constexpr ColorRef kDarkMagentaKey{0x7F007F};

// The key colour is the list's own until loadStrip or clear sets it: a reset frees the
// frames and keeps it, so an owner that resets and cuts again keeps its separators.
TEST(ImageListTest, KeyColourIsSetByLoadAndClearAndKeptByReset) {
    ImageList list;
    EXPECT_EQ(list.keyColor(), ColorRef(0));
    EXPECT_EQ(list.frameCount(), 0);
    EXPECT_FALSE(list.isLoaded());
    list.reset();
    EXPECT_EQ(list.keyColor(), ColorRef(0));
    // clear returns the key it has set, which is magenta when none is given.
    EXPECT_EQ(list.clear(), kMagentaMarker);
    EXPECT_EQ(list.clear(ColorRef(0x123456)), ColorRef(0x123456));

    ImageList radio;
    // The 74 columns hold four separators and five frames: (74 - 4) / 5 = 14 each.
    ASSERT_EQ(radio.loadStrip(fixtures::stripPng(74, 14, {14, 29, 44, 59}, kDarkMagenta), kDarkMagentaKey), 5);
    radio.reset();
    EXPECT_EQ(radio.frameCount(), 0);
    EXPECT_EQ(radio.totalWidth(), 0);
    EXPECT_EQ(radio.height(), 0);
    EXPECT_EQ(radio.keyColor(), kDarkMagentaKey);
    // No key is passed here, so five frames come out only if the dark magenta survived the reset.
    EXPECT_EQ(radio.cutAtSeparators(fixtures::stripPng(74, 14, {14, 29, 44, 59}, kDarkMagenta)), 5);
}

// One strip to paint and what loading it must give. Without a key the list looks for magenta,
// whatever colour the separators were painted in.
struct StripCase {
    const char* name;
    int width, height;
    std::vector<int> separators;
    std::uint32_t separatorArgb;
    std::optional<ColorRef> key;
    std::vector<int> frameWidths;
};

TEST(ImageListTest, CutsStripsAtSeparators) {
    // The first strip has 131 - 5 = 126 columns for six frames of 21. Separators at 10 and 11
    // leave frames of 10, 0 and 30 - 12 = 18 columns, but one in the last column starts no further
    // frame. Separators are looked for in row 2, counted from 0, so a strip two rows high has
    // none, and a key pixel with alpha 0xFE does not match.
    const StripCase cases[] = {
        {"131 x 16 in six", 131, 16, {21, 43, 65, 87, 109}, 0xFFFF00FF, {}, {21, 21, 21, 21, 21, 21}},
        {"74 x 14 in five with its own key", 74, 14, {14, 29, 44, 59}, kDarkMagenta, kDarkMagentaKey,
         {14, 14, 14, 14, 14}},
        {"74 x 14 with the default key", 74, 14, {14, 29, 44, 59}, kDarkMagenta, {}, {74}},
        {"translucent key is no separator", 40, 8, {20}, 0xFEFF00FF, {}, {40}},
        {"no separators", 30, 5, {}, 0xFFFF00FF, {}, {30}},
        {"adjacent separators", 30, 5, {10, 11}, 0xFFFF00FF, {}, {10, 0, 18}},
        {"separator in the last column", 30, 5, {29}, 0xFFFF00FF, {}, {29}},
        {"column 0 is never a separator", 30, 5, {0}, 0xFFFF00FF, {}, {30}},
        {"two rows: no row 2", 30, 2, {10}, 0xFFFF00FF, {}, {30}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap strip(c.width, c.height, 0xFF336699);
        for (int x : c.separators) strip.fill(x, 0, 1, c.height, c.separatorArgb);
        ImageList list;
        ASSERT_EQ(list.loadStrip(strip.png(), c.key), static_cast<int>(c.frameWidths.size()));
        int frameWidths = 0;
        for (int w : c.frameWidths) frameWidths += w;
        EXPECT_EQ(list.totalWidth(), frameWidths);  // the separators are no frame's
        EXPECT_EQ(list.height(), c.height);
        for (std::size_t i = 0; i < c.frameWidths.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            EXPECT_EQ(list.frameWidth(n), c.frameWidths[i]) << "frame " << n;
            EXPECT_EQ(list.frameHeight(n), c.height);
            const auto size = fixtures::sizeOf(list.frameBytes(n));
            EXPECT_EQ(size.width, c.frameWidths[i]);
            // A frame between two adjacent separators keeps its number but has no picture, so its
            // bytes are empty.
            if (c.frameWidths[i] == 0) {
                EXPECT_EQ(list.frameBytes(n), "");
            }
        }
    }
}

TEST(ImageListTest, FramesKeepTheirPixels) {
    // Ten columns, a separator and ten more make 21. The second frame starts at column 11, so its
    // pixel (0, 0) is the first half-transparent green one, and its alpha of 0x80 must survive the
    // cut.
    Bitmap strip(21, 4, 0xFF000000);
    strip.fill(0, 0, 10, 4, 0xFFFF0000);
    strip.fill(10, 0, 1, 4, 0xFFFF00FF);
    strip.fill(11, 0, 10, 4, 0x8000FF00);
    ImageList list;
    ASSERT_EQ(list.loadStrip(strip.png()), 2);
    EXPECT_EQ(fixtures::pixelOf(list.frameBytes(1), 9, 3), 0xFFFF0000u);
    EXPECT_EQ(fixtures::pixelOf(list.frameBytes(2), 0, 0), 0x8000FF00u);
}

TEST(ImageListTest, StripRoundTrip) {
    ImageList list;
    ASSERT_EQ(list.loadStrip(fixtures::stripPng(131, 16, {21, 43, 65, 87, 109})), 6);
    list.appendFrame(fixtures::solidPng(7, 9, 0xFF00FF00));  // a lower, narrower frame
    const std::string strip = list.toStrip();
    const auto size = fixtures::sizeOf(strip);
    EXPECT_EQ(size.width, 6 * 21 + 7 + 7);  // every frame is followed by a separator
    EXPECT_EQ(size.height, 16);
    ImageList again;
    // The strip ends with a separator, and one in the last column starts no frame, so seven frames
    // come back and not eight.
    ASSERT_EQ(again.loadStrip(strip), 7);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(again.frameWidth(n), 21) << n;
    EXPECT_EQ(again.frameWidth(7), 7);
    // The appended frame was 9 high but comes back 16 high, because a strip has one height for its
    // frames.
    EXPECT_EQ(again.frameHeight(7), 16);
    // Lower frames leave transparent pixels below them.
    EXPECT_EQ(fixtures::pixelOf(again.frameBytes(7), 3, 12), 0u);
    EXPECT_EQ(fixtures::pixelOf(again.frameBytes(7), 3, 2), 0xFF00FF00u);
}

TEST(ImageListTest, CutAtSeparatorsAppendsWithoutReset) {
    ImageList list;
    list.loadStrip(fixtures::stripPng(30, 5, {10}));
    // Separators at 5 and 20 in 40 columns give frames of 5, 14 and 19, added after the 10 and 19
    // already there. Both strips use the key set by the first load.
    ASSERT_EQ(list.cutAtSeparators(fixtures::stripPng(40, 6, {5, 20})), 5);
    EXPECT_EQ(list.totalWidth(), 10 + 19 + 5 + 14 + 19);
    EXPECT_EQ(list.height(), 6);
    EXPECT_EQ(list.frameWidth(1), 10);
    EXPECT_EQ(list.frameWidth(5), 19);
}

TEST(ImageListTest, OutOfRangeFrames) {
    ImageList list;
    list.loadStrip(fixtures::stripPng(30, 5, {10}));
    EXPECT_EQ(list.frameWidth(0), 0);
    EXPECT_EQ(list.frameHeight(3), 0);
    EXPECT_EQ(list.frameBytes(list.frameCount() + 1), "");
    EXPECT_EQ(list.removeFrame(0), 0);
    EXPECT_EQ(list.removeFrame(3), 0);
    // An index out of range returns 0 and leaves the list as it was, as the unchanged count below
    // confirms.
    EXPECT_EQ(list.replaceFrame(-1, fixtures::solidPng(2, 2, 0xFF000000)), 0);
    EXPECT_EQ(list.frameCount(), 2);
}

TEST(ImageListTest, RemovingFramesKeepsTheStripHeight) {
    ImageList list;
    ASSERT_EQ(list.loadStrip(fixtures::stripPng(131, 16, {21, 43, 65, 87, 109})), 6);
    EXPECT_EQ(list.totalWidth(), 6 * 21);
    EXPECT_EQ(list.removeFrame(2), 1);
    EXPECT_EQ(list.frameCount(), 5);
    EXPECT_EQ(list.totalWidth(), 5 * 21);
    EXPECT_EQ(list.height(), 16);  // five frames of height 16 remain

    ImageList single;
    // A picture without separators is loaded as a single frame, so removing frame 1 empties the
    // list, and only then does the height fall to 0.
    single.loadStrip(fixtures::solidPng(50, 20, 0xFF000000));
    EXPECT_EQ(single.removeFrame(1), 1);
    EXPECT_EQ(single.frameCount(), 0);
    EXPECT_EQ(single.totalWidth(), 0);
    EXPECT_EQ(single.height(), 0);
}

TEST(ImageListTest, AppendAndReplace) {
    ImageList list;
    // Empty bytes add nothing and return 0; otherwise the result is the new frame's number.
    EXPECT_EQ(list.appendFrame(""), 0);
    EXPECT_EQ(list.appendFrame(fixtures::solidPng(5, 7, 0xFF000000)), 1);
    EXPECT_EQ(list.appendFrame(fixtures::solidPng(3, 9, 0xFF000000)), 2);
    EXPECT_EQ(list.totalWidth(), 8);
    // The height stays that of the first frame, 7, although the second is 9 high.
    EXPECT_EQ(list.height(), 7);
    EXPECT_EQ(list.appendFrame("not an image"), 3);  // kept, with no size
    EXPECT_EQ(list.frameWidth(3), 0);
    EXPECT_EQ(list.replaceFrame(1, fixtures::solidPng(11, 2, 0xFF000000)), 1);
    // The new first frame brings the total to 11 + 3 + 0 = 14, while the list's height stays 7
    // even though this frame is only 2 high.
    EXPECT_EQ(list.totalWidth(), 14);
    EXPECT_EQ(list.frameHeight(1), 2);
    EXPECT_EQ(list.height(), 7);
    const ImageList copy = list;
    EXPECT_EQ(copy.frames(), list.frames());
}

TEST(ImageListTest, CutByWidthHeightAndCount) {
    const std::string image = fixtures::solidPng(40, 12, 0xFF102030);
    ImageList list;
    list.keyColor(ColorRef(0x010203));
    // 40 / 10 gives four frames. Each of the cuts below starts afresh, since the counts do not add
    // up from one call to the next.
    EXPECT_EQ(list.cutByWidth(image, 10), 4);
    // Unlike loadStrip, cutting by size leaves the key colour alone.
    EXPECT_EQ(list.keyColor(), ColorRef(0x010203));
    EXPECT_EQ(list.frameWidth(4), 10);
    EXPECT_EQ(list.frameHeight(4), 12);
    EXPECT_EQ(list.cutByHeight(image, 4), 3);
    EXPECT_EQ(list.frameWidth(1), 40);
    EXPECT_EQ(list.frameHeight(3), 4);
    EXPECT_EQ(list.cutByCount(image, 3, 8, 12), 3);
    EXPECT_EQ(list.keyColor(), ColorRef(0x010203));
    // Areas beyond the image give no frame, however many are asked for.
    EXPECT_EQ(list.cutByCount(image, 1000000000, 8, 12), 5);
    // A frame 13 high does not fit in a picture 12 high, so not even the first one is made.
    EXPECT_EQ(list.cutByCount(image, 3, 8, 13), 0);
}

TEST(ImageListTest, MarkCentreMakesNineGridFrames) {
    ImageList list;
    ASSERT_EQ(list.cutByWidth(fixtures::solidPng(40, 20, 0xFF808080), 20, true), 2);
    const std::string frame = list.frameBytes(2);
    // In a 20-pixel frame the marks stand at 9 and 11, on both sides of the middle column 10,
    // which keeps its own colour. The same is done down the left side, seen here at row 9.
    EXPECT_EQ(fixtures::pixelOf(frame, 9, 1), 0xFFFF00FFu);
    EXPECT_EQ(fixtures::pixelOf(frame, 11, 1), 0xFFFF00FFu);
    EXPECT_EQ(fixtures::pixelOf(frame, 1, 9), 0xFFFF00FFu);
    EXPECT_EQ(fixtures::pixelOf(frame, 10, 1), 0xFF808080u);
}

TEST(ImageListTest, BadSizesAndBytesNeverLoop) {
    struct Case {
        const char* name;
        std::string bytes;
        int size;
    };
    const std::string image = fixtures::solidPng(40, 12, 0xFF000000);
    // A size of 0 would never move the cut forward and a negative one would move it back, so both
    // must be refused before any loop starts.
    const Case cases[] = {
        {"frame size 0", image, 0},
        {"negative frame size", image, -3},
        {"undecodable bytes", "garbage", 4},
        {"empty bytes", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageList list;
        EXPECT_EQ(list.cutByWidth(c.bytes, c.size), 0);
        EXPECT_EQ(list.cutByHeight(c.bytes, c.size, true), 0);
        EXPECT_EQ(list.cutByCount(c.bytes, 5, c.size, c.size), 0);
    }
    ImageList list;
    EXPECT_EQ(list.cutByWidth(image, 15), 2);  // the 10-pixel remainder is no frame
    // The list holds two frames at this point, and a load that fails must still leave it empty.
    EXPECT_EQ(list.loadStrip(""), 0);
    EXPECT_EQ(list.loadStrip("garbage"), 0);
    EXPECT_EQ(list.totalWidth(), 0);
    EXPECT_EQ(list.height(), 0);
    EXPECT_EQ(joinFramesToStrip({}), "");
}

// A magenta-keyed strip of translucent pixels that differ in every column, so that no two
// frames are alike; `seed` makes another strip of the same shape.
std::string translucentStrip(int width, std::uint32_t seed, std::initializer_list<int> separators) {
    Bitmap strip(width, 6, 0x00000000);
    // In column 1, row 2 the alpha is 6 + 14 = 20, and with seed 1 the colour is 0x123456 * 2 =
    // 0x2468AC. In row 2 the alpha is 6x + 14 modulo 256, which is even and so never 255; no
    // ordinary pixel there can pass for an opaque separator.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < 6; ++y)
            strip.set(x, y, (static_cast<std::uint32_t>(x * 6 + y * 7) % 256 << 24) | (0x123456u * (x + seed) & 0xFFFFFFu));
    // Only this one pixel of the column is painted, so the test also relies on separators being
    // read from row 2 alone.
    for (const int separator : separators) strip.set(separator, 2, 0xFFFF00FF);  // the row read for separators
    return strip.png();
}

// The frames are cut from the strip as it was decoded; each must come out as it did when
// the strip was encoded again and every frame cut from those bytes. The program's own
// strips, and one with translucent, anti-aliased pixels.
TEST(ImageListTest, FramesCutFromTheDecodedStripMatchFramesCutFromItsBytes) {
    struct Strip {
        std::string name;
        std::string bytes;
    };
    std::vector<Strip> strips = {{"translucent", translucentStrip(40, 1, {9, 22, 31})}};
    // The SX_ASSETS variable, when set, names the folder to use; otherwise it is the one in the
    // source tree fixed at build time.
    const std::filesystem::path assets = std::getenv("SX_ASSETS") ? std::getenv("SX_ASSETS") : SX_SOURCE_DIR "/assets";
    for (const char* folder : {"app", "ui"})
        for (const auto& entry : std::filesystem::directory_iterator(assets / folder))
            if (entry.path().filename().string().find("strip") != std::string::npos) {
                // Binary mode keeps the bytes as they are; text mode on Windows would change line
                // ends inside the PNG.
                std::ifstream in(entry.path(), std::ios::binary);
                strips.push_back({entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {})});
            }
    // One entry is the strip made above, so more than five means that at least five were found on
    // disk, and the loop below has real pictures to work on.
    ASSERT_GT(strips.size(), 5u) << "the program's strips are found";
    for (const Strip& strip : strips) {
        ImageList list;
        // The program's strips are keyed magenta or dark magenta.
        int count = list.loadStrip(strip.bytes);
        // With the wrong key a strip comes back as one whole frame, so a count of 1 means that the
        // other key has to be tried.
        if (count <= 1) count = list.loadStrip(strip.bytes, kDarkMagentaKey);
        ASSERT_GT(count, 1) << strip.name;
        GdiImage decoded;
        decoded.loadFromBytes(strip.bytes);
        // The reference takes the long way: decode the strip, encode it again and cut each area
        // from those bytes.
        const std::string reencoded = imageToBytes(decoded.handle());
        float x = 0;
        for (int n = 1; n < count; ++n) {
            const float width = static_cast<float>(list.frameWidth(n));
            // A frame without width has no bytes to compare, but x must still move past its
            // separator.
            if (width > 0) {
                EXPECT_EQ(list.frameBytes(n),
                          cutImageAreaToPng(reencoded, {x, 0, width, static_cast<float>(list.height())}))
                    << strip.name << " frame " << n;
            }
            // The next frame starts after this one and its separator: widths 9 and 12 put the
            // third frame at 9 + 1 + 12 + 1 = 23.
            x += width + 1;
        }
    }
}

// A strip's frames are encoded when first read; whatever is done to the list before
// that, they come out as frames read at once would.
TEST(ImageListTest, FramesReadLateAreTheFramesReadAtOnce) {
    const std::string first = translucentStrip(40, 1, {9, 22, 31});
    const std::string second = translucentStrip(30, 7, {12});
    const auto readAtOnce = [](const std::vector<std::string>& strips) {
        ImageList list;
        // A new list has key 0 and cutAtSeparators takes no key of its own, so without this call
        // the magenta columns would not be found.
        list.clear();  // magenta separators
        for (const std::string& strip : strips) {
            list.cutAtSeparators(strip);
            // The result is dropped; the call is there to have the frames encoded before the next
            // strip is added.
            list.frames();
        }
        return list.frames();
    };
    std::vector<ImageFrame> firstWithoutItsFirst = readAtOnce({first});
    firstWithoutItsFirst.erase(firstWithoutItsFirst.begin());
    // Each step gets a list whose frames have not been read yet. In the copy row the original is
    // reset before the copy is read, so the copy must hold what it needs itself. The append row
    // has to encode frames that come from two different strips.
    const struct {
        const char* name;
        std::function<std::vector<ImageFrame>(ImageList&)> step;
        std::vector<ImageFrame> expected;
    } rows[] = {
        {"read", [](ImageList& l) { return l.frames(); }, readAtOnce({first})},
        {"copied, the copy read", [](ImageList& l) { const ImageList copy = l; l.reset(); return copy.frames(); },
         readAtOnce({first})},
        {"first frame removed", [](ImageList& l) { l.removeFrame(1); return l.frames(); }, firstWithoutItsFirst},
        {"another strip appended", [&](ImageList& l) { l.cutAtSeparators(second); return l.frames(); },
         readAtOnce({first, second})},
        {"loaded again", [&](ImageList& l) { l.loadStrip(second); return l.frames(); }, readAtOnce({second})},
    };
    for (const auto& row : rows) {
        ImageList list;
        // The separators at 9, 22 and 31 divide the first strip into four frames.
        ASSERT_EQ(list.loadStrip(first), 4) << row.name;
        const std::vector<ImageFrame> frames = row.step(list);
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(frames.size(), row.expected.size()) << row.name;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_FALSE(frames[i].bytes.empty()) << row.name << " frame " << i + 1;
            EXPECT_EQ(frames[i], row.expected[i]) << row.name << " frame " << i + 1;
        }
    }
    // If the frames were alike, the comparisons above would pass even with the frames in the wrong
    // order.
    EXPECT_NE(readAtOnce({first})[0], readAtOnce({first})[1]) << "the frames differ";
}

TEST(ImageListTest, AreaHelpers) {
    Bitmap image(30, 10, 0xFF000000);
    image.fill(10, 0, 10, 10, 0xFFFFFFFF);
    const std::string png = image.png();
    // Areas are counted from 1, so number 2 of width 10 starts at x = 10, which is the white part.
    const std::string second = cloneImageAreaAsPng(2, png, 0, 10, 10);
    EXPECT_EQ(fixtures::sizeOf(second).width, 10);
    EXPECT_EQ(fixtures::pixelOf(second, 5, 5), 0xFFFFFFFFu);
    // Area 4 would cover x 30 to 39, outside the 30 columns.
    EXPECT_EQ(cloneImageAreaAsPng(4, png, 0, 10, 10), "");
    // Ten rows starting at 5 would reach row 14 of a picture 10 high, so an area that fits only in
    // part gives nothing.
    EXPECT_EQ(cloneImageAreaAsPng(1, png, 5, 10, 10), "");
    // The cut covers columns 8 to 11. Its column 1 is the picture's 9, still black, and its column
    // 2 is the picture's 10, the first white one.
    const std::string cut = cutImageAreaToPng(png, {8, 2, 4, 3});
    EXPECT_EQ(fixtures::sizeOf(cut).width, 4);
    EXPECT_EQ(fixtures::pixelOf(cut, 1, 0), 0xFF000000u);
    EXPECT_EQ(fixtures::pixelOf(cut, 2, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace sonivex
