// The pictures and sounds the program ships: each one decodes with the program's own
// readers (the image functions, the icon reader, the player engine's decoders) at the size
// and in the form the screens build against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/AppAssets.h"
#include "platform/audio/Decoder.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/text.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/MemoryStream.h"

namespace sonivex {
namespace {

using namespace platform;

// One row of the size table below. The file name is relative to assets/app/ and serves two tests:
// one decodes each row and compares its size, the other checks that the files in the folder all
// have a row. A new picture therefore needs its row here, and a resized one new numbers.
struct PictureSize {
    const char* file;
    int width;
    int height;
};

// Every picture under assets/app/ with the size its users are built for.
const PictureSize kPictures[] = {
    {"app_icon_32.png", 32, 32},
    {"title_bar_strip.png", 239, 24},
    {"logo_star.png", 30, 30},
    {"links_briefcase_dim.png", 20, 20},
    {"links_briefcase.png", 20, 20},
    {"search_box_skin.png", 154, 34},
    {"search_button.png", 43, 34},
    {"search_button_hover.png", 43, 34},
    {"search_animation.gif", 421, 258},
    {"ribbon_random.png", 70, 70},
    {"ribbon_recommended.png", 70, 70},
    {"ribbon_popular.png", 70, 70},
    {"footer_mark.png", 20, 20},
    {"feedback_globe.png", 20, 20},
    {"nav_home.png", 72, 50},
    {"nav_local.png", 72, 50},
    {"nav_online.png", 72, 50},
    {"nav_settings.png", 72, 50},
    {"nav_about.png", 72, 50},
    {"status_hint.png", 16, 16},
    {"pager_button.png", 66, 28},
    {"page_number.gif", 28, 28},
    {"result_icon.png", 18, 18},
    {"play_button.png", 32, 32},
    {"play_button_hot.png", 32, 32},
    {"stop_button.png", 32, 32},
    {"edit_button.png", 32, 32},
    {"edit_button_hot.png", 32, 32},
    {"favourite_button.png", 32, 32},
    {"favourite_button_hot.png", 32, 32},
    {"fold_handle.png", 13, 141},
    {"volume_on.png", 19, 19},
    {"volume_off.png", 19, 19},
    {"slider_track.png", 160, 22},
    {"slider_thumb.png", 20, 20},
    {"sound_tile.png", 135, 40},
    {"sound_tile_hot.png", 135, 40},
    {"sound_tile_playing.png", 135, 40},
    {"category_icon.png", 30, 24},
    {"hotkey_mark.png", 20, 20},
    {"output_device_icon.png", 19, 19},
    {"menu_sound_item_strip.png", 135, 20},
    {"menu_sound_list_strip.png", 94, 20},
    {"menu_category_strip.png", 152, 20},
    {"menu_main_strip.png", 166, 16},
    {"input_close.png", 26, 26},
    {"input_close_hot.png", 26, 26},
    {"mini_logo.png", 70, 70},
    {"mini_category_icon.png", 16, 16},
    {"mini_slot.png", 45, 75},
    {"mini_slot_note.png", 10, 12},
    {"mini_slot_highlight.png", 40, 45},
    {"mini_return.png", 40, 45},
    {"mini_return_highlight.png", 40, 45},
    {"about_emblem.png", 90, 90},
    {"home_banner.png", 600, 185},
    {"links_callout.png", 336, 220},
    {"links_app_1.png", 60, 60},
    {"links_app_2.png", 60, 60},
    {"links_app_3.png", 60, 60},
    {"links_app_4.png", 60, 60},
    {"links_app_5.png", 60, 60},
    {"links_app_6.png", 60, 60},
    {"links_app_7.png", 60, 60},
    {"links_more.png", 60, 60},
};

// A picture decoded from its bytes through a memory stream, as the elements load theirs.
class Decoded {
public:
    // Empty bytes skip the decoding and the call's status is not kept, so a failed load shows only
    // as a null get(). Tests assert on get() before they ask for a size, a property or a pixel.
    explicit Decoded(const std::string& bytes) {
        if (!bytes.empty()) GdipCreateBitmapFromStream(stream_.fromBytes(bytes), &bitmap_);
    }
    // The destructor body runs before the members are destroyed, so the bitmap is disposed while
    // its stream still exists.
    ~Decoded() {
        if (bitmap_ != nullptr) GdipDisposeImage(bitmap_);
    }
    // A copy would hold the same bitmap pointer and dispose it a second time.
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;

    // The pointer stays owned by this object; callers must not dispose it or keep it longer.
    GpBitmap* get() const { return bitmap_; }
    int width() const {
        UINT w = 0;
        GdipGetImageWidth(bitmap_, &w);
        return static_cast<int>(w);
    }
    int height() const {
        UINT h = 0;
        GdipGetImageHeight(bitmap_, &h);
        return static_cast<int>(h);
    }
    // The values of a property of shorts or longs (a GIF's frame delays, its loop count).
    std::vector<std::int64_t> property(std::uint32_t id) const {
        // The size covers the PropertyItem header together with the values behind it, hence the
        // check against the header's size. A property the picture does not have gives an empty
        // list.
        UINT size = 0;
        if (GdipGetPropertyItemSize(bitmap_, id, &size) != GpStatus::Ok || size < sizeof(PropertyItem)) return {};
        std::vector<std::uint8_t> buffer(size);
        // The header is read in place at the start of the buffer and item->value points at the
        // values, so they are copied out before the buffer goes away.
        auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
        if (GdipGetPropertyItem(bitmap_, id, size, item) != GpStatus::Ok) return {};
        std::vector<std::int64_t> values;
        const auto* value = static_cast<const std::uint8_t*>(item->value);
        // Shorts take two bytes and everything else is read as four. With four-byte delays, 44
        // frames make a length of 176 and the loop below yields 44 values.
        const std::size_t step = item->type == PropertyTagTypeShort ? 2 : 4;
        // Testing the end of each value, not its start, leaves out a partial value at the tail.
        for (std::size_t at = 0; at + step <= item->length; at += step) {
            // Cleared for each value because a short fills only two of the four bytes; on a
            // little-endian machine those are the low ones.
            std::uint32_t v = 0;
            std::memcpy(&v, value + at, step);
            values.push_back(v);
        }
        return values;
    }

private:
    MemoryStream stream_;
    GpBitmap* bitmap_ = nullptr;
};

// Lists the names in a folder that end in the given text, sorted because directory order is
// unspecified. With the error code passed in, a folder that cannot be opened gives an empty list
// instead of an exception, so callers check that they got something.
std::vector<std::string> filesIn(const std::string& folder, const std::string& ending) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder), error)) {
        // The name is taken as UTF-8 and copied byte by byte into a plain string, which makes it
        // comparable with UTF-8 literals whatever the locale.
        const std::u8string name = entry.path().filename().u8string();
        const std::string text(name.begin(), name.end());
        // The strict size comparison leaves out a file named by the ending alone, such as ".png".
        // Case matters, so "A.PNG" does not match ".png".
        if (text.size() > ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0) {
            names.push_back(text);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AppAssets, EveryPictureDecodesAtItsSize) {
    for (const PictureSize& row : kPictures) {
        SCOPED_TRACE(row.file);
        const Decoded picture(appAssetBytes(row.file));
        ASSERT_NE(picture.get(), nullptr);
        EXPECT_EQ(picture.width(), row.width);
        EXPECT_EQ(picture.height(), row.height);
    }
}

TEST(AppAssets, NoShippedPictureIsLeftOutOfTheTable) {
    std::set<std::string> listed;
    for (const PictureSize& row : kPictures) listed.insert(row.file);
    // The icon holds several images and has its own test, so it has no row in the table and is
    // admitted here by name.
    listed.insert("app_icon.ico");
    const std::string folder = assetsDir() + "/app";
    std::vector<std::string> shipped = filesIn(folder, ".png");
    for (const char* ending : {".gif", ".ico"}) {
        for (std::string& name : filesIn(folder, ending)) shipped.push_back(std::move(name));
    }
    // With an empty list the loop below would pass without checking a single file.
    ASSERT_FALSE(shipped.empty());
    for (const std::string& name : shipped) EXPECT_TRUE(listed.count(name)) << name << " has no row";
}

// Strips are cut at their magenta separator columns into the frames the screens number.
TEST(AppAssets, StripsCutIntoTheirFrames) {
    // The widths leave out the separators: the ten title bar frames add up to 230, and nine
    // one-pixel separators bring that to the 239 of the picture table. Changing a strip means
    // keeping both tables in step.
    struct Strip {
        const char* file;
        std::vector<int> widths;
        int height;
    };
    const Strip strips[] = {
        {"title_bar_strip.png", {27, 14, 23, 24, 27, 27, 14, 23, 24, 27}, 24},
        {"menu_sound_item_strip.png", {19, 19, 19, 18, 18, 18, 18}, 20},
        {"menu_sound_list_strip.png", {18, 18, 18, 18, 18}, 20},
        {"menu_category_strip.png", {19, 18, 18, 18, 18, 18, 18, 18}, 20},
        {"menu_main_strip.png", {18, 18, 18, 18, 18, 17, 17, 17, 17}, 16},
    };
    for (const Strip& strip : strips) {
        SCOPED_TRACE(strip.file);
        ImageList list;
        ASSERT_EQ(list.loadStrip(appAssetBytes(strip.file), ColorRef(0xFF00FF)), static_cast<int>(strip.widths.size()));
        // Frames are numbered from 1 and the widths from 0, hence the n - 1.
        for (int n = 1; n <= list.frameCount(); ++n) {
            EXPECT_EQ(list.frameWidth(n), strip.widths[static_cast<std::size_t>(n - 1)]) << "frame " << n;
            EXPECT_EQ(list.frameHeight(n), strip.height) << "frame " << n;
            // No frame is blank: each holds its icon.
            const Decoded frame(list.frameBytes(n));
            ASSERT_NE(frame.get(), nullptr);
            // One pixel with any opacity is enough; finding it ends both loops through their
            // conditions.
            bool drawn = false;
            for (int y = 0; y < frame.height() && !drawn; ++y) {
                for (int x = 0; x < frame.width() && !drawn; ++x) {
                    Argb pixel;
                    GdipBitmapGetPixel(frame.get(), x, y, &pixel);
                    drawn = pixel.a() != 0;
                }
            }
            EXPECT_TRUE(drawn) << "frame " << n;
        }
    }
}

// The icon file: the whole file decodes to its largest image, and each image of its
// directory makes an icon of the size the directory gives.
TEST(AppAssets, IconHoldsItsSixImages) {
    const std::string bytes = appAssetBytes("app_icon.ico");
    // The header takes six bytes, and the reads of the type and the count below rely on them being
    // there.
    ASSERT_GE(bytes.size(), 6u);
    const Decoded whole(bytes);
    ASSERT_NE(whole.get(), nullptr);
    EXPECT_EQ(whole.width(), 256);
    EXPECT_EQ(whole.height(), 256);

    const auto* d = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Reads n bytes as a little-endian number, starting with the highest: bytes 00 01 give 1, then
    // 1 * 256 + 0 = 256. It does no bounds check, so the asserts around its calls must come first.
    auto le = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | d[at + static_cast<std::size_t>(i)];
        return v;
    };
    ASSERT_EQ(le(2, 2), 1u);  // an icon, not a cursor
    const std::uint32_t count = le(4, 2);
    std::vector<int> sides;
    for (std::uint32_t k = 0; k < count; ++k) {
        // Entries of 16 bytes follow the 6-byte header, so the third one (k = 2) starts at 38.
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(k);
        ASSERT_LE(entry + 16, bytes.size());
        // The side is stored in one byte, which cannot hold 256; the format writes 0 for it.
        const int side = d[entry] == 0 ? 256 : d[entry];
        const std::uint32_t size = le(entry + 8, 4), offset = le(entry + 12, 4);
        // Added in 64 bits, since a 32-bit sum of a large offset and size could wrap round and
        // pass the check.
        ASSERT_LE(std::uint64_t(offset) + size, bytes.size()) << "image " << side;
        // Zero width and height without a default-size flag ask for the image's own size, so the
        // comparison below tests the image against its directory entry and not against a scaled
        // copy.
        const Hicon icon = CreateIconFromResourceEx(d + offset, size, 1, 0x30000, 0, 0, 0);
        ASSERT_NE(icon, Hicon{}) << "image " << side;
        const Surface* pixels = GetIconSurface(icon);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->width, side);
        EXPECT_EQ(pixels->height, side);
        DestroyIcon(icon);
        sides.push_back(side);
    }
    // Compares order as well as sizes, so a directory with the same six images rearranged fails
    // too.
    EXPECT_EQ(sides, (std::vector<int>{256, 64, 48, 32, 24, 16}));
}

TEST(AppAssets, AnimationsHaveTheirFramesAndDelays) {
    struct Animation {
        const char* file;
        UINT frames;
        std::int64_t delay;  // 1/100 s
    };
    const Animation animations[] = {{"search_animation.gif", 44, 4}, {"page_number.gif", 1, 0}};
    for (const Animation& row : animations) {
        SCOPED_TRACE(row.file);
        const Decoded picture(appAssetBytes(row.file));
        ASSERT_NE(picture.get(), nullptr);
        UINT frames = 0;
        ASSERT_EQ(GdipImageGetFrameCount(picture.get(), &FrameDimensionTime, &frames), GpStatus::Ok);
        EXPECT_EQ(frames, row.frames);
        // A picture of one frame has no timing to check, so the delay in its row is not read.
        if (row.frames == 1) continue;
        const std::vector<std::int64_t> delays = picture.property(PropertyTagFrameDelay);
        // Expects one delay for each frame: 44 values of 4, which makes a round of 1.76 seconds.
        EXPECT_EQ(delays, std::vector<std::int64_t>(row.frames, row.delay));
        EXPECT_EQ(picture.property(PropertyTagLoopCount), std::vector<std::int64_t>{0});  // loops without end
        // Frames after the first hold only the part that changed: each still shows whole,
        // the white ground at its corners kept from the frames before it.
        for (UINT frame = 0; frame < frames; ++frame) {
            ASSERT_EQ(GdipImageSelectActiveFrame(picture.get(), &FrameDimensionTime, frame), GpStatus::Ok);
            // The top left and bottom right pixels; for the 421 by 258 animation the second is at
            // 420, 257.
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{picture.width() - 1, picture.height() - 1}}) {
                Argb pixel;
                GdipBitmapGetPixel(picture.get(), x, y, &pixel);
                EXPECT_EQ(pixel, Argb(0xFFFFFFFF)) << "frame " << frame << " at " << x << "," << y;
            }
        }
    }
}

TEST(AppAssets, EverySoundPlaysWithTheEngine) {
    const std::string folder = assetsDir() + "/sounds";
    const std::vector<std::string> sounds = filesIn(folder, ".mp3");
    // The mini window's presets; names on disk are UTF-8 (program text is GBK).
    for (const char8_t* preset : {u8"导师按键.mp3", u8"动感循环.mp3", u8"多人大笑.mp3", u8"非诚勿扰.mp3",
                                  u8"搞笑铃声.mp3", u8"欢呼掌声.mp3"}) {
        // Same UTF-8 bytes seen as plain char, the form filesIn returns.
        const std::string name(reinterpret_cast<const char*>(preset));
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), name), sounds.end()) << name;
    }
    ASSERT_GE(sounds.size(), 10u);
    for (const std::string& name : sounds) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find("qvmp"), std::string::npos);  // such files are skipped by the sound loader
        const std::string path = folder + "/" + name;
        EXPECT_LT(std::filesystem::file_size(std::filesystem::u8path(path)), 60u * 1024u);
        std::unique_ptr<audio::Decoder> decoder = audio::openDecoder(audio::openFileSource(path));
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->sampleRate(), 44100);
        EXPECT_EQ(decoder->channels(), 1);
        // The length is measured before totalFrames is read for the duration.
        decoder->measureLength();
        // At 44100 frames a second the bounds below stand for 19845 and 185220 frames.
        const double seconds = static_cast<double>(decoder->totalFrames()) / decoder->sampleRate();
        EXPECT_GT(seconds, 0.45);
        EXPECT_LT(seconds, 4.2);
        float samples[1024];
        // Reading after the measuring also shows that the decoder still delivers samples once its
        // length has been taken.
        EXPECT_GT(decoder->read(samples, 1024), 0u);
    }
}

}  // namespace
}  // namespace sonivex
