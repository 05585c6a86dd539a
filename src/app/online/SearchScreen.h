// The sound search on the main window: a search started from the search box, the pager,
// the page combo or a hot tag fills the result list, the page combo and the status line,
// and the handlers of the online page's search controls. Main thread only; the fetch runs
// on a worker (SoundSearch.h) while messages keep flowing, so a handler may start a second
// search while the first waits: the user is asked, and on yes the first one's page is
// dropped through its generation. A failed fetch and a page without results each end
// with their own message, the status line no longer at kSearchingStatus, and with no pager
// of an earlier search.
#pragma once

#include <string>

#include "ui/controls/ButtonElement.h"

namespace sonivex {

// "搜索词不能为空，请重试" and friends, shown with the caption "提示".
inline constexpr const char* kSearchRunningQuestion = "正在搜索中,是否强制结束再次搜索？";
inline constexpr const char* kEmptyWordMessage = "搜索词不能为空，请重试";
inline constexpr const char* kNoResultsMessage = "很抱歉！没有搜索到你要的音效数据！";
inline constexpr const char* kSearchFailedMessage = "搜索失败,无法连接音效网站,请稍后重试！";
inline constexpr const char* kFirstPageMessage = "已到达最小分页，无法继续搜索";
inline constexpr const char* kLastPageMessage = "已到达最大分页，无法继续搜索";
inline constexpr const char* kSearchingStatus = "搜索君正在玩命查询中,请稍等..";
inline constexpr const char* kReadyStatus = "状态提示:准备就绪,可以输入关键词搜索";
inline constexpr const char* kSearchFailedStatus = "状态提示:搜索失败,请检查网络后重试";

// Searches a page of the word's first two characters and shows the result. Returns when
// the search has ended, or has been abandoned for a later one.
void startSoundSearch(const std::string& word, int page);
// How a search shows the online page: the page of navigation button n with its button
// checked (restoreNavPage, Navigation.h, which stands above the search); the start-up hands
// it in (bindUpwardCalls). Until then a search leaves the page on show as it is.
void setNavPageShower(void (*showNavPage)(int n));

// Gives the six page buttons their idle face and `button`, one of them, the current-page
// face, and stores its 1-based place among the main buttons as the marked page button,
// which the next start marks again.
void highlightPageButton(ButtonElement& button);
// No page button marked, and none stored.
void clearPageButtonMark();

// The handlers the main window binds: the element index of the event picks the element.
void onSearchPanelClick(int elementIndex);
void onComboSelect(int elementIndex);
void onSearchBoxFocus(int elementIndex);
void onSearchBoxKey(int elementIndex, int keyCode);

}  // namespace sonivex
