// Message numbers, styles and codes of the window system, with the values Win32 gives
// them, since stored records and the component library compare against the numbers.
#pragma once

#include "platform/types.h"

namespace platform {

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
// The low word of wParam carries the WA_* code and the high word tells whether the window is
// minimised, so compare the low word: a whole wParam of 0x00010001 is WA_ACTIVE for a minimised
// window.
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
// The length leaves out the terminating zero, while the size passed with WM_GETTEXT counts it: a
// text of length 5 needs a size of 6, or its last character is cut.
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYOPEN = 0x0013;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
// Win32 hands this to the message loop and not to a window procedure: GetMessage returns 0 for it.
// `State` keeps it as `quitPosted` and `quitCode`, apart from the `posted` queue.
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
// WM_SHOWWINDOW's lParam when an owned popup goes and comes with its minimised owner.
inline constexpr LPARAM SW_PARENTCLOSING = 1;
// Despite the SW_ prefix these are reasons and not ShowWindow commands: 1 and 3 are also
// SW_SHOWNORMAL and SW_SHOWMAXIMIZED, so passing one to ShowWindow would compile and show the
// window in another way.
inline constexpr LPARAM SW_PARENTOPENING = 3;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
// Sent before the change, with a WINDOWPOS the handler may edit; WM_WINDOWPOSCHANGED reports the
// outcome. In Win32 the default procedure derives WM_MOVE and WM_SIZE from the latter, so a
// handler that swallows it gets neither.
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
// Refusal is told differently by the two creation messages: here a zero answer stops the creation,
// while for WM_CREATE zero means go on and -1 stops it.
inline constexpr UINT WM_NCCREATE = 0x0081;
// The last message of a window's life: once it has been sent `Window::alive` is false. State tied
// to the window can be released here, but not at WM_DESTROY, after which messages still arrive.
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
// The Alt forms lie 4 above the plain ones: WM_KEYDOWN 0x0100 becomes 0x0104, and WM_CHAR 0x0102
// becomes 0x0106.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
// Each button has three numbers in a row: down, up, double-click. For the right button that is
// 0x0204, 0x0205 and 0x0206, so down + 2 is the double-click. The buttons go left, right, middle.
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Unlike the button messages its lParam holds screen coordinates, and the turn is the signed high
// word of wParam; read as unsigned, a turn of -120 would become 65416.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_SIZING = 0x0214;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_IME_CHAR = 0x0286;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_HOTKEY = 0x0312;
// Numbers from here on belong to the window class, so they mean something only together with the
// window they are sent to: 0x0401 is TTM_ACTIVATE for a tooltip and may be anything for another
// class.
inline constexpr UINT WM_USER = 0x0400;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is zero and cannot be found with a mask: an overlapped window is one that has
// neither this bit nor WS_CHILD.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME (0x00800000 + 0x00400000). Test with `(style & WS_CAPTION) ==
// WS_CAPTION`; a plain non-zero test also accepts a window with just a border.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;

inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
// Extended styles reuse the bits of the plain ones: this is WS_THICKFRAME's value and
// WS_EX_LAYERED is WS_SYSMENU's. Test them against `exStyle`, not `style`.
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;

// GetWindowLong / GetClassLong indexes.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
// Class and window indexes overlap: -12 is GWL_ID for GetWindowLong and the cursor here, so an
// index is valid only with its own family of calls.
inline constexpr int GCL_HCURSOR = -12;
inline constexpr int GCL_HICON = -14;
inline constexpr int GCL_HBRBACKGROUND = -10;
inline constexpr int GCL_WNDPROC = -24;
inline constexpr int GCL_STYLE = -26;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
// The NO flags switch parts of the call off, so flags of 0 move, size, restack and activate at
// once. To change the z-order alone, pass SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE, 0x0013.
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
// Special insert-after values of SetWindowPos.
inline constexpr std::intptr_t HWND_TOP_VALUE = 0;
inline constexpr std::intptr_t HWND_BOTTOM_VALUE = 1;
inline constexpr std::intptr_t HWND_TOPMOST_VALUE = -1;
inline constexpr std::intptr_t HWND_NOTOPMOST_VALUE = -2;
inline const Hwnd HWND_TOP{HWND_TOP_VALUE};
inline const Hwnd HWND_BOTTOM{HWND_BOTTOM_VALUE};
inline const Hwnd HWND_TOPMOST{HWND_TOPMOST_VALUE};
inline const Hwnd HWND_NOTOPMOST{HWND_NOTOPMOST_VALUE};

// System commands.
inline constexpr WPARAM SC_SIZE = 0xF000;
// In WM_SYSCOMMAND the low four bits of wParam are not part of the command; mask with 0xFFF0
// before comparing. SC_SIZE plus WMSZ_BOTTOMRIGHT is 0xF008, and masked it is 0xF000 again.
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Sizing edges (WMSZ_*), hit-test codes.
inline constexpr int WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5,
                     WMSZ_BOTTOM = 6, WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8;
// The border codes follow the order of WMSZ_*, 9 higher: HTLEFT 10 gives WMSZ_LEFT 1 and
// HTBOTTOMRIGHT 17 gives WMSZ_BOTTOMRIGHT 8. Renumbering either list breaks that conversion.
inline constexpr int HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12,
                     HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17;

// Mouse key-state mask of mouse messages: buttons, Shift and Ctrl only.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
// These are bits, not virtual keys: 0x0004 is MK_SHIFT here but VK_MBUTTON among the keys. Alt has
// no bit, so its state must come from the key state.
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual keys.
inline constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_BACK = 0x08, VK_TAB = 0x09,
                     VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B,
                     VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
                     VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E,
                     VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
                     VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F12 = 0x7B, VK_LSHIFT = 0xA0,
                     VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
                     VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
                     VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

// Activation codes, mouse-activation answers.
inline constexpr int WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
inline constexpr LRESULT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;

// PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// TrackMouseEvent.
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
// Combined with the requests it withdraws: TME_CANCEL | TME_HOVER ends the hover request and
// leaves a leave request standing.
inline constexpr DWORD TME_CANCEL = 0x80000000;
// A marker for the system's hover time, to be replaced before any deadline is computed; taken as
// milliseconds it would be nearly 50 days.
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

// Input method.
inline constexpr DWORD GCS_COMPSTR = 0x0008;
inline constexpr DWORD GCS_RESULTSTR = 0x0800;
inline constexpr DWORD CFS_DEFAULT = 0x0000;
inline constexpr DWORD CFS_POINT = 0x0002;
inline constexpr DWORD CFS_FORCE_POSITION = 0x0020;
inline constexpr DWORD CFS_CANDIDATEPOS = 0x0040;
inline constexpr DWORD CFS_EXCLUDE = 0x0080;
// Returned in place of a byte count, so check the sign before using the result as a size: -1
// turned into an unsigned size is the largest there is.
inline constexpr long IMM_ERROR_NODATA = -1;
inline constexpr long IMM_ERROR_GENERAL = -2;

// Tooltip control (the common control's window class, styles, tool flags and messages).
inline constexpr const char* TOOLTIPS_CLASS = "ToolTips_class32";
inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;
inline constexpr DWORD TTS_BALLOON = 0x40;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
inline constexpr UINT TTM_DELTOOLA = WM_USER + 5;
inline constexpr UINT TTM_NEWTOOLRECTA = WM_USER + 6;
inline constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;
inline constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
inline constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
inline constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
// The smallest int, a marker and not a coordinate. Resolve it before doing arithmetic: subtracting
// even 1 overflows.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Layered windows.
inline constexpr DWORD ULW_COLORKEY = 0x01;
inline constexpr DWORD ULW_ALPHA = 0x02;
inline constexpr DWORD ULW_OPAQUE = 0x04;

// GetAncestor.
inline constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;

// SystemParametersInfo, GetSystemMetrics.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37;

// Standard cursors.
inline constexpr int IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
                     IDC_UPARROW = 32516, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644,
                     IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649,
                     IDC_HELP = 32651;

// Modifier codes of the global-hotkey facility, as the program's hotkey records keep them.
inline constexpr int HOTKEY_CTRL = 1, HOTKEY_SHIFT = 2, HOTKEY_ALT = 4;

// Results of MsgWaitForMultipleObjects.
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// The same number as WAIT_FAILED, but a timeout and not a result. Added to a 32-bit clock it wraps
// to one millisecond ago, so handle it before computing a deadline.
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

}  // namespace platform
