#include "app/online/SearchScreen.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"
#include "app/board/Autosave.h"
#include "app/online/SoundSearch.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/windows/LinksWindow.h"
#include "app/board/LocalPage.h"
#include "app/settings/StartupConfig.h"
#include "app/skin/SkinIcons.h"
#include "app/frame/ScreenElements.h"
#include "app/online/ResultRows.h"
#include "app/board/SoundStore.h"
#include "platform/kernel/paths.h"
#include "platform/shell/launch.h"
#include "platform/win/Clock.h"
#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"

namespace sonivex {

namespace {

constexpr const char* kCaption = "提示";
constexpr int kOnlineNavButton = 3;
constexpr int kEnterKey = 13;
constexpr const char* kFolderDialogTitle = "选择音效保存位置";

void (*navPageShower)(int n) = nullptr;

// One fetcher for the process: its generation tells a search that a later one has begun.
SearchFetcher& fetcher() {
    static SearchFetcher instance;
    return instance;
}

std::string storedSearchWord() { return appSettings().read(settings::kSearchWord); }

void setStatus(const std::string& text) {
    LabelElement& status = globals().statusLine();
    if (status.isCreated()) status.caption(text, 1);
}

void showSearchAnimation(bool running) {
    AnimatedImageElement& animation = globals().searchAnimation;
    if (!animation.isCreated()) return;
    if (running) {
        animation.play();
        animation.visible(1);
    } else {
        animation.stop();
        animation.visible(0);
    }
}

// Asked while a search waits for its page; true when the user wants the new one.
bool abandonRunningSearch() {
    MessageDialogArgs args = appMessageArgs(kCaption, kSearchRunningQuestion);
    args.ownerWindow = mainHostWindow();
    args.dialogStyle = MSGDLG_YESNO;
    return showMessageDialog(args) == MSGDLG_RESULT_YES;
}

void fillResultRows(const std::vector<SearchRow>& rows) {
    ListViewElement& list = globals().resultList();
    list.clearItems(0);
    const ResultRowPictures pictures = ResultRowPictures::load();
    int n = 0;
    for (const SearchRow& row : rows) addResultRow({std::to_string(++n), row.title, row.address}, pictures);
    list.redraw();
    markFilesChanged(SAVED_RESULTS);
}

void fillPageCombo(int pageCount, int page) {
    ComboBoxElement& pages = globals().pageCombo();
    if (!pages.isCreated()) return;
    pages.clearItems();
    for (int n = 1; n <= pageCount; ++n) pages.addItem(std::to_string(n));
    pages.currentIndex(page);  // a page outside the items leaves none chosen
}

// Gives the current page button its face and the others the idle one. Returns what the
// settings keep of the current one: its place among the main buttons from 1, empty with none.
std::string paintPageButtons(ButtonElement* current) {
    AppGlobals& g = globals();
    std::string indexText;
    const std::string idle = appAssetBytes("page_number.gif");
    const std::string& currentFace = skinIcon(kPageNumberIcon);
    for (int n : kPageNumberButtons) {
        ButtonElement& button = g.mainButtons[static_cast<std::size_t>(n)];
        if (button.isCreated()) button.setStateImages(idle, currentFace, currentFace, std::nullopt, 1);
        if (&button == current) indexText = std::to_string(n + 1);
    }
    if (current && current->isCreated()) current->setStateImages(currentFace, currentFace, currentFace, std::nullopt, 1);
    return indexText;
}

// A search that found nothing (or failed) has no rows: they went as it began. It leaves no
// pager of the search before either: no page count, no page in the combo or marked, and the
// word the pager searches is the one searched, so that no page button brings the old
// search back. What is stored says the same, for the next start, in one replacement of the
// settings file.
void dropPagerOfEmptyResult() {
    ProgramValues& v = globals().values;
    v.currentResultPage = 0;
    v.resultPageCount = 0;
    fillPageCombo(0, 0);
    appSettings().write({{settings::kPagerButton, paintPageButtons(nullptr)},
                         {settings::kResultPage, ""},
                         {settings::kResultPageCount, ""},
                         {settings::kSearchWord, v.searchWord},
                         {settings::kSearchSummary, ""}});
    markFilesChanged(SAVED_RESULTS);
}

// A search whose page arrived: its rows, page count, stored keys and summary. A failed
// fetch and a page without results end it with their own message.
void showSearchResult(const FetchedPage& fetched) {
    AppGlobals& g = globals();
    ProgramValues& v = g.values;
    showSearchAnimation(false);
    const ParsedResults parsed = parseSearchPage(fetched.text, v.currentResultPage);
    if (fetched.failed || parsed.rows.empty()) {
        // Nothing runs any more: the status line says so instead of "searching".
        setStatus(fetched.failed ? kSearchFailedStatus : kReadyStatus);
        v.searchRunning = 0;
        dropPagerOfEmptyResult();
        showAppMessage(kCaption, fetched.failed ? kSearchFailedMessage : kNoResultsMessage);
        return;
    }
    fillResultRows(parsed.rows);

    const std::string pageCount = parsed.pageCount.value_or(std::to_string(v.resultPageCount));
    v.resultPageCount = std::clamp(settingNumber(pageCount), 0, kMaxResultPages);
    fillPageCombo(v.resultPageCount, v.currentResultPage);

    const std::int64_t elapsed = static_cast<std::uint32_t>(platform::clockTicks() - v.searchStartTime);
    setStatus(searchSummary(v.searchWord, std::to_string(v.resultPageCount), elapsed));
    // The answer's keys go in with one replacement of the file, as a search without rows.
    std::vector<SettingsFile::Value> stored{{settings::kResultPage, std::to_string(v.currentResultPage)},
                                           {settings::kResultPageCount, std::to_string(v.resultPageCount)},
                                           {settings::kSearchWord, v.searchWord}};
    if (g.statusLine().isCreated()) stored.push_back({settings::kSearchSummary, g.statusLine().caption()});
    appSettings().write(stored);
    v.searchRunning = 0;
}

void stepPage(int step) {
    clearPageButtonMark();
    ProgramValues& v = globals().values;
    const int page = v.currentResultPage + step;
    if (step < 0 && page < 1) return showAppMessage(kCaption, kFirstPageMessage);
    if (step > 0 && page > v.resultPageCount) return showAppMessage(kCaption, kLastPageMessage);
    v.currentResultPage = page;
    startSoundSearch(storedSearchWord(), page);
}

void searchFromBox() {
    AppGlobals& g = globals();
    const std::string word = g.searchBox().caption();
    if (word.empty()) return showAppMessage(kCaption, kEmptyWordMessage);
    highlightPageButton(g.pageNumberButton(0));
    startSoundSearch(word, 1);
}

// A cancelled dialog keeps the folder there was.
void chooseSoundFolder() {
    TextBoxElement& box = globals().folderBox();
    platform::FolderRequest request;
    request.owner = mainHostWindow();
    request.title = kFolderDialogTitle;
    request.initialFolder = startupConfig().soundFolder;
    const std::optional<std::string> folder = platform::browseForFolder(request);
    if (!folder || folder->empty()) return;
    box.caption(platform::withTrailingSeparator(platform::toSlashes(*folder)), 1);
    startupConfig().soundFolder = box.caption();
}

void showCategoryOfClickedRow() {
    AppGlobals& g = globals();
    const int row = g.categoryList().getSelectedIndex();
    if (row == 0) return;
    g.values.currentCategory = row;
    showCategorySounds(row);
}

void openWebAddress(const std::string& address) { platform::openAddress(webAddressOf(address)); }

void markPageButtons(ButtonElement* current) { appSettings().write(settings::kPagerButton, paintPageButtons(current)); }

}  // namespace

void startSoundSearch(const std::string& word, int page) {
    AppGlobals& g = globals();
    ProgramValues& v = g.values;
    if (v.searchRunning == 1) {
        if (!abandonRunningSearch()) return;
    }
    // Also after a yes: an empty word is never searched, and the running search goes on.
    if (word.empty()) return showAppMessage(kCaption, kEmptyWordMessage);
    v.searchRunning = 1;
    if (g.searchBox().isCreated()) g.searchBox().caption(word);
    v.searchWord = searchWordOf(word);
    v.currentResultPage = page;
    showSearchAnimation(true);
    if (navPageShower) navPageShower(kOnlineNavButton);
    v.searchStartTime = platform::clockTicks();
    if (g.resultList().isCreated()) g.resultList().clearItems();
    setStatus(kSearchingStatus);

    const SearchFetcher::Ticket ticket = fetcher().start(v.searchWord, page);
    const std::optional<FetchedPage> fetched = fetcher().wait(ticket);
    if (!fetched) return;  // a later search took over meanwhile, or the program is ending
    showSearchResult(*fetched);
}

void setNavPageShower(void (*showNavPage)(int n)) { navPageShower = showNavPage; }

void highlightPageButton(ButtonElement& button) { markPageButtons(&button); }

void clearPageButtonMark() { markPageButtons(nullptr); }

void onSearchPanelClick(int elementIndex) {
    AppGlobals& g = globals();
    auto is = [&](const ComponentBase& element) { return element.isCreated() && element.getIndex() == elementIndex; };

    if (is(g.feedbackButton())) return openWebAddress(makerChatAddress());
    if (is(g.searchButton())) return searchFromBox();
    if (is(g.foldHandle())) return showCategoryList(!categoryListUnfolded());
    if (is(g.browseFolderButton())) return chooseSoundFolder();
    if (is(g.linksButton())) return openLinksWindow();
    if (is(g.logoPicture())) return openWebAddress(startupConfig().helpSiteUrl);
    if (is(g.previousPageButton())) return stepPage(-1);
    for (std::size_t k = 0; k < kPageNumberButtons.size(); ++k) {
        if (!is(g.pageNumberButton(k))) continue;
        highlightPageButton(g.pageNumberButton(k));
        return startSoundSearch(storedSearchWord(), static_cast<int>(k) + 1);
    }
    if (is(g.nextPageButton())) return stepPage(1);
    if (is(g.categoryList())) return showCategoryOfClickedRow();
}

void onComboSelect(int elementIndex) {
    AppGlobals& g = globals();
    ComboBoxElement& device = g.deviceCombo();
    ComboBoxElement& pages = g.pageCombo();
    if (device.isCreated() && device.getIndex() == elementIndex) {
        appSettings().write(settings::kOutputDevice, device.itemText(device.currentIndex()));
    } else if (pages.isCreated() && pages.getIndex() == elementIndex) {
        clearPageButtonMark();
        startSoundSearch(storedSearchWord(), pages.currentIndex());
    }
}

void onSearchBoxFocus(int elementIndex) {
    TextBoxElement& box = globals().searchBox();
    if (box.isCreated() && box.getIndex() == elementIndex) box.caption(std::string());
}

void onSearchBoxKey(int elementIndex, int keyCode) {
    TextBoxElement& box = globals().searchBox();
    if (keyCode == kEnterKey && box.isCreated() && box.getIndex() == elementIndex) searchFromBox();
}

}  // namespace sonivex
