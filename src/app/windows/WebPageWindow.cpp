#include "app/windows/WebPageWindow.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/frame/FormWindow.h"
#include "app/settings/StartupConfig.h"
#include "base/Threads.h"
#include "platform/kernel/files.h"
#include "platform/win/BrowserControl.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

// The form's browser control as the form lays it out: larger than the form and at negative
// offsets, so that the form shows a cut-out of the page.
constexpr Rect kBrowserInForm{-118, -34, -118 + 802, -34 + 520};
constexpr int kFrameInset = 15;
constexpr int kBrowserLeftNudge = 7;
constexpr int kBrowserAboveFrame = 140;
constexpr std::intptr_t kShowCarouselPost = 1;
constexpr std::intptr_t kShowBrowserTimer = 1;
constexpr std::intptr_t kLoadPageTimer = 2;
constexpr int kLoadPageTickMs = 10;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr int kBold = 1;

struct CounterRow {
    int left, top, width, height;
    int fontSize;
};
constexpr std::array<CounterRow, 2> kCounters{{
    {60, 30, 400, 60, 40},
    {60, 110, 400, 60, 32},
}};

std::unique_ptr<BrowserControl>& browserSlot() {
    static std::unique_ptr<BrowserControl> browser;
    return browser;
}

// The form's window for the worker: set and cleared on the main thread, read from any.
std::atomic<std::intptr_t>& formForWorkers() {
    static std::atomic<std::intptr_t> form{0};
    return form;
}

void onFormPost(Hwnd form, std::intptr_t code);
void onFormTimer(Hwnd form, std::intptr_t timerId);
void onFormDestroyed(Hwnd form);
void onFormShown(Hwnd form, bool visible);

constexpr FormTemplate kCarouselTemplate{
    .className = "SonivexCarouselWindow",
    .rect = {0, 0, kCarouselWidth, kCarouselFormHeight},
    .created = &onBrowserWindowCreated,
    .timer = &onFormTimer,
    .workerPost = &onFormPost,
    .shown = &onFormShown,
    .destroyed = &onFormDestroyed,
};

// The sounds the program holds: the ".mp3" and ".wav" files of its sound folder (the
// built-in sounds and the downloads). Read from the folder, so the count is right whenever
// it is asked, also while the start-up is still filling the board.
int folderSoundCount() {
    int count = 0;
    for (const char* pattern : {"*.mp3", "*.wav"})
        count += static_cast<int>(findEntries(startupConfig().soundFolder, pattern).size());
    return count;
}

void createCounters(Hwnd form) {
    AppGlobals& g = globals();
    for (std::size_t k = 0; k < kCounters.size(); ++k) {
        const CounterRow& row = kCounters[k];
        LabelCreateArgs args;
        args.left = row.left;
        args.top = row.top;
        args.width = row.width;
        args.height = row.height;
        args.caption = k == 0 ? carouselSoundCountText() : std::string();
        g.carouselCounters[k].create(form, args);
        g.carouselCounters[k].setFont(
            {.face = appLook().uiFontName, .colour = kWhite, .size = row.fontSize, .style = kBold});
    }
    // A number of registered users is not something the program knows.
    g.userCountLabel().visible(0);
}

// The part of the browser control that the form's window holds (form coordinates).
Rect browserPartInForm(const BrowserControl& browser) {
    HostWindow& frame = globals().carouselFrame;
    const Rect control = browser.bounds();
    const Rect form{0, 0, frame.width(), frame.height()};
    const Rect part{std::max(control.left, form.left), std::max(control.top, form.top),
                    std::min(control.right, form.right), std::min(control.bottom, form.bottom)};
    return part.left < part.right && part.top < part.bottom ? part : Rect{};
}

// The picture element follows the control: its place, its visibility and its picture.
// Without a picture (loading, or the load failed) it shows nothing, and the band keeps its
// own banner and counter in sight.
void showBrowserView() {
    BrowserControl* browser = carouselBrowser();
    PictureElement& view = globals().carouselPicture;
    if (!browser || !view.isCreated()) return;
    const Rect part = browserPartInForm(*browser);
    if (part.left < part.right) view.move(part.left, part.top, part.width(), part.height());
    const bool picture = browser->shows() == BrowserShows::Picture;
    if (picture && view.getImage() != browser->picture().bytes)
        view.setImage(browser->picture().bytes, PICTURE_STRETCHED, 1);
    view.visible(picture && browser->visible() && part.left < part.right ? 1 : 0);
}

void createBrowser() {
    auto& browser = browserSlot();
    browser = std::make_unique<BrowserControl>(kBrowserInForm, false);
    browser->setChangeHandler(&showBrowserView);
}

void createBrowserView(Hwnd form) {
    PictureCreateArgs args;
    args.left = kBrowserInForm.left;
    args.top = kBrowserInForm.top;
    args.width = kBrowserInForm.width();
    args.height = kBrowserInForm.height();
    args.drawMode = PICTURE_STRETCHED;
    globals().carouselPicture.create(form, args);
    globals().carouselPicture.visible(0);
    showBrowserView();
}

// The start renews the count three times before its first picture (the band placed, shown
// and posted to): only a count that changed is drawn again.
void renewSoundCount() {
    LabelElement& counter = globals().soundCountLabel();
    if (!counter.isCreated()) return;
    const std::string text = carouselSoundCountText();
    if (text != counter.caption()) counter.caption(text, 1);
}

// The band over the page area and the control's cut-out within it.
bool placeBand() {
    AppGlobals& g = globals();
    BrowserControl* browser = carouselBrowser();
    TabControlElement& tabs = g.pageArea();
    if (!browser || !tabs.isCreated()) return false;
    const int frameTop = tabs.top() + kFrameInset;
    g.carouselFrame.move(tabs.left() + kFrameInset, frameTop, tabs.width() - 2 * kFrameInset, kCarouselPlacedHeight);
    // The control's top follows the band's place within the main window, not the main
    // window's place on the screen, so the cut-out stays the same wherever the window is.
    browser->setLeft((g.carouselFrame.width() - browser->width()) / 2 + kBrowserLeftNudge);
    browser->setTop(frameTop - kBrowserAboveFrame);
    renewSoundCount();
    return true;
}

// Steps 1 to 3 of the worker's body, done on the main thread, then the three seconds.
void loadAndPlace(Hwnd form) {
    if (!placeBand()) return;
    // The page is asked for by a timer: the worker's post arrives while the start-up's first
    // paints are still due, and a timer comes after every paint waiting. So the request,
    // which loads the HTTP client (8 MB and some twenty libraries the first picture does not
    // need), is made once that picture is shown.
    SetTimer(form, kLoadPageTimer, kLoadPageTickMs, 0);
    SetTimer(form, kShowBrowserTimer, kCarouselShowDelayMs, 0);
}

void onFormPost(Hwnd form, std::intptr_t code) {
    if (code == kShowCarouselPost) loadAndPlace(form);
}

void onFormTimer(Hwnd form, std::intptr_t timerId) {
    if (timerId == kLoadPageTimer) {
        // The start-up's waits handle messages too, timers among them: until the main window
        // is on the screen, its first picture is still to come, and the timer runs on.
        if (!IsWindowVisible(globals().mainFrame.getHwnd())) return;
        KillTimer(form, kLoadPageTimer);
        if (BrowserControl* browser = carouselBrowser()) browser->setAddress(carouselPageAddress());
        return;
    }
    if (timerId != kShowBrowserTimer) return;
    KillTimer(form, kShowBrowserTimer);
    if (BrowserControl* browser = carouselBrowser()) browser->setVisible(true);
}

// The board changes while the band is away: its count is renewed whenever it comes back.
void onFormShown(Hwnd, bool visible) {
    if (visible) renewSoundCount();
}

void onFormDestroyed(Hwnd) {
    formForWorkers() = 0;
    // The control goes with its form; a load that still runs is stopped and dropped.
    browserSlot().reset();
}

}  // namespace

Hwnd carouselForm() {
    const Hwnd form = globals().carouselFrame.getHwnd();
    return IsWindow(form) ? form : Hwnd();
}

BrowserControl* carouselBrowser() { return browserSlot().get(); }

std::string carouselPageAddress() { return startupConfig().helpSiteUrl + kCarouselPagePath; }

std::string carouselSoundCountText() { return "共有音效(" + std::to_string(folderSoundCount()) + "个)"; }

void loadCarouselWindow() {
    const Hwnd main = globals().mainFrame.getHwnd();
    if (IsWindow(main)) loadFormWindow(kCarouselTemplate, main);
}

void onBrowserWindowCreated(Hwnd form) {
    HostCreateArgs args;
    args.owner = globals().mainFrame.getHwnd();
    args.backgroundColor = static_cast<std::int32_t>(appLook().skinColour.value);
    args.opacity = 255;
    args.backgroundImage = appAssetBytes("home_banner.png");
    if (!globals().carouselFrame.attachAsChild(form, args)) return;
    formForWorkers() = form.raw();
    createBrowser();
    createCounters(form);
    createBrowserView(form);
}

void placeCarouselBand() { placeBand(); }

void showCarouselWindow() {
    const Hwnd form(formForWorkers().load());
    if (form) PostMessage(form, kFormWorkerMessage, kShowCarouselPost, 0);
}

void startCarouselThread() {
    startThread(
        [](std::intptr_t) -> std::intptr_t {
            showCarouselWindow();
            return 0;
        },
        0);
}

}  // namespace sonivex
