// The message dialog's pool, front end and run: defaults, the icon strip, sizing and
// placing the window, and the modal create that returns when the window has closed.
#include <algorithm>
#include <cmath>

#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/NineGrid.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr const char* kDefaultFace = "宋体";
constexpr const char* kDefaultCountdown = "倒计时：【$】";
constexpr ColorRef kStripSeparator{0xFF00FF};
constexpr GradientRecord kBodyGradient{0xB26600, 60, 0xFFFFFF, 240};
constexpr GradientRecord kBarGradient{0xFFFFFF, 200, 0xB26600, 20};

const DialogButtonSet kButtonSets[] = {
    {3, {"取消", "是", "否"}, {MSGDLG_RESULT_CANCEL, MSGDLG_RESULT_YES, MSGDLG_RESULT_NO}},
    {3, {"放弃", "重试", "忽略"}, {MSGDLG_RESULT_ABORT, MSGDLG_RESULT_RETRY, MSGDLG_RESULT_IGNORE}},
    {2, {"重试", "取消"}, {MSGDLG_RESULT_RETRY, MSGDLG_RESULT_CANCEL, 0}},
    {2, {"是", "否"}, {MSGDLG_RESULT_YES, MSGDLG_RESULT_NO, 0}},
    {2, {"确定", "取消"}, {MSGDLG_RESULT_OK, MSGDLG_RESULT_CANCEL, 0}},
};
constexpr int kButtonSetStyles[] = {MSGDLG_YESNOCANCEL, MSGDLG_ABORTRETRYIGNORE, MSGDLG_RETRYCANCEL, MSGDLG_YESNO,
                                    MSGDLG_OKCANCEL};
const DialogButtonSet kOkOnly{1, {"确定", nullptr, nullptr}, {MSGDLG_RESULT_OK, 0, 0}};

// Space above the message (the caption) and below it (the button bar and a margin).
constexpr int kAroundMessage = 90;

// The desktop's work area: the screen less the panels the window manager keeps free.
Rect workAreaRect() {
    Rect area;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The line that stands for the lines a message too tall for the screen leaves out.
std::string moreLinesLine(std::size_t count) { return "……还有" + std::to_string(count) + "行未显示"; }

// The message cut after as many of its lines as fit `height` with the line that says how
// many more there are; the message itself when it fits or has no line to leave out.
std::string linesThatFit(const std::string& text, const FontSpec& font, int width, int height) {
    const auto fits = [&](const std::string& candidate) {
        return measureTextInRect(candidate, font.face, font.size, font.style, width, 100000).height <= height;
    };
    if (fits(text)) return text;
    std::vector<std::size_t> lineEnds;  // just past each line's '\n'
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        lineEnds.push_back(at + 1);
    if (lineEnds.empty()) return text;
    const std::size_t lines = lineEnds.size() + 1;
    const auto cut = [&](std::size_t kept) { return text.substr(0, lineEnds[kept - 1]) + moreLinesLine(lines - kept); };
    // The most lines kept (at least one, the message's opening) whose cut still fits.
    std::size_t low = 1, high = lineEnds.size();
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(cut(middle)))
            low = middle;
        else
            high = middle - 1;
    }
    return cut(low);
}

// A given font keeps its values; an empty face becomes "宋体" and a size of 0 the default.
FontSpec repairedFont(const std::optional<FontSpec>& given, const FontSpec& fallback) {
    if (!given || (given->face.empty() && given->size == 0)) return fallback;
    FontSpec font = *given;
    if (font.face.empty()) font.face = kDefaultFace;
    if (font.size == 0) font.size = fallback.size;
    return font;
}

}  // namespace

const DialogButtonSet& buttonSetOf(int style) {
    for (std::size_t i = 0; i < std::size(kButtonSetStyles); ++i)
        if ((style & kButtonSetStyles[i]) == kButtonSetStyles[i]) return kButtonSets[i];
    return kOkOnly;
}

// ---- the pool ---------------------------------------------------------------------------------

std::vector<std::unique_ptr<MessageDialog>>& messageDialogs() {
    static std::vector<std::unique_ptr<MessageDialog>> pool = [] {
        std::vector<std::unique_ptr<MessageDialog>> built;
        built.push_back(std::make_unique<MessageDialog>());
        return built;
    }();
    return pool;
}

void buildMessageDialogs() {
    auto& pool = messageDialogs();
    pool.clear();
    pool.push_back(std::make_unique<MessageDialog>());
}

void freeMessageDialogs() { messageDialogs().clear(); }

int findIdleMessageDialog() {
    const auto& pool = messageDialogs();
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (pool[i]->isBusy() == 0) return static_cast<int>(i) + 1;
    return 0;
}

int showMessageDialog(const MessageDialogArgs& given) {
    MessageDialogArgs args = given;
    if (!args.windowOpacity) args.windowOpacity = 230;
    int index = findIdleMessageDialog();
    if (index == 0) {
        messageDialogs().push_back(std::make_unique<MessageDialog>());
        index = static_cast<int>(messageDialogs().size());
    }
    if (!args.windowOption) args.windowOption = 1;
    if (!args.centreIcon) args.centreIcon = 1;
    if (!args.modal) args.modal = 1;
    // Held by the pool's pointer, the dialog stays where it is while nested shows grow it.
    MessageDialog& dialog = *messageDialogs()[static_cast<std::size_t>(index - 1)];
    return dialog.run(args);
}

// ---- one show ---------------------------------------------------------------------------------

void MessageDialog::initMessageDialog() {
    traceConstruction("initMessageDialog", this);
    clearThunkCache();
}

MessageDialog::~MessageDialog() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    clearThunkCache();
}

Thunk MessageDialog::makeThunk(int n, int k) {
    auto cached = thunkCache_.find(n + 6);
    if (cached != thunkCache_.end()) return cached->second;
    ThunkMethod method;
    switch (n) {
        case 1: method = [this](const std::intptr_t* a) { buildContent(Hwnd(a[0])); return std::intptr_t{0}; }; break;
        case 2: method = [this](const std::intptr_t*) { onWindowClosed(); return std::intptr_t{0}; }; break;
        case 3:
        case 4:
        case 5: method = [this, n](const std::intptr_t*) { pressButtonNumber(n - 2); return std::intptr_t{0}; }; break;
        case 6: method = [this](const std::intptr_t*) { countdownTick(); return std::intptr_t{0}; }; break;
        case 7: method = [this](const std::intptr_t* a) { return std::intptr_t{onKeyDown(static_cast<int>(a[1]))}; }; break;
        default: return 0;
    }
    const Thunk thunk = buildMethodThunk(std::move(method), k);
    thunkCache_[n + 6] = thunk;
    return thunk;
}

void MessageDialog::clearThunkCache() {
    for (const auto& [number, thunk] : thunkCache_) freeThunk(thunk);
    thunkCache_.clear();
}

void MessageDialog::prepareIconStrip(const std::string& strip) {
    if (!strip.empty() && hasNineGridMarkers(strip)) {
        iconStrip_ = strip;
        return;
    }
    // Without icons of the caller's, the library's own strip: question, information,
    // warning and error, already joined at magenta separators.
    if (strip.empty()) {
        iconStrip_ = uiLibrary().images.messageIconStrip;
        return;
    }
    std::vector<std::string> icons(4, strip);  // one picture serves every icon kind
    iconStrip_ = joinFramesToStrip(icons, kStripSeparator);
}

void MessageDialog::storeShow(const MessageDialogArgs& args) {
    bodyGradient_ = args.bodyGradient.value_or(kBodyGradient);
    barGradient_ = args.barGradient.value_or(kBarGradient);
    keyUpHandler_ = args.keyUpHandler;
    shownHandler_ = args.shownHandler;
    closingHandler_ = args.closingHandler;
    createdHandler_ = args.createdHandler;
    centreIcon_ = args.centreIcon.value_or(1);
    iconRect_ = args.iconRect;
    iconOffset_ = args.iconOffset;
    result_ = MSGDLG_RESULT_NONE;
    prepareIconStrip(args.iconStrip);
    checkBoxWidth_ = measureText(args.checkBoxCaption, kDefaultFace, 12, 0) + 20;
    countdownTarget_ = args.countdownTarget;
    countdownTemplate_ = args.countdownTemplate.empty() ? kDefaultCountdown : args.countdownTemplate;
    titleFont_ = repairedFont(args.titleFont, {kDefaultFace, 13, 0, 0, 1, 0xFFFFFF, 4});
    messageFont_ = repairedFont(args.messageFont, {kDefaultFace, 14, 0, 0, 1, 0xC0C0C0, 4});
    buttonFont_ = repairedFont(args.buttonFont, {kDefaultFace, 12, 0, 0, 0, 0xFFFFFF, 4});
    messageText_ = args.messageText;
    windowTitle_ = args.windowTitle;
    checkBoxShown_ = args.showCheckBox;
    checkBoxCaption_ = args.checkBoxCaption;
    checkBoxState_ = args.checkBoxChecked ? 1 : 0;
    style_ = args.dialogStyle;
    customCaptions_ = args.customCaptions;
    owner_ = args.ownerWindow;
    countdownLength_ = args.countdownSeconds;
    elapsedSeconds_ = 0;
    // A non-modal run returns before the window closes: the caller's variable would be
    // gone by the time the check box reports, so it is not kept.
    checkResult_ = args.modal.value_or(1) == 1 ? args.checkBoxResult : nullptr;
}

int MessageDialog::run(const MessageDialogArgs& args) {
    if (isBusy() != 0) return MSGDLG_RESULT_NONE;
    running_ = true;
    clearThunkCache();
    storeShow(args);
    const int modal = args.modal.value_or(1);

    double w = checkBoxWidth_ + 20 + 280;
    const double measured = measureText(messageText_, messageFont_.face, messageFont_.size, messageFont_.style) + 88;
    if (measured > w) w = measured;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (w - (screenWidth - 300) > 0.0000001) w = screenWidth - 300;
    if (args.widestWidth > 0 && w > args.widestWidth) w = args.widestWidth;
    // Every box fits the work area, its caption and its buttons on the screen: a message
    // taller than that loses its last lines to a line that says how many there were.
    const Rect area = workAreaRect();
    messageText_ = linesThatFit(messageText_, messageFont_, static_cast<int>(w - 88), area.height() - kAroundMessage);
    const TextSize wrapped = measureTextInRect(messageText_, messageFont_.face, messageFont_.size, messageFont_.style,
                                               static_cast<int>(w - 88), 100000);
    double h = wrapped.height + kAroundMessage;
    if (h < 150) h = 150;

    Rect reference = area;
    if (IsWindow(owner_)) GetWindowRect(owner_, &reference);
    if (args.dialogWidth > 0) w = args.dialogWidth;
    if (args.dialogHeight > 0) h = args.dialogHeight;
    const int width = std::min(static_cast<int>(w), area.width()), height = std::min(static_cast<int>(h), area.height());

    HostCreateArgs create;
    create.owner = owner_;
    // Centred on the owner, or the work area, and moved into the work area where the owner
    // stands near its edge.
    create.x = std::clamp(static_cast<int>(reference.left + (reference.width() - w) / 2), area.left, area.right - width);
    create.y = std::clamp(static_cast<int>(reference.top + (reference.height() - h) / 2), area.top, area.bottom - height);
    create.width = width;
    create.height = height;
    create.title = windowTitle_;
    create.backgroundImage = args.windowImage;
    create.backgroundMode = 3;
    create.backgroundColor = args.backgroundColour == 0 ? 0xFFFFFF : args.backgroundColour;
    create.opacity = args.windowOpacity.value_or(250);
    create.edgeResizing = 0;
    create.modal = modal;
    create.createdHandler = makeThunk(1, 1);
    create.frameBorder = 1;
    create.frameColor = args.borderColour;
    create.roundCorners = args.windowOption.value_or(1);
    create.showEffect = args.showEffect;
    create.closeEffect = args.closeEffect;
    create.titleIcon = args.titleIconImage;
    create.topmost = args.topmost;
    create.taskbarButton = args.showInTaskbar;
    create.captionButtons = 1;
    create.captionStyle = args.captionStyle;
    create.frameStyle = 1;
    create.dblClickBand = -1;
    create.frameAlpha = args.borderAlpha;
    create.frameColor2 = args.borderOptions[0];
    create.frameAlpha2 = args.borderOptions[1];
    create.cornerRadius2 = args.borderOptions[2];
    createResult_ = host_.create(create);
    if (!createResult_) window_ = Hwnd();  // nothing was built: the dialog is idle again
    if (modal != 1) {
        running_ = false;
        return MSGDLG_RESULT_NONE;
    }
    processPendingMessages();
    running_ = false;
    return result_;
}

}  // namespace sonivex
