// Files, dialogs and memory helpers of the sound board: showing a file in the file
// browser, the multi-select open dialog of "添加音效", folder listings and text sorting,
// data addresses, and the small word helpers shared with the library.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

// True when the path exists (file or folder).
bool fileExists(std::string_view path);

// Shows the file in the file browser; false for a missing file or a failed request.
// Linux file browsers have no "select for renaming" request, so rename only asks for it.
bool showFileInExplorer(std::string_view path, bool rename = false);

// The multi-select open dialog: the chosen path, or the chosen paths joined by CR LF, or
// the empty text when cancelled. The filter is the "description|patterns|..." text.
// Unless keepDirectory is true, the current directory is what it was before the call.
std::string openFilesDialog(platform::Hwnd owner, std::string_view title, std::string_view filter,
                            std::optional<std::string> initialFolder = std::nullopt, bool keepDirectory = false);

// Lists the FILES of folder whose names match pattern ("*.mp3": exactly that extension;
// folders are never listed), in the order the file system gives them, or sorted ascending.
// Pending window messages run after each entry. Returns the number of entries in out.
int listFiles(std::string_view folder, std::string_view pattern, std::vector<std::string>& out,
              bool fullPaths = false, bool sorted = false);

// Sorts by the locale-aware comparison (zh_CN collation), on upper-case copies when
// caseSensitive is false; equal texts keep their order. descending reverses the result.
void sortTexts(std::vector<std::string>& list, bool descending = false, bool caseSensitive = true);

void copyText(const std::string& source, std::string& target);

// Addresses of data, for the library's callers that pass memory by address. An empty
// array gives 0 (wideDataPointer as well, instead of an address outside the array).
std::intptr_t bytesDataPointer(std::string_view bytes);
std::intptr_t textDataPointer(const std::string& text);
std::intptr_t wideDataPointer(std::string_view bytes);

struct IntPair {
    std::int32_t a = 0;
    std::int32_t b = 0;
    friend constexpr bool operator==(IntPair, IntPair) = default;
};

constexpr IntPair makeIntPair(std::int32_t a, std::int32_t b) { return {a, b}; }
// The low word of a message value.
constexpr std::int32_t bitAnd(std::int32_t v) { return v & 0xFFFF; }
// The high word as a signed value (arithmetic shift).
constexpr std::int32_t shiftRight(std::int32_t v) { return v >> 16; }
// a - b with 32-bit wrap-around.
constexpr std::int32_t subtractNumbers(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace sonivex
