// The built program started on an http:// sound site (the local one) maps no libcurl, nor
// any library only libcurl brings, once it has fetched the hot tags and asked for the
// band's page: its http:// transfers go through the program's own client, and libcurl and
// its TLS stay out of its memory. Screenshot: artifacts/program_http_site_started.png.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "program_desktop.h"
#include "support/SoundSite.h"
#include "support/WaitFor.h"

namespace sonivex {
namespace {

using namespace launchtest;

// Libraries that come into a process only with libcurl.
const std::vector<std::string> kCurlLibraries = {"/libcurl.so", "/libldap", "/librtmp.so", "/libssh2.so", "/libgnutls.so"};

class ProgramHttpSiteTest : public ProgramDesktop {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        programEnvironment_ = {{"SONIVEX_SOUND_SITE", site_.address("")}};
    }
    // Those of the curl libraries the program's process has mapped.
    std::vector<std::string> curlLibrariesMapped() const {
        std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
        const std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        std::vector<std::string> found;
        for (const std::string& name : kCurlLibraries)
            if (all.find(name) != std::string::npos) found.push_back(name);
        return found;
    }
    bool hotTagsAsked() const {
        const std::vector<sxtest::SoundSite::Request> requests = site_.requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const sxtest::SoundSite::Request& r) { return r.target == "/yinxiao/"; });
    }

    sxtest::SoundSite site_;
};

TEST_F(ProgramHttpSiteTest, AStartOnAnHttpSiteMapsNoCurl) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show";
    ASSERT_TRUE(sxtest::waitFor([&] { return hotTagsAsked(); }, 20000)) << "the hot tags were never asked for";
    ASSERT_FALSE(settledPage(onScreen(main)).empty()) << "the home page never settled";
    sxtest::saveScreenshot(dpy_, "program_http_site_started");
    // The band's page is asked for right after the first picture, the hot tags during the
    // start; a carrier loaded by either would be mapped by now. Nothing marks the moment
    // the band's worker is done from outside, so the absence is watched a while longer.
    std::vector<std::string> mapped;
    EXPECT_FALSE(sxtest::waitFor([&] { return !(mapped = curlLibrariesMapped()).empty(); }, 3000))
        << "mapped: " << ::testing::PrintToString(mapped);
}

}  // namespace
}  // namespace sonivex
