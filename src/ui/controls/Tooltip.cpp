/*
 * Turns each tooltip operation into messages to one native tooltip window. create makes that
 * window and remembers the owner; the tool calls then go through sendTool, which names a tool by
 * owner window and tool id together, while the colour, width and count calls send to the window
 * directly. The handle sits in a SharedWindow that copies of the object share, and create has to
 * run before tools are added.
 */
#include "ui/controls/Tooltip.h"

#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr DWORD kTooltipExStyle = WS_EX_TOPMOST;
constexpr DWORD kAlwaysTip = TTS_ALWAYSTIP;
constexpr DWORD kBalloon = TTS_BALLOON;

void destroyIfWindow(Hwnd window) {
    if (window && IsWindow(window)) DestroyWindow(window);
}

}  // namespace

TooltipControl::~TooltipControl() { release(); }

// Releasing first lets the old window go when this object was its last holder; the self-assignment
// test keeps that release from dropping the very window about to be shared.
TooltipControl& TooltipControl::operator=(const TooltipControl& other) {
    if (this == &other) return *this;
    release();
    shared_ = other.shared_;
    toolOwner_ = other.toolOwner_;
    return *this;
}

void TooltipControl::release() {
    if (shared_ && shared_.use_count() == 1) destroyIfWindow(shared_->window);
    shared_.reset();
}

// Other holders of the previous window keep it: only this object moves on to the new SharedWindow.
Hwnd TooltipControl::create(Hwnd owner, int balloon) {
    release();
    toolOwner_ = owner;
    const DWORD style = balloon != 0 ? (kAlwaysTip | kBalloon) : kAlwaysTip;
    const Hwnd window = CreateWindowEx(kTooltipExStyle, TOOLTIPS_CLASS, "", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), 0, GetModuleHandle(nullptr), 0);
    shared_ = std::make_shared<SharedWindow>(SharedWindow{window});
    setMaxTipWidth(kMaxTipWidth);
    return window;
}

// Clears the handle inside the shared struct instead of dropping shared_, so getWindow on every
// copy returns null afterwards.
void TooltipControl::destroyWindow() {
    if (!shared_) return;
    destroyIfWindow(shared_->window);
    shared_->window = Hwnd();
}

// SendMessage returns only after the message has been handled, so the stack-held info and the text
// pointer need not outlive this call.
LRESULT TooltipControl::sendTool(UINT msg, std::uintptr_t toolId, const Rect& rect, const std::string* text) {
    TOOLINFO info;
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = toolOwner_;
    info.uId = toolId;
    info.rect = rect;
    info.lpszText = text ? text->c_str() : nullptr;
    return SendMessage(getWindow(), msg, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT TooltipControl::addTool(Rect& rect, bool rectGiven, const std::string& text, std::uintptr_t toolId) {
    if (!rectGiven) GetClientRect(toolOwner_, &rect);
    return sendTool(TTM_ADDTOOLA, toolId, rect, &text);
}

LRESULT TooltipControl::addToolWithRect(const Rect& rect, std::uintptr_t toolId) {
    // The text comes later (updateTipText); an empty one shows nothing meanwhile, where
    // passing the callback marker as text would show the marker's name.
    const std::string none;
    return sendTool(TTM_ADDTOOLA, toolId, rect, &none);
}

LRESULT TooltipControl::deleteTool(std::uintptr_t toolId) { return sendTool(TTM_DELTOOLA, toolId, {}, nullptr); }

void TooltipControl::setToolRect(std::uintptr_t toolId, const Rect& rect) {
    sendTool(TTM_NEWTOOLRECTA, toolId, rect, nullptr);
}

void TooltipControl::updateTipText(std::uintptr_t toolId, const std::string& text) {
    sendTool(TTM_UPDATETIPTEXTA, toolId, {}, &text);
}

int TooltipControl::getToolCount() const { return static_cast<int>(SendMessage(getWindow(), TTM_GETTOOLCOUNT, 0, 0)); }

void TooltipControl::setBackColor(ColorRef colour) {
    SendMessage(getWindow(), TTM_SETTIPBKCOLOR, static_cast<WPARAM>(colour.value), 0);
}

void TooltipControl::setTextColor(ColorRef colour) {
    SendMessage(getWindow(), TTM_SETTIPTEXTCOLOR, static_cast<WPARAM>(colour.value), 0);
}

void TooltipControl::setMaxTipWidth(int width) { SendMessage(getWindow(), TTM_SETMAXTIPWIDTH, 0, width); }

}  // namespace sonivex
