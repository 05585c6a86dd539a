// The update window on the headless desktop: its place and elements, the announcement's
// switch, the progress, the two ways out, and the download against the local site over
// https: a good file is handed to the helper (its start recorded), every bad one is
// refused with its reason on the window and the program goes on.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/DataFolderLock.h"
#include "app/core/SelfUpdate.h"
#include "app/frame/AppLook.h"
#include "app/windows/UpdateWindow.h"
#include "app/frame/WindowShadow.h"
#include "platform/kernel/callchannel.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/folders.h"
#include "platform/net/ConnectTo.h"
#include "platform/shell/launch.h"
#include "support/Artifacts.h"
#include "support/SoundSite.h"
#include "app/main/Navigation.h"
#include "app/main/SkinColour.h"
#include "app/support/MainWindowScene.h"

namespace sonivex {
namespace {

using namespace platform;
using sxtest::SoundSite;

// Being https, this address gets past the refusal of plain http, and its "sonivex-new" is one of
// the two marks updateRequests() looks for.
const std::string kHttpsUpdate = "https://127.0.0.1:9/sonivex-new";

// The traced requests for an update: the main window's own start (the carousel page, the
// hot tags) asks the site for other addresses.
std::size_t updateRequests() {
    std::size_t count = 0;
    // Either mark is enough, and a text that holds both still counts once.
    for (const std::string& text : trace::texts("http-request"))
        count += text.find("sonivex-new") != std::string::npos || text.find("u.example") != std::string::npos;
    return count;
}

// The head of an ELF program of this machine and some bytes after it.
std::string programOfThisMachine() {
    // Everything not written below keeps this filler, the entry address and the segment's type
    // among them, so a check that reads more header fields needs them set here first.
    std::string bytes(4096, '\x90');
    // Byte 4 is the class (2 for 64 bits, 1 for 32), byte 5 the little-endian mark and byte 16 the
    // type 3, a shared object or position-independent program. Bytes 18 and 19, the machine, are
    // still zero.
    const char head[20] = {'\x7F', 'E', 'L', 'F', sizeof(void*) == 8 ? 2 : 1, 1, 1, 0, 0, 0,
                           0,      0,   0,   0,   0,                           0, 3, 0, 0, 0};
    bytes.replace(0, 20, head, 20);
#if defined(__x86_64__)
    // The ELF machine number of x86-64. On a machine with neither branch the number stays 0.
    bytes[18] = 62;
#elif defined(__aarch64__)
    bytes[18] = static_cast<char>(183);
#endif
    // One segment, right after the header, that covers the whole file (little-endian).
    const bool wide = sizeof(void*) == 8;
    // The two ELF classes differ in header size and in the width of addresses and offsets, so each
    // place below comes as a pair, 64-bit first.
    const std::size_t header = wide ? 64 : 52, word = wide ? 8 : 4;
    // Writes the lowest byte first: 4096 (0x1000) in a width of 4 becomes 00 10 00 00.
    auto put = [&](std::size_t at, std::uint64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(wide ? 32 : 28, header, word);               // e_phoff
    put(wide ? 54 : 42, wide ? 56 : 32, 2);          // e_phentsize
    put(wide ? 56 : 44, 1, 2);                       // e_phnum
    put(wide ? 40 : 32, 0, word);                    // no section table
    // Clears the section entry size, the section count and the name table index. Left as filler
    // they would announce sections although the table's offset is 0.
    put(wide ? 58 : 46, 0, 6);
    put(header + (wide ? 8 : 4), 0, word);           // p_offset
    // Offset 0 plus 4096 bytes is exactly the file's end. Cut to 1000 bytes, the file still has
    // its whole header but claims a segment past its end, which is how the "program cut short" row
    // is made.
    put(header + (wide ? 32 : 16), bytes.size(), word);  // p_filesz
    return bytes;
}

// Replaces the program's exit by a counter, so a test can follow a road that ends the program and
// still look at what was saved and removed on the way.
class UpdateWindowTest : public testing::MainWindowScene {
protected:
    void SetUp() override {
        MainWindowScene::SetUp();
        setUpdateExitForTesting([this] { ++exits_; });
    }
    void TearDown() override {
        // The callback holds this fixture, so it is taken out before the fixture goes. From here
        // on an update's exit would be a real one.
        setUpdateExitForTesting(nullptr);
        MainWindowScene::TearDown();
    }

    void announce(const std::string& url, const std::string& notes = "新版本说明") {
        // Without this stored value announceNewVersion opens no window. A test of the switch
        // itself has to call announceNewVersion directly.
        writeSetting("gxts", "zhi", "zhen");
        announceNewVersion(url, notes);
    }
    // Pumps while the condition is false, up to the time (real milliseconds).
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
        // Only the sleeps are counted, so 10000 means about 1000 looks and can last longer on a
        // slow machine. The scene's clock is not moved here: a step that hangs on a timer needs
        // clock_->advance().
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One more look, for what arrived during the last sleep.
        pump();
        return done();
    }
    std::string runFile(const std::string& name) const {
        // Binary, so that the batch file's line ends are compared as written. A file that is not
        // there reads as empty text; runFileExists() tells the two apart.
        std::ifstream in(runDirectory() + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool runFileExists(const std::string& name) const {
        return std::filesystem::exists(runDirectory() + "/" + name);
    }
    // The second label carries the progress text and, after a refusal, the reason.
    std::string statusText() const { return g().updateLabels[1].caption(); }
    Point middleOfUpdateElement(const ComponentBase& element) const {
        // Element places count from the window's corner and clicks from the screen's. The manual
        // download button {240, 300, 375, 330} in a window at (50, 50) gives (357, 365).
        const Rect w = windowRect(updateWindow());
        const Rect r = element.getHostRect();
        return {w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    }

    // The window's picture once its first show has run, also as a PNG in artifacts/.
    const Surface* shot(const std::string& name) {
        // Half a second of the scene's clock in steps of 10 ms, with the messages handled after
        // each, so that timers that follow one another get their turn.
        for (int i = 0; i < 50; ++i) {
            clock_->advance(10);
            pump();
        }
        const Surface* shown = headless::shownPicture(updateWindow());
        if (shown == nullptr) return nullptr;
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x) pixels.push_back(shown->row(y)[x] & 0xFFFFFF);
        sxtest::saveArtifactPng(pixels, shown->width, shown->height, name);
        return shown;
    }

    int exits_ = 0;
};

TEST_F(UpdateWindowTest, TheWindowShowsItsElementsInTheirPlaces) {
    announce(kHttpsUpdate, "1. 更快\r\n2. 更稳");
    const Hwnd window = updateWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(IsWindowVisible(window));
    // The window is 392 by 360. The picture element starts at y 40, which leaves the band above
    // it.
    EXPECT_EQ(windowRect(window), (Rect{50, 50, 442, 410}));
    EXPECT_EQ(GetWindowText(window), "Sonivex升级中..");
    // The shadow is a window of its own, found through the handle kept as a property of the update
    // window.
    const Hwnd shadow(GetProp(window, kShadowProp));
    ASSERT_TRUE(IsWindow(shadow)) << "the drop shadow";
    EXPECT_EQ(GetProp(shadow, kShadowSizeProp), 6);
    EXPECT_EQ(GetProp(shadow, kShadowColourProp), 0x606060);
    EXPECT_EQ(GetParent(window), form()) << "owned by the main window, not modal";

    struct Row {
        const char* name;
        ComponentBase& element;
        Rect place;
        std::string text;
    };
    const Row rows[] = {
        {"updatePicture", g().updatePicture, {0, 40, 392, 360}, ""},
        {"updateTextBox", g().updateTextBox, {20, 50, 372, 250}, ""},
        {"updateProgressBar", g().updateProgressBar, {20, 270, 372, 283}, ""},
        {"updateLabels[0]", g().updateLabels[0], {15, 5, 137, 35}, "软件新版发布"},
        {"updateLabels[1]", g().updateLabels[1], {15, 300, 215, 330}, "软件正在更新中,请稍等...."},
        {"manualDownloadButton", g().manualDownloadButton, {240, 300, 375, 330}, "更新失败？手动下载"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.element.getHostRect(), row.place) << row.name;
        // An empty text in a row means that the caption is not compared.
        if (!row.text.empty()) {
            EXPECT_EQ(row.element.caption(), row.text) << row.name;
        }
    }
    EXPECT_EQ(g().updateTextBox.text(), "1. 更快\r\n2. 更稳");
    // Called without a value, setPosition() reads the position.
    EXPECT_EQ(g().updateProgressBar.setPosition(), 0);
    EXPECT_EQ(g().updateLabels[0].getFont().colour, 0xFFFFFF);
    EXPECT_EQ(g().updateLabels[1].getFont().colour, 0x606060);
    EXPECT_EQ(g().updateLabels[1].getFont().size, 14);

    // The picture: the band in the skin colour above the white body.
    const Surface* shown = shot("update_window.png");
    ASSERT_NE(shown, nullptr);
    const std::uint32_t skin = appLook().skinColour.value;
    // The skin colour keeps red in its lowest byte, the picture in its highest: 0x2080F0 becomes
    // 0xF08020.
    const std::uint32_t skinRgb = ((skin & 0xFF) << 16) | (skin & 0xFF00) | ((skin >> 16) & 0xFF);
    EXPECT_EQ(shown->row(20)[200] & 0xFFFFFF, skinRgb) << "the band";
    // Row 260 lies between the text box, which ends at 250, and the progress bar, which starts at
    // 270; x 5 is left of both.
    EXPECT_EQ(shown->row(260)[5] & 0xFFFFFF, 0xFFFFFFu) << "the body";
}

TEST_F(UpdateWindowTest, OnlyTheSwitchOnAnnouncesAnUpdate) {
    struct Row {
        const char* stored;
        bool opens;
    };
    // The value that opens the window comes last, so the rows before it can expect no window and a
    // count of 0. "ZHEN " shows that neither other case nor a trailing blank is accepted.
    for (const Row row : {Row{"jia", false}, Row{"", false}, Row{"ZHEN ", false}, Row{"zhen", true}}) {
        writeSetting("gxts", "zhi", row.stored);
        announceNewVersion(kHttpsUpdate, "notes");
        pump();
        EXPECT_EQ(updateWindow() != Hwnd(), row.opens) << row.stored;
        // The download asks on its own thread: its request is waited for where the window opened.
        if (row.opens) pumpUntil([] { return updateRequests() > 0; }, 10000);
        EXPECT_EQ(updateRequests(), row.opens ? 1u : 0u) << row.stored;
        EXPECT_EQ(g().values.newVersionUrl, row.opens ? kHttpsUpdate : "") << row.stored;
    }
}

TEST_F(UpdateWindowTest, TheProgressIsTheRoundedShareOfTheTotal) {
    struct Row {
        std::int64_t done, total;
        int position;
    };
    // 1234567 of 2000000 is 61.7 and gives 62, and 1 of 200 is exactly a half and goes up to 1. An
    // unknown total of 0 gives 0 instead of a division, and more than the total stays at 100.
    const Row rows[] = {{1234567, 2000000, 62}, {0, 0, 0}, {500, 0, 0}, {1, 200, 1},
                        {1, 3, 33},             {2, 3, 67}, {5000, 5000, 100}, {6000, 5000, 100}};
    for (const Row& row : rows)
        EXPECT_EQ(updateProgressPosition(row.done, row.total), row.position) << row.done << "/" << row.total;
}

TEST_F(UpdateWindowTest, ManualDownloadOpensTheTrimmedAddressSavesAndEnds) {
    announce("  https://u.example/new.bin \t");
    // A page other than the 1 that the download tests find saved, so the value read back can only
    // come from this run's save.
    restoreNavPage(3);
    clickAt(middleOfUpdateElement(g().manualDownloadButton));
    // The blanks before the address and the blank and tab after it are gone.
    EXPECT_EQ(trace::texts(trace::kOpenAddress), (std::vector<std::string>{"https://u.example/new.bin"}));
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(readSetting("dangqian", "zijia"), "3") << "the board was saved first";
    EXPECT_EQ(trace::texts("tray-remove"), (std::vector<std::string>{"Sonivex"}));
}

TEST_F(UpdateWindowTest, ClosingTheWindowSavesRemovesTheTrayIconAndEnds) {
    announce(kHttpsUpdate);
    restoreNavPage(2);
    // WM_CLOSE takes the road that saves and ends. DestroyWindow alone does not, which the refused
    // downloads below rely on.
    SendMessage(updateWindow(), WM_CLOSE, 0, 0);
    pump();
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(readSetting("dangqian", "zijia"), "2");
    EXPECT_TRUE(TrayIcons().empty());
    EXPECT_EQ(trace::texts("tray-remove"), (std::vector<std::string>{"Sonivex"}));
    // Closing hands nothing over: no helper is started.
    EXPECT_TRUE(trace::texts(trace::kStartProgram).empty());
}

// The closing road for real, in a child process: the program ends with exit code 0.
TEST_F(UpdateWindowTest, ClosingEndsTheProcessWithCodeZero) {
    announce(kHttpsUpdate);
    // The child gets a copy of the scene, so taking the exit callback out there leaves the
    // parent's in place. Of the threads only the calling one exists in the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setUpdateExitForTesting(nullptr);
        // The child must not get past this block, or it would run on as a second test program.
        // Code 99 tells a handler that returned from a true exit with 0.
        onUpdateWindowClose(updateWindow());
        ::_exit(99);  // the handler returned: no exit took place
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is asked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A new skin colour reaches the open update window: its band, its button and its bar.
TEST_F(UpdateWindowTest, TheSkinColourRecoloursTheWindow) {
    announce(kHttpsUpdate);
    // Half full, the bar is filled to about x 196 of its 20 to 372, so the pixel read at x 60 lies
    // in the fill.
    g().updateProgressBar.setPosition(50);
    appLook().skinColour = ColorRef(0x2080F0);  // RGB F0 80 20
    applySkinColour();
    const Surface* shown = shot("update_window_skin.png");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->row(20)[200] & 0xFFFFFF, 0xF08020u) << "the band";
    // Both points are 3 pixels inside the button's left and right edges.
    for (const Point p : {Point{243, 315}, Point{372, 325}})
        EXPECT_EQ(shown->row(p.y)[p.x] & 0xFFFFFF, 0xF08020u) << "the manual download button at " << p.x << "," << p.y;
    // The bar's fill runs from white at its top to the skin colour at its bottom.
    const std::uint32_t fill = shown->row(281)[60] & 0xFFFFFF;
    for (const int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((fill >> shift) & 0xFF), static_cast<int>((0xF08020u >> shift) & 0xFF), 16)
            << "the progress bar's fill, channel at bit " << shift;
}

TEST_F(UpdateWindowTest, APlainHttpAddressIsNeverFetched) {
    announce("http://u.example/new.bin");
    pump();
    EXPECT_EQ(updateRequests(), 0u);
    // The refusal names the scheme that is required, and the program neither ends nor writes a
    // batch file.
    EXPECT_NE(statusText().find("https"), std::string::npos) << statusText();
    EXPECT_EQ(exits_, 0);
    EXPECT_FALSE(runFileExists("5update.bat"));
}

// The download for real, against the local site behind TLS with its certificate trusted.
class UpdateDownloadTest : public UpdateWindowTest {
protected:
    void SetUp() override {
        UpdateWindowTest::SetUp();
        // The certificate lies beside the run directory, not in it. A failure here ends SetUp, and
        // the test's body is then not run.
        ASSERT_TRUE(site_.enableTls(runDirectory() + "/../site.pem"));
        net::setTrustedCertificates(runDirectory() + "/../site.pem");
        trace::setRecording(false);
        // Stands in for the start of the helper: the arguments are kept, and true reports a start
        // that worked, which lets the update go on to its exit.
        setProgramLauncher([this](const std::vector<std::string>& argv) {
            launched_.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        // The launcher holds this fixture and goes before it, like the exit callback.
        setProgramLauncher(nullptr);
        trace::setRecording(true);
        net::setTrustedCertificates("");
        UpdateWindowTest::TearDown();
    }
    // True for both outcomes, so a failed download stops the wait at once and the test can print
    // the reason. The text the window opens with does not contain the failure words.
    bool ended() const { return exits_ > 0 || statusText().find("更新失败") != std::string::npos; }

    SoundSite site_;
    std::vector<std::vector<std::string>> launched_;
};

TEST_F(UpdateDownloadTest, AGoodFileIsHandedToTheHelperWithTheBatchBesideIt) {
    const std::string program = programOfThisMachine();
    site_.serve("/new/sonivex", program, "200 OK", {"Content-Type: application/octet-stream"});
    announce(site_.tlsAddress("/new/sonivex"));
    ASSERT_TRUE(pumpUntil([&] { return ended(); }, 10000)) << statusText();
    EXPECT_EQ(exits_, 1) << statusText();
    EXPECT_EQ(g().values.updateTotalSize, static_cast<std::int64_t>(program.size()));
    EXPECT_EQ(g().updateProgressBar.setPosition(), 100);
    EXPECT_EQ(runFile("KORVEL5.exe.tmp"), program);
    const std::string exe = executableFileName(executablePath());
    // The batch is compared byte for byte, with its order: the running program is ended and
    // deleted before the new file takes its name and is started, and the batch deletes itself
    // last.
    EXPECT_EQ(runFile("5update.bat"), "@echo off\r\nTaskkill /f /im " + exe + "\r\nDel " + exe +
                                          "\r\nren KORVEL5.exe.tmp " + exe + "\r\nstart " + exe + "\r\nDel %0\r\nExit");
    ASSERT_EQ(launched_.size(), 1u);
    // The program starts itself again with a switch, the batch's path turned from GBK to UTF-8,
    // and the number of this process.
    EXPECT_EQ(launched_[0], (std::vector<std::string>{executablePathUtf8(), "--carry-out-update",
                                                      gbkToUtf8(runDirectory() + "\\5update.bat"),
                                                      std::to_string(::getpid())}));
    EXPECT_TRUE(TrayIcons().empty()) << "the tray icon went before the hand-over";
    EXPECT_EQ(readSetting("dangqian", "zijia"), "1") << "the board was saved before the hand-over";
    // One request brings the whole file: there is no separate question for its size.
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(site_.requests()[0].target, "/new/sonivex");
}

TEST_F(UpdateDownloadTest, EveryBadDownloadLeavesTheProgramRunningAndSaysWhy) {
    const std::string program = programOfThisMachine();
    std::string otherMachine = program;
    // Only the machine number differs. The file is otherwise whole, so no other check can be the
    // one that refuses it.
    otherMachine[18] = 40;  // 32-bit ARM
    site_.serve("/missing", "<html>not here</html>", "404 Not Found");
    site_.misbehave("/cut", SoundSite::Misbehaviour::CutShort);
    site_.serve("/page", "<html><body>下载新版本</body></html>");
    site_.serve("/arm", otherMachine);
    // The answer itself is complete, unlike "/cut": the shortage shows only when the program's
    // header is compared with the file's length.
    site_.serve("/short", program.substr(0, 1000));
    site_.serve("/good", program);
    struct Row {
        const char* name;
        std::string address;
        std::string reasonHas;
    };
    const Row rows[] = {
        {"not found", site_.tlsAddress("/missing"), "404"},
        {"cut short", site_.tlsAddress("/cut"), "下载中断"},
        {"html page", site_.tlsAddress("/page"), "不是程序"},
        {"other machine", site_.tlsAddress("/arm"), "不适用于本机"},
        {"program cut short", site_.tlsAddress("/short"), "不完整"},
        {"plain http", site_.address("/good"), "https"},
        {"untrusted certificate", "https://localhost:" + site_.tlsAddress("").substr(18) + "/good", "证书不可信"},
    };
    for (const Row& row : rows) {
        announce(row.address);
        ASSERT_TRUE(pumpUntil([&] { return ended(); }, 10000)) << row.name;
        // The reason is compared as well, so a file refused by the wrong check fails its row.
        EXPECT_NE(statusText().find(row.reasonHas), std::string::npos) << row.name << ": " << statusText();
        EXPECT_EQ(exits_, 0) << row.name;
        EXPECT_TRUE(launched_.empty()) << row.name;
        EXPECT_FALSE(runFileExists("5update.bat")) << row.name;
        EXPECT_FALSE(runFileExists("KORVEL5.exe.tmp")) << row.name << ": nothing of a refused file is kept";
        EXPECT_EQ(TrayIcons().size(), 1u) << row.name << ": the program goes on";
        if (row.address.ends_with("/cut")) shot("update_window_refused.png");
        // Every row needs a fresh window: the failure text left by one would make ended() true at
        // once for the next. Destroying it does not count as an exit, so exits_ stays 0.
        DestroyWindow(updateWindow());
        pump();
    }
}

// The file came whole but the helper cannot be started: the board saved for the exit and goes
// on, so what the exit closed is open again: a later start is answered, not left waiting for a
// board that does not end, and the tray icon is back.
TEST_F(UpdateDownloadTest, AHandOverThatFailsLeavesTheBoardAnsweringLaterStarts) {
    holdDataFolderLock(std::make_unique<InstanceLock>("sxhandover"));
    // A failed ASSERT leaves the test at once; the destructor gives the lock back on that way out
    // too.
    struct Release {
        ~Release() { releaseDataFolderLock(); }
    } release;
    std::string failure;
    ASSERT_GE(openLaterStartsChannel(failure), 0) << failure;
    // Takes the place of the recording launcher from SetUp and reports that the helper did not
    // start.
    setProgramLauncher([](const std::vector<std::string>&) { return false; });
    site_.serve("/new/sonivex", programOfThisMachine(), "200 OK", {"Content-Type: application/octet-stream"});
    announce(site_.tlsAddress("/new/sonivex"));
    ASSERT_TRUE(pumpUntil([&] { return ended(); }, 10000)) << statusText();
    EXPECT_NE(statusText().find("无法启动升级程序"), std::string::npos) << statusText();
    EXPECT_EQ(exits_, 0);
    EXPECT_EQ(readSetting("dangqian", "zijia"), "1") << "the board was not saved before the hand-over";
    EXPECT_EQ(TrayIcons().size(), 1u) << "the board goes on without its tray icon";
    // The call waits up to 3000 ms for its answer, and the answer comes from this thread's
    // takeLaterStartCalls. Made on this thread, it would wait for itself, so it gets its own.
    auto laterStart = std::async(std::launch::async, [] { return callHolder("sxhandover", 3000); });
    EXPECT_TRUE(pumpUntil([] { return takeLaterStartCalls(nullptr); }, 5000)) << "no later start reached the board";
    EXPECT_TRUE(laterStart.get()) << "the later start was not answered";
}

// A server that stops sending: the bar shows what came, and after the receive time-out the
// update gives up.
TEST_F(UpdateDownloadTest, AStalledServerIsGivenUpAfterTheReceiveTimeOut) {
    site_.misbehave("/stall", SoundSite::Misbehaviour::StallMidBody);
    announce(site_.tlsAddress("/stall"));
    // The task is tested before it is asked for its length. The site sends 3000 of 10000 bytes and
    // then falls silent.
    ASSERT_TRUE(pumpUntil([&] { return g().updateTask && g().updateTask->doneLength() == 3000; }, 5000));
    ASSERT_TRUE(pumpUntil([&] { return g().values.updateTotalSize == 10000; }, 1000));
    // The bar is renewed by a timer on the scene's clock, so one period has to pass before it
    // shows 3000 of 10000 as 30.
    clock_->advance(kUpdateTimerPeriodMs);
    pump();
    EXPECT_EQ(g().updateProgressBar.setPosition(), 30);
    // Waited for in real time: the 15 seconds have to stay longer than the receive time-out.
    ASSERT_TRUE(pumpUntil([&] { return ended(); }, 15000));
    EXPECT_NE(statusText().find("无响应"), std::string::npos) << statusText();
    EXPECT_EQ(exits_, 0);
    EXPECT_FALSE(runFileExists("5update.bat"));
}

}  // namespace
}  // namespace sonivex
