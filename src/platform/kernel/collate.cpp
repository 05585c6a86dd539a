#include "platform/kernel/collate.h"

#include "platform/kernel/codepage.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>
#include <mutex>

namespace platform {

namespace {

// One collator for the process; ICU collators are not safe for concurrent use.
struct SharedCollator {
    std::mutex lock;
    std::unique_ptr<icu::Collator> collator;

    SharedCollator() {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale("zh", "CN"), status));
        if (U_FAILURE(status)) {
            collator.reset();
            return;
        }
        status = U_ZERO_ERROR;
        collator->setAttribute(UCOL_CASE_FIRST, UCOL_LOWER_FIRST, status);
        // The Chinese tailoring puts Han before Latin; the Windows sort keeps digits and
        // Latin letters before Chinese characters, and pinyin order among those.
        const int32_t rootOrder[] = {UCOL_REORDER_CODE_NONE};
        status = U_ZERO_ERROR;
        collator->setReorderCodes(rootOrder, 1, status);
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
    if (!c.collator) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        c.collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), status);
    if (U_FAILURE(status)) return 0;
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
