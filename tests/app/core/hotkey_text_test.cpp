// The hotkey text: capturing a combination from key-downs, and the two parsers that turn
// the text back into the modifier and key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/HotkeyText.h"

namespace sonivex {
namespace {

// The digits of the number pad, 96 to 105, are told apart from 48 to 57 by the prefix "Num ".
// Codes without a name give an empty text; the modifier keys 16, 17 and 18 are among them.
TEST(HotkeyTextTest, KeyNamesFollowTheKeyTable) {
    const struct {
        int code;
        const char* name;
    } rows[] = {{32, "空格"}, {37, "←"},  {40, "↓"},  {48, "0"},  {57, "9"},    {65, "A"},  {90, "Z"},
                {96, "Num 0"}, {105, "Num 9"}, {106, "*"}, {107, "+"}, {112, "F1"}, {123, "F12"}, {186, ";"},
                {190, "."},  {191, "/"},  {192, "`"},  {220, "\\"}, {222, "'"},  {16, ""},   {17, ""},
                {18, ""},    {27, ""},    {97 + 32, ""}, {124, ""}, {0, ""}};
    for (const auto& row : rows) EXPECT_EQ(hotkeyKeyName(row.code), row.name) << row.code;
}

// Each step is one key-down (key code, modifier state) and the text it leaves.
TEST(HotkeyTextTest, ACaptureBuildsTheCombinationFromSuccessiveKeys) {
    // In state, 1 stands for Ctrl, 2 for Shift and 4 for Alt, added together. The state may still
    // lack the modifier being pressed: key 17 with state 0 already gives "Ctrl + ".
    struct Step {
        int key, state;
        const char* text;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } rows[] = {
        {"Ctrl held, then A", {{17, 0, "Ctrl + "}, {65, 1, "Ctrl + A"}}},
        {"Ctrl pressed and released, then A", {{17, 0, "Ctrl + "}, {65, 0, "Ctrl + A"}}},
        {"a further key alone replaces", {{17, 0, "Ctrl + "}, {65, 1, "Ctrl + A"}, {66, 0, "B"}}},
        {"Ctrl+Shift+F5", {{17, 0, "Ctrl + "}, {16, 3, "Ctrl + Shift + "}, {116, 3, "Ctrl + Shift + F5"}}},
        {"Shift then Ctrl", {{16, 0, "Shift + "}, {17, 2, "Ctrl + Shift + "}}},
        {"Alt then Shift", {{18, 0, "Alt + "}, {16, 4, "Shift + Alt + "}}},
        {"all three", {{17, 6, "Ctrl + Shift + Alt + "}, {112, 7, "Ctrl + Shift + Alt + F1"}}},
        {"Shift held, then A", {{65, 2, "Shift + A"}}},
        {"a key outside the table", {{27, 0, ""}}},
        {"Num keys", {{18, 0, "Alt + "}, {102, 4, "Alt + Num 6"}}},
    };
    for (const auto& row : rows) {
        // The text so far matters, so each row needs a fresh capture. After "Ctrl + " a plain A
        // completes the combination even with state 0, but after the finished "Ctrl + A" a plain B
        // starts again as "B".
        HotkeyCapture capture;
        for (const Step& step : row.steps) EXPECT_EQ(capture.press(step.key, step.state), step.text) << row.name;
        EXPECT_EQ(capture.text(), row.steps.back().text) << row.name;
    }
}

// Modifiers are recognised only in the order Ctrl, Shift, Alt, and their values are added: all
// three give 1 + 2 + 4 = 7. The key is looked up separately, so "Shift + Ctrl + A" loses its
// modifiers but still yields 65. Names must match in case, which is why "ctrl + a" gives nothing.
TEST(HotkeyTextTest, ParsersReadTheModifiersAndTheKey) {
    const struct {
        const char* text;
        int modifiers, key;
    } rows[] = {
        {"F5", 0, 116},
        {"Ctrl + Shift + A", 3, 65},
        {"Shift + Ctrl + A", 0, 65},  // out of order: no modifiers
        {"Num 0", 0, 96},
        {"Ctrl + Num 0", 1, 96},
        {"Num 6", 0, 102},
        {"Alt + Num 6", 4, 102},
        {"ctrl + a", 0, 0},
        {"Ctrl + Shift + Alt + 空格", 7, 32},
        {"Shift + Alt + ↑", 6, 38},
        {"Ctrl + Alt + .", 5, 190},
        {"+", 0, 107},
        {"Ctrl + ", 1, 0},
        // The key "+" after a prefix: the split swallows its "+", the prefix is left.
        {"Ctrl + +", 1, 107},
        {"Shift + +", 2, 107},
        {"Ctrl + Shift + Alt + +", 7, 107},
        {"Shift + Ctrl + +", 0, 0},  // out of order: no prefix, so no key either
        {"+ +", 0, 0},
        {"", 0, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(parseHotkeyModifiers(row.text), row.modifiers) << row.text;
        EXPECT_EQ(parseHotkeyKey(row.text), row.key) << row.text;
    }
}

TEST(HotkeyTextTest, EveryCapturedTextParsesBackToItsCodes) {
    // All eight modifier states are tried. Key 107 is the hard one, as its name is also the
    // separator: state 5 gives "Ctrl + Alt + +", which must read back as 5 and 107.
    for (int state : {0, 1, 2, 3, 4, 5, 6, 7}) {
        for (int key : {32, 37, 48, 65, 90, 96, 105, 106, 107, 112, 123, 186, 191, 220, 222}) {
            HotkeyCapture capture;
            const std::string text = capture.press(key, state);
            EXPECT_EQ(parseHotkeyModifiers(text), state) << text;
            EXPECT_EQ(parseHotkeyKey(text), key) << text;
        }
    }
}

}  // namespace
}  // namespace sonivex
