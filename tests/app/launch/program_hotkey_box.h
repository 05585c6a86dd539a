// The built program's hotkey box opened as a user opens it: on the board's own page, a
// right click on the first tile and "设置快捷键" in its menu; and what its field shows. On
// the plain desktop (HotkeyBoxDesktop), or on a desktop the base gives (a sound server's).
#pragma once

#include <algorithm>
#include <vector>

#include "program_desktop.h"

namespace sonivex::launchtest {

template <class Base>
class HotkeyBoxOn : public Base {
protected:
    using Base::dpy_;
    using Base::onScreen;
    using Base::pageArea;
    static constexpr int kLocalPage = 2;
    // The first tile of the board's own page, and the sound menu's "设置快捷键".
    static constexpr int kTileX = 140, kTileY = 88;
    static constexpr int kSoundMenuItems = 7, kRenameItem = 4, kSetHotkeyItem = 5, kItemHeight = 30;
    // The inside of the box's field, its border left out.
    static constexpr Box kField{83, 78, 327, 100};

    // The hotkey box of the first tile, opened from its menu, once it has the keyboard; 0
    // when it never showed or never took it. Its place is kept in box_.
    ::Window openHotkeyBox() { return openTileBox(kSetHotkeyItem); }
    // The box that the first tile's menu item `item` opens, as openHotkeyBox.
    ::Window openTileBox(int item) {
        const ::Window menu =
            this->rightClickMenu(main_, at_.left + kTileX, at_.top + kTileY, kSoundMenuItems * kItemHeight);
        if (!menu) return 0;
        const Box m = onScreen(menu);
        const int top = m.top + (m.height() - kSoundMenuItems * kItemHeight) / 2;
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        this->clickAt((m.left + m.right) / 2, top + (item - 1) * kItemHeight + kItemHeight / 2);
        const ::Window box = this->newWindow(before, 10000);
        if (!box || !sxtest::waitFor([&] { return this->focusWithin(box); }, 10000)) return 0;
        // Where it stands once the manager has put it where the box asked: kwin hands the
        // keyboard to a new box while it is still a stub at the screen's corner.
        box_ = this->placed(box);
        boxWindow_ = box;
        return box;
    }
    // Where the box stands now while it shows (a box dragged on a loaded machine may still
    // be on its way when the drag is over), else where it stood.
    Box boxNow() { return this->viewable(boxWindow_) ? onScreen(boxWindow_) : box_; }
    // The box's field as the screen shows it.
    std::vector<unsigned long> field() { return pageArea(boxNow(), kField); }
    // Whether the field comes to show a combination other than `before` (far more ink than a
    // caret's column) within 10 s.
    bool fieldShowsNew(const std::vector<unsigned long>& before) {
        return sxtest::waitFor([&] {
            const std::vector<unsigned long> now = field();
            const auto inked = std::count_if(now.begin(), now.end(), [](unsigned long p) { return (p & 0xFF) < 0x80; });
            return now != before && inked >= 20;
        }, 10000);
    }

    ::Window main_ = 0;
    Box at_;
    Box box_;
    ::Window boxWindow_ = 0;  // the box opened last
};

using HotkeyBoxDesktop = HotkeyBoxOn<ProgramDesktop>;

}  // namespace sonivex::launchtest
