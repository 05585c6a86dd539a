// The skin shadow window: a layered, click-through pop-up of class "FCckyy" that a host
// with a set skin and no layered mode of its own has around it. It is w pixels larger on
// every side (w = the skin's border width), paints the host's skin state 0 around a hole
// of the host's size, and follows the host's moves, sizes and visibility.
//
// Properties: on the host "Yyck_yyWxck" names the shadow; on the shadow "Yyck_yyfck"
// names the host, "Yyck_yykd" the width, "Yyck_yyysd" the corner radius and
// "Yyck_txbkzz" the address of the skin to draw. That address is never dereferenced on
// trust: the painter draws only the skin of the live host record that the shadow names,
// and only when its address is the one stored.
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/win/Callables.h"

namespace sonivex {

class StateSkin;

inline constexpr const char* kShadowClassName = "FCckyy";

// Without a set skin: the host's existing shadow or 0, nothing else. Otherwise makes the
// shadow once per host and links it; returns it.
platform::Hwnd createShadowWindow(platform::Hwnd host, const StateSkin& skin, bool visible);
// Relinks the skin, width and radius; with repaint, paints the shadow again.
void updateShadowWindow(platform::Hwnd host, const StateSkin& skin, bool repaint);
// Show mode (showMode != 0): shown without activation beside a visible host, hidden
// otherwise (without force, a visible shadow beside a visible host is left alone). Move
// mode: the host's window rectangle grown by the width on every side.
void syncShadowWindow(platform::Hwnd host, int force, int showMode);

platform::LRESULT shadowWindowProc(platform::Hwnd shadow, platform::UINT msg, platform::WPARAM wParam,
                                   platform::LPARAM lParam);
platform::WNDPROC shadowWindowProcEntry();
void placeShadowWindow(platform::Hwnd shadow);
void paintShadowWindow(platform::Hwnd shadow);

// Lets the component base create and refresh shadows (its skin operations).
void installShadowWindowSeam();
// The class name registered at start-up ("FCckyy" unless that was taken, then with the
// procedure appended).
std::string& shadowClassName();

}  // namespace sonivex
