// The text box's running widths kept in blocks: after any edit they are, place for place,
// the sums a plain pass over the line makes (the float sum truncated after every
// character), whatever the widths and however far the line reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ui/controls/TextBoxEdges.h"

namespace sonivex::testing {
namespace {

// The line's edges as the box summed them before they were kept in blocks.
std::vector<int> plainSums(const GapBuffer<float>& widths) {
    std::vector<int> out(widths.size());
    float w = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        w = std::trunc(w + widths[i]);
        out[i] = static_cast<int>(w);
    }
    return out;
}

std::vector<int> edgesOf(const TextEdges& edges) {
    std::vector<int> out(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) out[i] = edges[i];
    return out;
}

struct WidthKind {
    const char* name;
    std::vector<float> choices;  // drawn from at random; none: a random multiple of 1/1024
    float low = 0, high = 0;     // the range of the random multiples
    // Whether moving the old edges after an edit by the change would go wrong somewhere:
    // sums near a power of two round their fraction differently.
    bool movingAloneFails = false;
    friend void PrintTo(const WidthKind& kind, std::ostream* out) { *out << kind.name; }
};

const WidthKind kKinds[] = {
    {"whole widths", {6.0f, 12.0f}},
    {"half widths", {6.5f, 13.0f, 0.0f}},
    {"measured widths", {}, 4.0f, 14.0f, true},
    {"fractions just under and over a whole pixel", {6.99997f, 11.99999f, 0.99999f, 7.00001f, 6.5f}, 0, 0, true},
    // About 1,500 pixels a character: the line runs past 2^23 and 2^24, where a float sum
    // of an edge and a width rounds whole pixels.
    {"wide characters", {1499.99994f, 1200.5f, 1777.25f, 1333.99993f}, 0, 0, true},
};

class TextEdgesAfterEdits : public ::testing::TestWithParam<WidthKind> {};

TEST_P(TextEdgesAfterEdits, EqualThePlainSumsOfTheWholeLine) {
    const WidthKind& kind = GetParam();
    std::mt19937 random(29);
    auto width = [&] {
        if (kind.choices.empty())
            return std::round(std::uniform_real_distribution<float>(kind.low, kind.high)(random) * 1024.0f) / 1024.0f;
        return kind.choices[std::uniform_int_distribution<std::size_t>(0, kind.choices.size() - 1)(random)];
    };
    auto upTo = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };

    GapBuffer<float> widths;
    TextEdges edges;
    for (int i = 0; i < 7000; ++i) widths.insert(widths.size(), 1, width());
    edges.resize(widths.size());
    edges.sumFrom(widths, 0, widths.size());
    ASSERT_EQ(edgesOf(edges), plainSums(widths));

    int movingAloneWrong = 0;
    for (int edit = 0; edit < 300; ++edit) {
        const std::vector<int> before = plainSums(widths);
        const std::size_t at = edit % 10 == 0 ? 0 : upTo(widths.size());
        const int roll = static_cast<int>(upTo(9));
        std::size_t inserted = 0, erased = 0;
        if (roll < 6) {
            inserted = roll < 5 ? 1 : 1 + upTo(700);  // a character, or a paste across blocks
            for (std::size_t k = 0; k < inserted; ++k) widths.insert(at, 1, width());
            edges.insert(at, inserted);
        } else {
            erased = std::min(roll < 8 ? std::size_t{1} : 1 + upTo(800), widths.size() - at);
            widths.erase(at, erased);
            edges.erase(at, erased);
        }
        edges.sumFrom(widths, at, at + inserted);
        const std::vector<int> after = plainSums(widths);
        ASSERT_EQ(edgesOf(edges), after) << "edit " << edit << " at " << at;

        // The old tail moved by the change of its first place's edge.
        const std::size_t tail = at + inserted;
        if (tail < after.size()) {
            const int change = after[tail] - before[tail - inserted + erased];
            for (std::size_t j = tail; j < after.size(); ++j) {
                if (before[j - inserted + erased] + change != after[j]) {
                    ++movingAloneWrong;
                    break;
                }
            }
        }
    }
    if (kind.movingAloneFails) {
        EXPECT_GT(movingAloneWrong, 0) << "the widths never reach the hazard";
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, TextEdgesAfterEdits, ::testing::ValuesIn(kKinds),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Places set one by one (as a wrapped paragraph's lines set them), inserted, erased across
// blocks, down to nothing and grown again, read back as a plain vector holds them.
TEST(TextEdges, HoldWhatIsSetThroughInsertsAndErasesAcrossBlocks) {
    std::mt19937 random(7);
    auto upTo = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    TextEdges edges;
    std::vector<int> model;
    for (int op = 0; op < 2000; ++op) {
        const std::size_t at = upTo(model.size());
        switch (op % 7) {
            case 0:
            case 1:
            case 2: {
                const std::size_t n = op % 3 == 2 ? upTo(900) : 1;
                edges.insert(at, n);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), n, 0);
                break;
            }
            case 3:
            case 4: {
                const std::size_t n = std::min(op % 2 ? upTo(1200) : std::size_t{1}, model.size() - at);
                edges.erase(at, n);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                            model.begin() + static_cast<std::ptrdiff_t>(at + n));
                break;
            }
            case 5:
                for (std::size_t k = 0; k < 50 && !model.empty(); ++k) {
                    const std::size_t i = upTo(model.size() - 1);
                    const int value = static_cast<int>(upTo(1 << 20));
                    edges.set(i, value);
                    model[i] = value;
                }
                break;
            default: {
                const std::size_t n = op % 70 == 6 ? 0 : upTo(3000);
                edges.resize(n);
                model.resize(n, 0);
            }
        }
        ASSERT_EQ(edges.size(), model.size()) << "op " << op;
        ASSERT_EQ(edgesOf(edges), model) << "op " << op;
    }
}

}  // namespace
}  // namespace sonivex::testing
