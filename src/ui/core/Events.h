// Events: the kinds a component raises to the application's handler routines, the codes
// that reach an element or a host, and the calls that deliver them. Element and host
// events are synchronous calls through the thunks the host record keeps, not posted
// messages; a handler may itself send further codes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/types.h"

namespace sonivex {

// Event kinds; a component keeps one handler routine per kind.
enum EventKind : int {
    EVENT_LEFT_DOWN = 0,
    EVENT_LEFT_UP = 1,
    EVENT_RIGHT_DOWN = 2,
    EVENT_RIGHT_UP = 3,
    EVENT_CLICK = 4,
    EVENT_DOUBLE_CLICK = 5,
    EVENT_RIGHT_DOUBLE_CLICK = 6,
    EVENT_NONE = 7,
    EVENT_MOUSE_ENTER = 8,
    EVENT_MOUSE_LEAVE = 9,
    EVENT_KEY_DOWN = 10,
    EVENT_KEY_UP = 11,
    EVENT_RESIZED = 12,
    EVENT_MOVED = 13,
    EVENT_FOCUS = 14,
    EVENT_FOCUS_LOST = 15,
    EVENT_DESTROYED = 16,  // not inherited from parents
    EVENT_WORKER = 17,     // run by the worker, not raised; not inherited
};
inline constexpr int kEventKindCount = 18;

// Private codes of the host window procedure.
inline constexpr platform::UINT MSG_HOST_SET_FOCUS = 1160;
inline constexpr platform::UINT MSG_HOST_GET_FOCUS = 1165;
inline constexpr platform::UINT MSG_HOST_REDRAW = 1166;
inline constexpr platform::UINT MSG_HOST_GET_HOVER = 1184;
inline constexpr platform::UINT MSG_HOST_GET_FOCUSED = 1186;
inline constexpr platform::UINT MSG_HOST_SET_FOCUSED = 1187;
inline constexpr platform::UINT EVT_CURSOR_QUERY = 97545;
inline constexpr platform::UINT EVT_REDRAW_STATE = 97546;
inline constexpr platform::UINT EVT_FOCUS_AND_ACTIVATE = 97560;
inline constexpr platform::UINT EVT_SKIN_REFRESH = 97571;
// A WM_PAINT with wParam 0 and this lParam sent to a host means a full redraw.
inline constexpr platform::LPARAM HOST_PAINT_FULL = 5;

// Codes an element acts on (besides Windows messages by their numbers).
enum ElementCode : platform::UINT {
    MSG_ELEM_SET_BACKGROUND = 1150,
    MSG_ELEM_GET_BACK_COLOR = 1151,
    MSG_ELEM_GET_BACK_ALPHA = 1152,
    MSG_ELEM_ADD_CHILD = 1153,
    MSG_ELEM_GET_HOST_RECT = 1154,
    MSG_ELEM_IS_VISIBLE = 1155,
    MSG_ELEM_REMOVE_CHILD = 1157,
    MSG_ELEM_GET_LOCAL_RECT = 1158,
    MSG_ELEM_PRESENT = 1162,
    MSG_ELEM_CHILD_MOVED = 1181,
    MSG_ELEM_CHILD_REMOVED = 1182,
    MSG_ELEM_CAPTION_CHANGED = 1183,
    MSG_ELEM_FONT_CHANGED = 1188,
    MSG_ELEM_GET_WIDTH = 2977,
    MSG_ELEM_GET_HEIGHT = 7792,
    MSG_ELEM_DESTROY = 9750,
    MSG_ELEM_GET_CHILDREN = 9751,
    MSG_ELEM_RESIZE = 9975,
    MSG_ELEM_MOVE = 99750,
    EVT_IS_CREATED = 97520,
    EVT_SET_CAPTION = 97521,
    EVT_SET_BACK_COLOR = 97522,
    EVT_SET_CURSOR = 97524,
    EVT_GET_CAPTION = 97525,
    EVT_SET_VISIBLE = 97526,
    EVT_GET_TAG = 97527,
    EVT_SET_TAG = 97528,
    EVT_SET_SPARE_VALUE = 97529,
    EVT_GET_SPARE_VALUE = 97530,
    EVT_GET_CURSOR = 97532,
    EVT_GET_SPARE_TEXT1 = 97533,
    EVT_SET_SPARE_TEXT1 = 97534,
    EVT_SET_BACK_ALPHA = 97535,
    EVT_CLASS_TEXT = 97536,
    EVT_GET_SPARE_TEXT2 = 97537,
    EVT_SET_SPARE_TEXT2 = 97538,
    EVT_GET_SPARE_TEXT3 = 97539,
    EVT_SET_SPARE_TEXT3 = 97540,
    EVT_SET_TOP_HEIGHT = 97541,
    EVT_SET_LEFT_WIDTH = 97542,
    EVT_SET_HEIGHT = 97543,
    EVT_SET_WIDTH = 97544,
    EVT_SET_LEFT = 97547,
    EVT_SET_TOP = 97548,
    EVT_IS_SHOWN = 97551,
    EVT_GET_BACK_COLOR = 97552,
    EVT_GET_BACK_ALPHA = 97553,
    EVT_GET_LEFT = 97555,
    EVT_GET_TOP = 97556,
    EVT_SET_CURSOR_FILE = 97559,
    EVT_GET_HANDLER = 97561,
    EVT_APPLY_VISIBILITY = 97562,
    EVT_SET_WHEEL_TO_PARENT = 97563,
    EVT_OPTION_FIRST = 97564,
    EVT_SET_FOCUS = 97570,
    EVT_GET_OPTION_SECOND = 97572,
    EVT_MAKE_THUNK = 97573,
    EVT_DRAW_HOOK = 97574,
    EVT_GET_OBJECT_POINTER = 97575,
    EVT_GET_VARIABLE_ADDRESS = 97576,
    EVT_GET_OBJECT_ADDRESS = 97577,
    EVT_VISIBILITY_CHANGED = 97578,
    EVT_SET_HOST_LEFT = 97579,
    EVT_SET_HOST_TOP = 97580,
    EVT_SET_HOST_WIDTH = 97581,
    EVT_SET_HOST_HEIGHT = 97582,
    EVT_SET_HOST_FLAGS = 97583,
    EVT_CREATE_BUFFER = 97584,
    EVT_FONT_REFRESH = 97589,
    EVT_PRESENT = 97593,
    EVT_GET_ZORDER = 97594,
    EVT_BLEND_TO_DC = 97595,
    EVT_VALUE = 97598,
    EVT_MAKE_THUNK2 = 97599,
    EVT_APPLY_CURSOR = 97604,
    EVT_GET_SELF_ADDRESS = 97605,
    EVT_GET_TAB_PAGE = 97606,
};

// Modifier bits of mouse and key events: 1 Ctrl, 2 Shift, 4 Alt, as the keys stand now.
int modifierBits();

// Calls a routine with the values as its parameters, first value first; 0 for none.
std::intptr_t callRoutine(std::intptr_t routine, const std::vector<std::intptr_t>& args);

// Delivers a code to element `elementIndex` of the host window through the element's
// message thunk; -1 (and nothing called) when the window is no host or the index names
// no element. An element with a state style is redrawn after mouse presses, releases,
// hovers and leaves.
// The first value with which a direct call of EVT_DRAW_HOOK asks its receiver to pass the
// hook on to its elements. Window handles are positive, so a message for a window never
// carries it, whatever the window's handle.
inline constexpr std::intptr_t kPassDrawHookOn = -1;
platform::LRESULT sendElementEvent(int elementIndex, platform::Hwnd hostWindow, platform::UINT code,
                                   platform::WPARAM wParam, platform::LPARAM lParam,
                                   std::optional<std::intptr_t> firstValue = {});
// The same for the host window's own procedure; -1 when the window is no host.
platform::LRESULT sendHostEvent(platform::Hwnd hostWindow, platform::UINT code, platform::WPARAM wParam,
                                platform::LPARAM lParam, std::optional<std::intptr_t> firstValue = {});
// 1 when the element (or, for an index outside the host's elements, the host) has a
// state style in force.
int hasStateStyle(int hostIndex, int elementIndex);

}  // namespace sonivex
