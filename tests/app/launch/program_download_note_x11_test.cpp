// A download the built program continues, in a sound folder every user may write (no sticky
// bit), where another user planted a link at the note of a cut-off transfer's address
// ("<title>.MP3.tmp.src") while no board ran, aimed at a private file of the board's user
// that reads like the note of that very address: on a private X server with openbox, a search
// of the local sound site and a click on a result's collect button download the sound whole,
// from its first byte (no range asked: nothing read through the link, no open of the file it
// leads to reaches the kernel), and leave link and file as they were. Screenshots go to
// artifacts/ (program_download_note_*.png).
#include "program_planted_link.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "support/SitePages.h"
#include "support/SoundSite.h"

namespace sonivex {
namespace {

using namespace launchtest;

// The search box and its button on the top bar; the result list's first row's collect button.
constexpr int kSearchBoxX = 170, kSearchBoxY = 33, kSearchButtonX = 268, kSearchButtonY = 33;
constexpr int kResultCollectX = 590, kFirstResultY = 95;
// A point beside the page's lists where the pointer rests while pictures are compared.
constexpr int kRestX = 36, kRestY = 470;
// How much of the downloaded sound's end must be the site's bytes (its start holds the tag the
// program writes).
constexpr std::size_t kSoundTail = 4096;
// What an earlier, cut-off transfer of the sound left: its first bytes.
constexpr std::size_t kCutOffBytes = 16384;

class ProgramDownloadNoteTest : public PlantedLinkDesktop {
protected:
    void SetUp() override {
        PlantedLinkDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        programEnvironment_ = {{"SONIVEX_SOUND_SITE", site_.address("")}};
    }
    void shot(const std::string& step) { sxtest::saveScreenshot(dpy_, "program_download_note_" + step); }
    // The site's requests for the target.
    std::vector<sxtest::SoundSite::Request> requestsFor(const std::string& target) const {
        std::vector<sxtest::SoundSite::Request> found;
        for (const auto& request : site_.requests())
            if (request.target == target) found.push_back(request);
        return found;
    }

    sxtest::SoundSite site_;
};

TEST_F(ProgramDownloadNoteTest, ADownloadReadsNothingThroughAnotherUsersLinkAtItsNote) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    // The largest of the program's own sounds stands in for the site's.
    fs::path shipped;
    for (const auto& entry : fs::directory_iterator(fs::path(SX_SOURCE_DIR) / "assets" / "sounds"))
        if (entry.path().extension() == ".mp3" && (shipped.empty() || entry.file_size() > fs::file_size(shipped)))
            shipped = entry.path();
    ASSERT_FALSE(shipped.empty()) << "no shipped sound";
    const std::string siteSound = fileText(shipped);
    ASSERT_GT(siteSound.size(), kCutOffBytes + kSoundTail);
    const std::string address = site_.address("/mp3/siteone.mp3");
    site_.serveSound("/mp3/siteone.mp3", siteSound);
    site_.serve("/query.aspx", sxtest::site::resultPage({{"siteone", address}}, "ab", 1, 1));

    shareDataFolder();
    const fs::path sounds = dataFolder() / "mp3cf";
    fs::create_directories(sounds);
    fs::permissions(sounds, fs::perms::all, fs::perm_options::replace);
    std::ofstream(sounds / "siteone.MP3.tmp", std::ios::binary) << siteSound.substr(0, kCutOffBytes);
    const fs::path notes = privateFile("notes.txt", address);
    const fs::path planted = sounds / "siteone.MP3.tmp.src";
    ASSERT_TRUE(plantLink(notes, planted));
    OpenWatch watch(notes);
    ASSERT_TRUE(watch.watching());

    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(1, main, at));
    EXPECT_FALSE(watch.opened()) << "the start read through another user's link";
    shot("01_start");

    const std::vector<unsigned long> before = pageArea(at);
    clickAt(at.left + kSearchBoxX, at.top + kSearchBoxY);
    typeText("ab");
    clickAt(at.left + kSearchButtonX, at.top + kSearchButtonY);
    ASSERT_TRUE(sxtest::waitWithin([&] {
        const auto requests = site_.requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const auto& r) { return r.target.rfind("/query.aspx?keyword=ab&", 0) == 0; });
    }, std::chrono::minutes(1))) << "the search never reached the site; " << desktopState();
    pointerTo(at.left + kRestX, at.top + kRestY);
    ASSERT_FALSE(settledPageAfter(at, before).empty()) << "the results page never settled";
    shot("02_results");

    clickAt(at.left + kResultCollectX, at.top + kFirstResultY);
    const fs::path downloaded = sounds / "siteone.MP3";
    EXPECT_TRUE(sxtest::waitWithin([&] {
        const std::string bytes = fileText(downloaded);
        return bytes.size() >= siteSound.size() &&
               bytes.compare(bytes.size() - kSoundTail, kSoundTail, siteSound, siteSound.size() - kSoundTail) == 0;
    }, std::chrono::minutes(1))) << "no whole downloaded sound; " << desktopState();
    shot("03_collected");
    const auto asked = requestsFor("/mp3/siteone.mp3");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("Range"), "") << "the download went on from a note read through the link";
    EXPECT_FALSE(watch.opened()) << "the download read through another user's link";

    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    answerBoxes("program_download_note_exit");
    const int status = waitForExit(30000);
    ASSERT_NE(status, -1) << "the program did not end; " << desktopState();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_FALSE(watch.opened()) << "the exit read through another user's link";
    EXPECT_EQ(fileText(notes), address) << "written through another user's link";
    struct stat st {};
    if (::lstat(planted.c_str(), &st) == 0) {
        // Taken away as what an earlier transfer left, or left as it was: never followed.
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
        EXPECT_EQ(st.st_uid, kOtherUser);
    }
}

}  // namespace
}  // namespace sonivex
