// The gap buffer under the text box's paragraphs: every edit, wherever the gap stands,
// leaves the same sequence a plain vector does.
#include "ui/controls/GapBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace sonivex {
namespace {

TEST(GapBuffer, RandomEditsLeaveWhatAPlainVectorHolds) {
    std::mt19937 random(29);
    const auto next = [&](int n) { return static_cast<std::size_t>(std::uniform_int_distribution<int>(0, n)(random)); };
    GapBuffer<int> gapped;
    std::vector<int> plain;
    int value = 0;
    for (int step = 0; step < 3000; ++step) {
        const std::size_t at = next(static_cast<int>(plain.size()));
        switch (next(5)) {
            case 0:
            case 1: {  // typing: a few places, often where the last edit was
                const std::size_t count = 1 + next(3);
                gapped.insert(at, count, ++value);
                plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), count, value);
                break;
            }
            case 2: {
                std::vector<int> piece(next(40));
                for (int& v : piece) v = ++value;
                gapped.insert(at, piece);
                plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
                break;
            }
            case 3: {  // a count past the end takes the rest
                const std::size_t count = next(12);
                gapped.erase(at, count);
                plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at),
                            plain.begin() + static_cast<std::ptrdiff_t>(std::min(at + count, plain.size())));
                break;
            }
            case 4: {
                const std::size_t size = next(static_cast<int>(plain.size()) + 20);
                gapped.resize(size, -1);
                plain.resize(size, -1);
                break;
            }
            default: {  // written through the index, across the gap
                if (plain.empty()) break;
                gapped[at % plain.size()] = ++value;
                plain[at % plain.size()] = value;
                break;
            }
        }
        ASSERT_EQ(gapped.size(), plain.size()) << "step " << step;
        ASSERT_EQ(gapped.whole(), plain) << "step " << step;
        if (!plain.empty()) {
            ASSERT_EQ(gapped.back(), plain.back()) << "step " << step;
        }
    }
    const std::size_t from = plain.size() / 3, count = std::min<std::size_t>(25, plain.size() - from);
    EXPECT_EQ(gapped.slice(from, 25), std::vector<int>(plain.begin() + static_cast<std::ptrdiff_t>(from),
                                                        plain.begin() + static_cast<std::ptrdiff_t>(from + count)));
}

TEST(GapBuffer, TextJoinsAndCutsAcrossTheGap) {
    GapBuffer<char16_t, std::u16string> text(std::u16string(u"hello world"));
    text.insert(5, std::u16string(u","));  // the gap now stands after the comma
    GapBuffer<char16_t, std::u16string> tail(std::u16string(u"!?"));
    tail.erase(1, 1);
    text.append(tail);
    EXPECT_EQ(text.whole(), u"hello, world!");
    EXPECT_EQ(text.slice(3, 6), u"lo, wo");
    EXPECT_EQ(text.slice(20), u"");  // a start past the end gives nothing
    std::u16string joined = u">";
    text.appendTo(joined);
    EXPECT_EQ(joined, u">hello, world!");
    text = std::u16string(u"new");
    EXPECT_EQ(text.whole(), u"new");
    EXPECT_EQ(text[2], u'w');
}

}  // namespace
}  // namespace sonivex
