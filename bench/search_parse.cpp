// Reading a result page of the sound site: RegexObject with the program's result pattern
// (the GBK page converted for matching, the titles and addresses taken out as GBK) against
// PCRE2 alone running the same pattern, JIT-compiled, over the page already in UTF-8.
#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

#include "support/work_check.h"
#include "app/online/RegexObject.h"
#include "app/online/SitePatterns.h"
#include "platform/kernel/codepage.h"
#include "support/SitePages.h"

namespace {

// A result page of about kib kilobytes (one result takes about 640 bytes).
std::string pageOf(std::int64_t kib) {
    const int entries = static_cast<int>(kib * 1024 / 640);
    return sxtest::site::resultPage(sxtest::site::numberedEntries(entries), "掌声", 1, 7);
}

void BM_ParseResultsRegexObject(benchmark::State& state) {
    const std::string page = pageOf(state.range(0));
    std::size_t taken = 0;
    for (auto _ : state) {
        sonivex::RegexObject regex;
        regex.compile(sonivex::kResultPattern, page);
        for (int n = 1; n <= regex.matchCount(); ++n) {
            const std::string title = regex.submatch(n, 4);
            const std::string address = regex.submatch(n, 1);
            taken += title.size() + address.size();
        }
    }
    benchmark::DoNotOptimize(taken);
    benchcheck::expect(state, taken > 0, "take any result from the page");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.SetComplexityN(static_cast<std::int64_t>(page.size()));
}

void BM_ParseResultsPcre2Alone(benchmark::State& state) {
    const std::string page = platform::gbkToUtf8(pageOf(state.range(0)));
    const std::string pattern = platform::gbkToUtf8(sonivex::kResultPattern);
    std::size_t taken = 0;
    for (auto _ : state) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(context, PCRE2_NEWLINE_LF);
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                         PCRE2_UTF | PCRE2_CASELESS | PCRE2_MULTILINE, &error, &offset, context);
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
        PCRE2_SIZE start = 0;
        // The subject's UTF-8 is checked on the first run only: checking it again on every
        // run would read the whole page once per result.
        std::uint32_t check = 0;
        while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(page.data()), page.size(), start, check, data,
                           nullptr) > 0) {
            check = PCRE2_NO_UTF_CHECK;
            const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(data);
            const std::string title = page.substr(groups[8], groups[9] - groups[8]);
            const std::string address = page.substr(groups[2], groups[3] - groups[2]);
            taken += title.size() + address.size();
            start = groups[1];
        }
        pcre2_match_data_free(data);
        pcre2_code_free(code);
        pcre2_compile_context_free(context);
    }
    benchmark::DoNotOptimize(taken);
    benchcheck::expect(state, taken > 0, "take any result from the page");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.SetComplexityN(static_cast<std::int64_t>(page.size()));
}

}  // namespace

BENCHMARK(BM_ParseResultsRegexObject)->RangeMultiplier(4)->Range(256, 4096)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ParseResultsPcre2Alone)->RangeMultiplier(4)->Range(256, 4096)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
