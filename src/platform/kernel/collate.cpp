#include "platform/kernel/collate.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/SharedLibrary.h"

#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <mutex>

namespace platform {

namespace {

// ICU is loaded with the first comparison, not with the program: its libraries and 30 MB
// data library are mapped only by a start that sorts (the first run's built-in sounds).
// Its soname and its exported names carry its version; both are taken from the headers
// compiled against, whose macros rename every ucol_ function to its versioned name.
constexpr const char* kIcuName = "libicui18n.so." U_ICU_VERSION_SHORT;

struct IcuFunctions {
    decltype(&::ucol_open) open;
    decltype(&::ucol_setAttribute) setAttribute;
    decltype(&::ucol_setReorderCodes) setReorderCodes;
    decltype(&::ucol_strcoll) strcoll;
};

#define SX_FIND(library, name, entry) findFunction(library, kIcuName, SX_SYMBOL_NAME(name), entry)

const IcuFunctions* loadIcu() {
    void* library = openSharedLibrary(kIcuName);
    if (library == nullptr) return nullptr;
    static IcuFunctions f{};
    const bool complete = SX_FIND(library, ucol_open, f.open) && SX_FIND(library, ucol_setAttribute, f.setAttribute) &&
                          SX_FIND(library, ucol_setReorderCodes, f.setReorderCodes) &&
                          SX_FIND(library, ucol_strcoll, f.strcoll);
    return complete ? &f : nullptr;
}

#undef SX_FIND

// One collator for the process, never closed; ICU collators are not safe for concurrent use.
// Without ICU, or without the Chinese collation, texts compare by their UTF-16 code units.
struct SharedCollator {
    std::mutex lock;
    const IcuFunctions* icu = loadIcu();
    UCollator* collator = nullptr;

    SharedCollator() {
        if (icu == nullptr) return;
        UErrorCode status = U_ZERO_ERROR;
        collator = icu->open("zh_CN", &status);
        if (U_FAILURE(status)) {
            collator = nullptr;
            return;
        }
        status = U_ZERO_ERROR;
        icu->setAttribute(collator, UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &status);
        // The Chinese tailoring puts Han before Latin; the Windows sort keeps digits and
        // Latin letters before Chinese characters, and pinyin order among those.
        const int32_t rootOrder[] = {UCOL_REORDER_CODE_NONE};
        status = U_ZERO_ERROR;
        icu->setReorderCodes(collator, rootOrder, 1, &status);
    }
};

SharedCollator& shared() {
    static SharedCollator instance;
    return instance;
}

}  // namespace

int compareTextsLocale(std::string_view gbkA, std::string_view gbkB) {
    const std::u16string a = gbkToUtf16(gbkA);
    const std::u16string b = gbkToUtf16(gbkB);
    SharedCollator& c = shared();
    std::lock_guard guard(c.lock);
    if (c.collator == nullptr) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    const UCollationResult r =
        c.icu->strcoll(c.collator, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

std::string upperCaseGbk(std::string_view gbk) {
    std::string out(gbk);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (isGbkLeadByte(b) && i + 1 < out.size()) {
            ++i;
        } else if (b >= 'a' && b <= 'z') {
            out[i] = static_cast<char>(b - 'a' + 'A');
        }
    }
    return out;
}

}  // namespace platform
