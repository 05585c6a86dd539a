// The engine window's place and visibility, through the window system.
#include "app/core/PlayerEngine.h"
#include "platform/win/win.h"

namespace sonivex {

void PlayerEngine::applyRect() {
    platform::MoveWindow(window(), rect_.x, rect_.y, rect_.width, rect_.height, 1);
}

void PlayerEngine::setEngineWindowParent(platform::Hwnd parent) { platform::SetParent(window(), parent); }

int PlayerEngine::showWindow(int hide, bool given) {
    if (given) platform::ShowWindow(window(), hide != 0 ? platform::SW_HIDE : platform::SW_RESTORE);
    return platform::IsWindowVisible(window());
}

}  // namespace sonivex
