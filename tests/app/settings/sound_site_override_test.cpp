// The environment variable that points the board at another sound site: which values are
// taken, and that the search and the hot tags then go there.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/settings/StartupConfig.h"
#include "support/EnvVar.h"

#include "app/online/HotTags.h"
#include "app/online/SoundSearch.h"
namespace sonivex {
namespace {

// One row of the value table: the text given to soundSiteFrom and the exact result expected. The
// name becomes part of the generated test's name, so it has to be unique and hold only letters,
// digits and underscores.
struct SiteValue {
    const char* name;
    const char* value;
    // std::nullopt marks a refused value. A taken one is compared character for character, so
    // capitals and a path have to survive while trailing slashes go.
    std::optional<std::string> base;
};

const SiteValue kSiteValues[] = {
    {"http_with_port", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
    {"https", "https://sounds.example.org", "https://sounds.example.org"},
    {"trailing_slashes_dropped", "http://127.0.0.1:8080//", "http://127.0.0.1:8080"},
    {"scheme_in_capitals", "HTTP://Site.example", "HTTP://Site.example"},
    {"with_a_path", "http://site.example/mirror", "http://site.example/mirror"},
    {"empty", "", std::nullopt},
    {"no_scheme", "sounds.example.org", std::nullopt},
    {"ftp", "ftp://sounds.example.org", std::nullopt},
    {"file", "file:///tmp/site", std::nullopt},
    {"scheme_alone", "https://", std::nullopt},
    {"scheme_and_slash", "http:///", std::nullopt},
    {"blank_inside", "http://site.example/a b", std::nullopt},
    {"line_break", "http://site.example\r\nHost: other", std::nullopt},
    {"beyond_ascii", "http://\xC9\xF9.example", std::nullopt},
};

class SoundSiteValueTest : public ::testing::TestWithParam<SiteValue> {};

TEST_P(SoundSiteValueTest, OnlyAWebAddressWithAHostIsTaken) {
    // Compares optionals, so a refused value must come back as std::nullopt; an empty string would
    // fail.
    EXPECT_EQ(soundSiteFrom(GetParam().value), GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(Values, SoundSiteValueTest, ::testing::ValuesIn(kSiteValues),
                         [](const auto& info) { return std::string(info.param.name); });

// The search base and the start-up value as they were, whatever the test changed.
class SoundSiteOverrideTest : public ::testing::Test {
protected:
    // The search base and the start-up value are separate process-wide state, so both are put
    // back, or the next test would start from this one's site.
    void TearDown() override {
        setSoundSiteBase(std::string(kSoundSiteBase));
        startupConfig().soundSiteBase = configBase_;
    }
    // Read when the fixture is constructed, before the test body can change it.
    std::string configBase_ = startupConfig().soundSiteBase;
};

TEST_F(SoundSiteOverrideTest, TheVariableMovesTheSearchAndTheHotTags) {
    // The final slash is dropped on the way in, which keeps the addresses below from containing
    // "4567//".
    testutil::EnvVar site(kSoundSiteVariable, "http://127.0.0.1:4567/");
    applySoundSiteOverride();
    EXPECT_EQ(startupConfig().soundSiteBase, "http://127.0.0.1:4567");
    EXPECT_EQ(searchAddress("ab", 2), "http://127.0.0.1:4567/query.aspx?keyword=ab&issale=&classID=14&page=2");
    EXPECT_EQ(hotTagIndexAddress(), "http://127.0.0.1:4567/yinxiao/");
}

TEST_F(SoundSiteOverrideTest, WithoutTheVariableTheStartupValueIsTheOneSearched) {
    testutil::EnvVar site(kSoundSiteVariable, "");
    // A different base is set first, so the test passes only if applySoundSiteOverride itself
    // hands the start-up value to the search.
    setSoundSiteBase("http://left.over.example");
    startupConfig().soundSiteBase = "http://127.0.0.1:4568";
    applySoundSiteOverride();
    EXPECT_EQ(searchAddress("ab", 1), "http://127.0.0.1:4568/query.aspx?keyword=ab&issale=&classID=14&page=1");
    EXPECT_EQ(hotTagIndexAddress(), "http://127.0.0.1:4568/yinxiao/");
}

TEST_F(SoundSiteOverrideTest, AnotherSchemeLeavesTheSiteAsItWas) {
    // Taken before the override is applied, as the reference for an unchanged search.
    const std::string before = searchAddress("ab", 1);
    testutil::EnvVar site(kSoundSiteVariable, "ftp://127.0.0.1:4567");
    applySoundSiteOverride();
    EXPECT_EQ(searchAddress("ab", 1), before);
    EXPECT_EQ(hotTagIndexAddress(), std::string(kSoundSiteBase) + "/yinxiao/");
    EXPECT_EQ(startupConfig().soundSiteBase, configBase_);
}

}  // namespace
}  // namespace sonivex
