// The scene the tab control tests share: a host on the headless desktop with the library's
// pictures loaded (the close-button strip), a tab control made in it, handlers that write
// what they were called with into one log, and the element's buffer to read pixels from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "ui/containers/TabControl.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {

class TabScene : public HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        initUiLibrary();
    }
    void TearDown() override {
        HostScene::TearDown();
        freeUiLibrary();
        for (std::intptr_t h : handlers_) platform::ReleaseCallable(h);
    }

    // A control at (10, 10) of the host, 300 x 260 unless the arguments say otherwise.
    static TabControlCreateArgs args(platform::Hwnd host) {
        TabControlCreateArgs a;
        a.host = host;
        a.left = 10, a.top = 10;
        return a;
    }
    // Created, its first page named after the first title and one page appended per
    // further title.
    int make(TabControlElement& tab, const std::vector<std::string>& titles, TabControlCreateArgs a) {
        const int index = tab.create(a);
        EXPECT_GT(index, 0);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            if (i == 0) {
                tab.setPage(1, titles[0]);
            } else {
                TabPageArgs page;
                page.title = titles[i];
                tab.addPage(page);
            }
        }
        return index;
    }
    int make(TabControlElement& tab, const std::vector<std::string>& titles) {
        return make(tab, titles, args(window));
    }

    // The titles in page order.
    static std::vector<std::string> titles(const TabControlElement& tab) {
        std::vector<std::string> out;
        for (int n = 1; n <= tab.pageCount(); ++n) out.push_back(tab.getPageTitle(n));
        return out;
    }
    // The pages whose `selected` flag is set.
    static std::vector<int> selectedPages(const TabControlElement& tab) {
        std::vector<int> out;
        for (int n = 1; n <= tab.pageCount(); ++n) {
            if (tab.page(n)->selected != 0) out.push_back(n);
        }
        return out;
    }

    // A handler that logs "<name> <value>..." with the values after the window and the
    // element index, and answers what `answer` says at the time (1 when none is given).
    std::intptr_t handler(const std::string& name, std::function<std::intptr_t()> answer = {}, int argCount = 3) {
        const std::intptr_t h = platform::RegisterCallable(
            [this, name, answer](const std::intptr_t* a, int count) -> std::intptr_t {
                std::string entry = name;
                for (int i = 2; i < count; ++i) entry += " " + std::to_string(a[i]);
                log.push_back(entry);
                return answer ? answer() : 1;
            },
            argCount);
        handlers_.push_back(h);
        return h;
    }

    // Premultiplied ARGB of the element's buffer.
    static std::uint32_t bufferPixel(TabControlElement& tab, int x, int y) {
        const platform::Surface* s = platform::GetDCSurface(tab.paintDc());
        return s ? s->at(x, y) : 0;
    }
    // Host client coordinates of an element point, packed as a mouse message has them.
    static platform::LPARAM at(const TabControlElement& tab, int x, int y) {
        const platform::Rect r = tab.getHostRect();
        return static_cast<platform::LPARAM>(((r.top + y) & 0xFFFF) << 16 | ((r.left + x) & 0xFFFF));
    }
    platform::LRESULT send(const TabControlElement& tab, platform::UINT msg, platform::LPARAM lParam = 0,
                           platform::WPARAM wParam = 0) {
        return sendElementEvent(tab.getIndex(), window, msg, wParam, lParam);
    }

    std::vector<std::string> log;

private:
    std::vector<std::intptr_t> handlers_;
};

}  // namespace sonivex::testing
