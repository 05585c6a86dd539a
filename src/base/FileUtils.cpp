#include "base/FileUtils.h"

#include "base/ByteBuffer.h"
#include "base/Threads.h"
#include "platform/kernel/collate.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/shell/dialogs.h"
#include "platform/shell/launch.h"
#include "platform/win/win.h"

#include <algorithm>
#include <cstring>


namespace sonivex {

namespace {
constexpr std::int32_t kHeaderBytes = 8;  // dimension count and element count
constexpr std::size_t kDialogBufferSize = 98192;
}  // namespace

HeapBlock::HeapBlock(HeapBlock&& other) noexcept : storage_(other.storage_), allocated_(other.allocated_) {
    other.storage_ = nullptr;
    other.allocated_ = 0;
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
    if (this != &other) {
        platform::heapFree(storage_);
        storage_ = other.storage_;
        allocated_ = other.allocated_;
        other.storage_ = nullptr;
        other.allocated_ = 0;
    }
    return *this;
}

HeapBlock::~HeapBlock() { platform::heapFree(storage_); }

std::int32_t HeapBlock::count() const {
    if (storage_ == nullptr) return 0;
    std::int32_t n = 0;
    std::memcpy(&n, storage_ + 4, sizeof n);
    return n;
}

bool HeapBlock::setCount(std::int32_t n) {
    if (storage_ == nullptr || n < 0 || n > allocated_) return false;
    std::memcpy(storage_ + 4, &n, sizeof n);
    return true;
}

std::uint8_t* HeapBlock::data() { return storage_ == nullptr ? nullptr : storage_ + kHeaderBytes; }

const std::uint8_t* HeapBlock::data() const { return storage_ == nullptr ? nullptr : storage_ + kHeaderBytes; }

std::string_view HeapBlock::bytes() const {
    if (storage_ == nullptr) return {};
    return {reinterpret_cast<const char*>(data()), static_cast<std::size_t>(count())};
}

HeapBlock allocHeapBlock(std::int32_t n) {
    HeapBlock block;
    if (n <= 0 || n > INT32_MAX - kHeaderBytes) return block;
    auto* storage = static_cast<std::uint8_t*>(platform::heapAlloc(static_cast<std::size_t>(n) + kHeaderBytes));
    if (storage == nullptr) return block;
    const std::int32_t dims = 1;
    std::memcpy(storage, &dims, sizeof dims);
    std::memcpy(storage + 4, &n, sizeof n);
    block.storage_ = storage;
    block.allocated_ = n;
    return block;
}

void initByteBuffer(ByteBuffer& buffer) {
    buffer.growthStep_ = ByteBuffer::kDefaultGrowthStep;
    buffer.block_ = allocHeapBlock(ByteBuffer::kDefaultGrowthStep);
    // Without a block the buffer has no room at all; the shared empty array is not written.
    buffer.capacity_ = buffer.block_.isSharedEmpty() ? 0 : ByteBuffer::kDefaultGrowthStep;
    if (buffer.length_ > buffer.capacity_) buffer.length_ = 0;
    buffer.block_.setCount(buffer.length_);
}

bool fileExists(std::string_view path) { return platform::pathExists(path); }

bool showFileInExplorer(std::string_view path, bool /*rename*/) {
    if (!fileExists(path)) return false;
    return platform::showInFolder(path);
}

namespace {

// The dialog's file buffer as the result: one path, or folder + name per line.
std::string joinSelection(const std::string& buffer) {
    if (buffer.find('\0') == std::string::npos) return buffer;
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pos <= buffer.size()) {
        std::size_t end = buffer.find('\0', pos);
        if (end == std::string::npos) end = buffer.size();
        pieces.push_back(buffer.substr(pos, end - pos));
        pos = end + 1;
    }
    const std::string folder = platform::withTrailingSeparator(pieces.front());
    std::string result;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        if (!result.empty()) result += "\r\n";
        result += folder + pieces[i];
    }
    return result;
}

}  // namespace

std::string openFilesDialog(platform::Hwnd owner, std::string_view title, std::string_view filter,
                            std::optional<std::string> initialFolder, bool keepDirectory) {
    const std::string remembered = platform::currentDirectory();
    platform::OpenFileRequest request;
    request.owner = owner;
    request.title = std::string(title);
    request.filters = platform::parseFilterText(filter);
    request.initialFolder = initialFolder.value_or(remembered);
    request.multiSelect = true;
    const auto buffer = platform::GetOpenFileName(request, kDialogBufferSize);
    std::string result = buffer ? joinSelection(*buffer) : std::string();
    if (!keepDirectory && !remembered.empty()) platform::setCurrentDirectory(remembered);
    return result;
}

int listFiles(std::string_view folder, std::string_view pattern, std::vector<std::string>& out, bool fullPaths,
              bool sorted) {
    out.clear();
    const std::string base = platform::withTrailingSeparator(folder);
    for (const platform::FoundEntry& entry : platform::findEntries(base, pattern, platform::FindWhat::FilesOnly)) {
        out.push_back(fullPaths ? base + entry.name : entry.name);
        pumpMessages();
    }
    if (sorted) sortTexts(out, false, true);
    return static_cast<int>(out.size());
}

void sortTexts(std::vector<std::string>& list, bool descending, bool caseSensitive) {
    const auto key = [&](const std::string& s) { return caseSensitive ? s : platform::upperCaseGbk(s); };
    std::vector<std::string> sortedList;
    std::vector<std::string> keys;
    sortedList.reserve(list.size());
    for (const std::string& text : list) {
        const std::string k = key(text);
        // Binary search for the first entry above the text: equal texts keep their order.
        const auto at = std::upper_bound(keys.begin(), keys.end(), k, [](const std::string& a, const std::string& b) {
            return platform::compareTextsLocale(a, b) < 0;
        });
        const auto index = at - keys.begin();
        keys.insert(at, k);
        sortedList.insert(sortedList.begin() + index, text);
    }
    if (descending) std::reverse(sortedList.begin(), sortedList.end());
    list = std::move(sortedList);
}

void copyText(const std::string& source, std::string& target) {
    if (&source != &target) target = source;
}

std::intptr_t bytesDataPointer(std::string_view bytes) {
    return bytes.empty() ? 0 : reinterpret_cast<std::intptr_t>(bytes.data());
}

std::intptr_t textDataPointer(const std::string& text) { return reinterpret_cast<std::intptr_t>(text.c_str()); }

std::intptr_t wideDataPointer(std::string_view bytes) { return bytesDataPointer(bytes); }

}  // namespace sonivex
