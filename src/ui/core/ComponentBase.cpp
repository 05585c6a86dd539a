/*
 * Supplies the behaviour that hosts and elements share: stored properties, handler lookup,
 * visibility, callback thunks, a background worker and draw hooks. The object keeps its own
 * fields, while the host table keeps records of hosts and elements, and several methods must
 * update both. Events pass through raiseHandler() to getEventHandler(), which may change the
 * recorded look and ask the parent for a handler. Visibility and draw hooks reach children as
 * messages, not direct calls. The window handle and the indexes must be set first, since methods
 * that find no record leave the table untouched.
 */
#include "ui/core/ComponentBase.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/win/win.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/core/HostTable.h"
#include "ui/core/Records.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

namespace {

// The library's own drawing start-up token; 0 until a start succeeds.
std::uintptr_t libraryGdiplusToken = 0;

}  // namespace

// Hands out one shared object by reference, created on first use, so its routines can be filled in
// from elsewhere. skin() tests each routine before calling it, so either may stay unset.
ShadowWindowSeam& shadowWindowSeam() {
    static ShadowWindowSeam seam;
    return seam;
}

void ComponentBase::initComponentBase() {
    traceConstruction("initComponentBase", this);
    // GDI+ is started once for all components. A failed start leaves the token at 0, so the next
    // component to be initialised tries again.
    if (libraryGdiplusToken != 0) return;
    GdiplusStartupInput input;
    std::uintptr_t token = 0;
    if (GdiplusStartup(&token, &input, nullptr) == GpStatus::Ok) libraryGdiplusToken = token;
}

int ComponentBase::refreshHostIndex() {
    // Looks the window up afresh instead of relying on the stored index; the draw hook methods go
    // through here each time they need the host.
    hostIndex_ = hostTable().indexOfWindow(hwnd_);
    return hostIndex_;
}

// ---- Callbacks ------------------------------------------------------------------------

LRESULT ComponentBase::handleMessage(Hwnd, UINT, WPARAM, LPARAM) { return 0; }
std::intptr_t ComponentBase::paint(int) { return 0; }
std::intptr_t ComponentBase::onTimer(Hwnd, UINT, std::intptr_t, DWORD) { return 0; }
std::intptr_t ComponentBase::onAnimationTimer(Hwnd, UINT, std::intptr_t, DWORD) { return 0; }
std::intptr_t ComponentBase::auxiliaryCallback(std::intptr_t, std::intptr_t, std::intptr_t) { return 0; }
std::intptr_t ComponentBase::filterMessage(Hwnd, UINT, WPARAM, LPARAM) { return 0; }

// More than a lookup: it can change the element's visual state, and it searches upwards when the
// object has no handler of its own. An unknown kind gives 0 and changes nothing.
Routine ComponentBase::getEventHandler(int kind) {
    // Indexed by event kind, with -1 for kinds that leave the look alone: kind 0 gives pressed, 1
    // released, 8 and 14 hot, 9 and 15 normal. If kEventKindCount grows, new places must be filled
    // in, because missing entries become 0, which passes the state >= 0 test.
    static constexpr std::array<int, kEventKindCount> kStateOfKind = {
        VISUAL_STATE_PRESSED, VISUAL_STATE_RELEASED, -1, -1, -1, -1, -1, -1, VISUAL_STATE_HOT,
        VISUAL_STATE_NORMAL,  -1, -1, -1, -1, VISUAL_STATE_HOT, VISUAL_STATE_NORMAL, -1, -1};
    if (kind < 0 || kind >= kEventKindCount) return 0;
    // Asking is enough to change the look, whether or not a handler exists.
    const int state = kStateOfKind[static_cast<std::size_t>(kind)];
    if (state >= 0 && hostIndex_ >= 1 && elementIndex_ >= 1) {
        if (HostRecord* host = hostTable().record(hostIndex_)) {
            if (ElementRecord* record = host->element(elementIndex_)) record->visualState = state;
        }
    }
    const Routine own = handlers_[static_cast<std::size_t>(kind)];
    // These kinds concern this object alone, so a child without such a handler does not run its
    // parent's.
    if (kind == EVENT_DESTROYED || kind == EVENT_WORKER || kind == EVENT_NONE) return own;
    if (own == 0 && parentIndex_ >= 1) {
        const LRESULT inherited = sendElementEvent(parentIndex_, hwnd_, EVT_GET_HANDLER, kind, 0);
        // A reply of -1 is turned into 0, the mark for no handler, so raiseHandler() does not try
        // to call it as a routine.
        return inherited == -1 ? 0 : inherited;
    }
    return own;
}

// An empty result means that no handler was found, which differs from a handler that ran and
// returned 0. The visual state may have changed in both cases.
std::optional<std::intptr_t> ComponentBase::raiseHandler(int kind, std::vector<std::intptr_t> args) {
    const Routine routine = getEventHandler(kind);
    if (routine == 0) return std::nullopt;
    return callRoutine(routine, args);
}

void ComponentBase::callMessageHook(int phase, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The hook listens to a single phase; calls for another phase are dropped, and the hook's
    // result is not used.
    if (messageHook_ == 0 || messageHookPhase_ != phase) return;
    callRoutine(messageHook_, {hwnd_.raw(), elementIndex_, static_cast<std::intptr_t>(msg), wParam, lParam});
}

// ---- Plain geometry (hosts and elements give their own versions) -----------------------

namespace {

// Returns the field after any change, so one call serves as getter and setter. Neither the element
// record nor the screen is touched.
int getOrSet(int& field, std::optional<int> value) {
    if (value) field = *value;
    return field;
}

}  // namespace

int ComponentBase::left(std::optional<int> value, std::optional<int>) { return getOrSet(localLeft_, value); }
int ComponentBase::top(std::optional<int> value, std::optional<int>) { return getOrSet(localTop_, value); }
int ComponentBase::width(std::optional<int> value, std::optional<int>) { return getOrSet(width_, value); }
int ComponentBase::height(std::optional<int> value, std::optional<int>) { return getOrSet(height_, value); }
int ComponentBase::disabled(std::optional<int> value) { return getOrSet(disabled_, value); }
int ComponentBase::visible(std::optional<int> value, std::optional<int>) { return getOrSet(visible_, value); }

std::string ComponentBase::caption(std::optional<std::string> text, std::optional<int>) {
    if (text) caption_ = *text;
    return caption_;
}

// Without a value this only reads visible_. Otherwise it updates the field and the record, passes
// the change to the children, gives up focus if needed and repaints.
int ComponentBase::applyVisibility(std::optional<int> show, std::optional<int> present,
                                   std::optional<int> fromParent) {
    if (elementIndex_ == 0) return 0;
    if (!show) return visible_;
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    ElementRecord* record = host ? host->element(elementIndex_) : nullptr;
    if (!record) return 0;
    if (fromParent.value_or(0) == 1) {
        // An element hidden in its own right stays hidden when its parent is shown. Hide a child
        // directly and selfHidden becomes 1; hiding and showing the parent then ends here, until
        // the child itself is shown again.
        if (record->selfHidden == 1) {
            visible_ = 0;
            record->shown = 0;
            return 0;
        }
        visible_ = *show;
    } else {
        visible_ = *show;
        // Only a direct call changes this mark. A change coming from the parent leaves it alone,
        // so the child's own choice outlasts the parent's hiding.
        record->selfHidden = visible_ == 0 ? 1 : 0;
    }
    record->shown = *show;
    // A copy is walked because the messages run other code, which may change childIndexes_. Each
    // record is also looked up afresh, and a missing one is skipped.
    const std::vector<int> children = childIndexes_;
    for (int child : children) {
        ElementRecord* childRecord = host->element(child);
        if (!childRecord) continue;
        if (childRecord->selfHidden == 0) {
            sendElementEvent(child, hwnd_, WM_SHOWWINDOW, *show == 1 ? 1 : 0, 65536);
        } else {
            // This child was hidden directly, so it is told to hide even when the parent is being
            // shown.
            childRecord->shown = 0;
            sendElementEvent(child, hwnd_, WM_SHOWWINDOW, 0, 65536);
        }
    }
    // A hidden element must not keep the focus; if the host names this one as focused, the focus
    // is set to 0.
    if (visible_ == 0 && sendHostEvent(hwnd_, MSG_HOST_GET_FOCUSED, 0, 0) == elementIndex_) {
        sendHostEvent(hwnd_, MSG_HOST_SET_FOCUSED, 0, 0);
    }
    // The tab control shows and hides its pages itself.
    if (record->classCode != CLASS_TAB_CONTROL) paint(present && *present == 0 ? 0 : 9);
    return visible_;
}

// Fields left empty in v keep their values. Only the object's members are written, not the host or
// element records.
void ComponentBase::setCommonProperties(const CommonProperties& v) {
    if (v.hostLeft) hostLeft_ = *v.hostLeft;
    if (v.hostTop) hostTop_ = *v.hostTop;
    if (v.localLeft) localLeft_ = *v.localLeft;
    if (v.localTop) localTop_ = *v.localTop;
    if (v.width) width_ = *v.width;
    if (v.height) height_ = *v.height;
    if (v.skinEnabled) skinEnabled_ = *v.skinEnabled;
    if (v.skin) skin_ = *v.skin;
    if (v.visible) visible_ = *v.visible;
    if (v.disabled) disabled_ = *v.disabled;
    if (v.createValueA) createValueA_ = *v.createValueA;
    if (v.createValueB) createValueB_ = *v.createValueB;
    if (v.isHost) isHost_ = *v.isHost;
    // The first call brings the count to 1 and so asks for no refresh; from the second on, a host
    // with an enabled skin that is set does.
    ++setCount_;
    // The creating call sets the skin up; later calls on a host ask it to repaint.
    if (skinEnabled_ == 1 && skin_.isSet() == 1 && setCount_ > 1 && isHost_ == 1) {
        sendHostEvent(hwnd_, EVT_SKIN_REFRESH, 0, 0);
    }
}

// ---- Caption, tag, skin -----------------------------------------------------------------

std::string ComponentBase::tagText(std::optional<std::string> tag) {
    // The index may not be known yet, so it is looked up on first need, even when the tag is only
    // read.
    if (hostIndex_ < 1) refreshHostIndex();
    if (tag) tag_ = *tag;
    return tag_;
}

int ComponentBase::skin(StateSkin* copyOut, bool refresh) {
    // The shadow is refreshed only for an existing window that is not layered and whose tag is
    // exactly "0".
    if (refresh && hwnd_ && (GetWindowLong(hwnd_, GWL_EXSTYLE) & WS_EX_LAYERED) == 0 && tag_ == "0") {
        const ShadowWindowSeam& shadow = shadowWindowSeam();
        if (shadow.create) shadow.create(hwnd_, true);
        if (shadow.update) shadow.update(hwnd_, true);
    }
    if (copyOut) *copyOut = skin_;
    // Tells whether the skin is enabled, not whether a copy was made; the copy is filled in either
    // way when copyOut is given.
    return skinEnabled_;
}

// ---- Thunks -----------------------------------------------------------------------------

Thunk ComponentBase::makeFilterThunk() {
    // The thunk turns a plain callback into a call on this object, unpacking the raw words into
    // typed arguments. It holds a bare this pointer, so it must not be called once the object is
    // gone; the same goes for the thunks below.
    return buildMethodThunk([this](const std::intptr_t* a) {
        return filterMessage(Hwnd(a[0]), static_cast<UINT>(a[1]), a[2], a[3]);
    }, 4);
}
Thunk ComponentBase::makeMessageThunk() {
    return buildMethodThunk([this](const std::intptr_t* a) {
        return handleMessage(Hwnd(a[0]), static_cast<UINT>(a[1]), a[2], a[3]);
    }, 4);
}
Thunk ComponentBase::makeTimerThunk() {
    return buildMethodThunk([this](const std::intptr_t* a) {
        return onTimer(Hwnd(a[0]), static_cast<UINT>(a[1]), a[2], static_cast<DWORD>(a[3]));
    }, 4);
}
Thunk ComponentBase::makeAnimationThunk() {
    return buildMethodThunk([this](const std::intptr_t* a) {
        return onAnimationTimer(Hwnd(a[0]), static_cast<UINT>(a[1]), a[2], static_cast<DWORD>(a[3]));
    }, 4);
}
Thunk ComponentBase::makeAuxiliaryThunk() {
    return buildMethodThunk([this](const std::intptr_t* a) { return auxiliaryCallback(a[0], a[1], a[2]); }, 3);
}
Thunk ComponentBase::makePaintThunk() {
    // Three arguments are declared, though only the first is passed on.
    return buildMethodThunk([this](const std::intptr_t* a) { return paint(static_cast<int>(a[0])); }, 3);
}
Thunk ComponentBase::makeHandlerThunk() {
    // Runs the full lookup, so a query through this thunk can change the visual state as well.
    return buildMethodThunk([this](const std::intptr_t* a) { return getEventHandler(static_cast<int>(a[0])); }, 1);
}

// ---- Children ---------------------------------------------------------------------------

int ComponentBase::getChildren(std::vector<int>& out) const {
    out = childIndexes_;
    return static_cast<int>(out.size());
}

int ComponentBase::removeChild(int index) {
    // Only a removal reports 1: a missing index must not read as success.
    auto it = std::find(childIndexes_.begin(), childIndexes_.end(), index);
    if (it == childIndexes_.end()) return 0;
    // Only the list entry goes; the child and its record are not touched here.
    childIndexes_.erase(it);
    return 1;
}

// Lists the siblings of element n that overlap it, highest index first. Without a host, out keeps
// its old content; without element n it is emptied.
int ComponentBase::getOverlappingElements(int n, std::vector<int>& out) {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    if (!host) return 0;
    out.clear();
    const ElementRecord* target = host->element(n);
    if (!target) return 0;
    const Hrgn region = CreateRectRgnIndirect(target->rect);
    for (int f = host->elementCount(); f >= 1; --f) {
        const ElementRecord* other = host->element(f);
        // Hidden or released elements are left out, as are those with a different parent, so
        // neither the element's parent nor its children appear.
        if (f == n || other->shown == 0 || other->released != 0 || other->parentIndex != target->parentIndex) continue;
        // Right and bottom edges do not belong to a region, so neighbours that merely touch are
        // not reported: a target spanning 0 to 100 does not overlap one that starts at 100.
        if (RectInRegion(region, &other->rect)) out.push_back(f);
    }
    // The region belongs to this method, so any new exit after its creation must delete it too.
    DeleteObject(region);
    return static_cast<int>(out.size());
}

// ---- Reset, worker, hooks -------------------------------------------------------------

void ComponentBase::resetMembers() {
    childIndexes_.clear();
    hwnd_ = Hwnd();
    value_ = parentIndex_ = elementIndex_ = 0;
    hostLeft_ = hostTop_ = localLeft_ = localTop_ = width_ = height_ = 0;
    // With setCount_ back at 0, the next setCommonProperties() counts as the creating call again.
    createValueA_ = visible_ = skinEnabled_ = setCount_ = isHost_ = workerOption_ = 0;
    messageHook_ = 0;
    messageHookPhase_ = 0;
    drawHook_ = 0;
    drawHookEnabled_ = 0;
    caption_.clear();
    worker_.stop();
    skin_.clear();
    // Carried across the clearing so that the destroy event can still be raised after a reset.
    const Routine destroyHandler = handlers_[EVENT_DESTROYED];
    handlers_.fill(0);
    handlers_[EVENT_DESTROYED] = destroyHandler;
}

// No interval does nothing, 0 stops the worker and any other number starts it. Only a missing
// worker handler gives -1, so 0 does not tell a start from a stop.
int ComponentBase::runWorker(std::optional<int> interval, std::optional<int> threadFlag) {
    if (!interval) return 0;
    if (*interval == 0) {
        worker_.stop();
        return 0;
    }
    const Routine routine = handlers_[EVENT_WORKER];
    if (routine == 0) return -1;
    worker_.start({hwnd_.raw(), *interval, routine, 1, threadFlag.value_or(0) == 1 ? 1 : 0, elementIndex_});
    return 0;
}

int ComponentBase::workerOption(std::optional<int> value) {
    if (value) workerOption_ = *value;
    return workerOption_;
}

std::intptr_t ComponentBase::setDrawHook(DrawHook routine, std::intptr_t enabled, bool applyToChildren) {
    drawHook_ = routine;
    drawHookEnabled_ = enabled != 0 ? 1 : 0;
    HostRecord* host = hostTable().record(refreshHostIndex());
    if (!host) return drawHookEnabled_;
    if (ElementRecord* record = host->element(elementIndex_)) {
        record->drawHook = routine;
        record->drawHookEnabled = drawHookEnabled_;
        if (applyToChildren) {
            // Copied first, since the messages may change the record's child list during the walk.
            const std::vector<int> children = record->children;
            for (int child : children) {
                sendElementEvent(child, hwnd_, EVT_DRAW_HOOK, routine, drawHookEnabled_);
            }
        }
        // Leaves here so that an element's hook does not also become the host's; the code below
        // runs only when no element record matches.
        return drawHookEnabled_;
    }
    host->drawHook = routine;
    host->drawHookEnabled = drawHookEnabled_;
    if (applyToChildren) {
        // For a host this reaches every element in its table, not just the direct children.
        for (int i = 1; i <= host->elementCount(); ++i) {
            sendElementEvent(host->element(i)->index, hwnd_, EVT_DRAW_HOOK, routine, drawHookEnabled_);
        }
    }
    return drawHookEnabled_;
}

void ComponentBase::setDrawContext(std::optional<int> a, std::optional<int> b, std::optional<int> c,
                                   std::optional<int> d, std::optional<std::string> names) {
    // A context is accepted only while a hook is set and enabled, so setDrawHook() has to come
    // first.
    if (drawHookEnabled_ < 1 || drawHook_ == 0) return;
    HostRecord* host = hostTable().record(refreshHostIndex());
    if (!host) return;
    DrawContext* context = &host->drawContext;
    if (elementIndex_ > 0) {
        ElementRecord* record = host->element(elementIndex_);
        // A missing element record ends the call instead of letting the values land in the host's
        // context.
        if (!record) return;
        context = &record->drawContext;
    }
    // The whole context is replaced: giving only a = 5 stores 5, 0, 0, 0 and empty names, whatever
    // was there before.
    context->values = {a.value_or(0), b.value_or(0), c.value_or(0), d.value_or(0)};
    context->names = names.value_or(std::string());
}

}  // namespace sonivex
