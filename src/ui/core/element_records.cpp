// ElementBase: creation, registration in the host, slot reuse and teardown.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/core/ElementBase.h"
#include "ui/core/ElementTimers.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"

namespace sonivex {

using namespace platform;

namespace {

void removeFirst(std::vector<int>& list, int value) {
    const int position = findListPosition(list, value);
    if (position > 0) list.erase(list.begin() + (position - 1));
}

// Frees the seven callbacks the host keeps for a slot, so that nothing reaches an
// element object through a slot it no longer holds.
void releaseSlotThunks(HostRecord& host, int index) {
    for (auto& list : host.elementThunks) {
        if (index < 1 || index > static_cast<int>(list.size())) continue;
        freeThunk(list[static_cast<std::size_t>(index - 1)]);
        list[static_cast<std::size_t>(index - 1)] = 0;
    }
}

// Takes the lowest released record, or appends one; every field starts afresh, so a
// reused slot hands nothing of the torn-down element (font, hook, style, hidden flag,
// tab page, binding) to the next one.
int createElementRecord(HostRecord& host, Hwnd hostWindow, int classCode, const Rect& rect, int parentIndex,
                        int takesFocus, int clipInset, int clipCorner) {
    int index = 0;
    for (int i = 1; i <= host.elementCount() && index == 0; ++i) {
        if (host.element(i)->released == 1) index = i;
    }
    if (index == 0) {
        host.elementRecords.push_back(std::make_unique<ElementRecord>());
        for (auto& list : host.elementThunks) list.push_back(0);
        index = host.elementCount();
    }
    releaseSlotThunks(host, index);
    ElementRecord& r = *host.element(index);
    r = ElementRecord{};
    r.hostWindow = hostWindow;
    r.parentIndex = parentIndex;
    r.index = index;
    r.shown = 1;
    r.takesFocus = takesFocus;
    r.classCode = classCode;
    r.rect = rect;
    r.clipInset = clipInset;
    r.clipCorner = clipCorner;
    return index;
}

// Drops from the z-order the entries of the element's descendants (the direct children's
// own entries too when the flag is set).
void dropDescendantsFromZOrder(HostRecord& host, int element, bool removeDirect) {
    const ElementRecord* record = host.element(element);
    if (!record) return;
    const std::vector<int> children = record->children;
    for (int child : children) {
        for (std::size_t j = 0; j < host.zOrder.size();) {
            if (host.zOrder[j] != child) {
                ++j;
                continue;
            }
            dropDescendantsFromZOrder(host, child, true);
            if (removeDirect) {
                host.zOrder.erase(host.zOrder.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

// The element's last descendant in creation order (the element itself without children).
int lastDescendant(const HostRecord& host, int element) {
    for (int steps = 0; steps <= host.elementCount(); ++steps) {
        const ElementRecord* record = host.element(element);
        if (!record || record->children.empty() || record->children.back() <= 0) return element;
        element = record->children.back();
    }
    return element;
}

}  // namespace

int findListPosition(const std::vector<int>& list, int value) {
    auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin()) + 1;
}

int getElementClassCode(Hwnd hostWindow, int index) {
    HostRecord* host = hostTable().recordOfWindow(hostWindow);
    const ElementRecord* record = host ? host->element(index) : nullptr;
    return record && record->released == 0 ? record->classCode : -1;
}

ElementBase::~ElementBase() { releaseNative(); }

void ElementBase::initElementBase() {
    traceConstruction("initElementBase", this);
    animations_.clear();
    ownThunks_.clear();
}

ElementRecord* ElementBase::record() {
    HostRecord* host = hostRecord();
    ElementRecord* r = host ? host->element(elementIndex_) : nullptr;
    return r && r->object == this ? r : nullptr;
}

HostRecord* ElementBase::hostRecord() {
    if (elementIndex_ < 1 || !moduleGlobalsReady()) return nullptr;
    return hostTable().recordOfWindow(hwnd_);
}

void ElementBase::releaseNative() {
    if (animationTimer_) KillTimer(Hwnd(), animationTimer_);
    animationTimer_ = 0;
    for (auto& own : ownThunks_) freeThunk(own.second);
    ownThunks_.clear();
    // An element object that goes while its host lives leaves a released slot behind,
    // and its children go with it: left alone they would name the freed slot as their
    // parent, and the next element created there would adopt them.
    if (ElementRecord* r = record()) {
        const Hwnd host = hwnd_;
        const int self = elementIndex_;
        HostRecord& h = *hostRecord();
        releaseSlotThunks(h, self);
        for (auto& extra : r->extraThunks) freeThunk(extra.second);
        r->extraThunks.clear();
        r->object = nullptr;
        r->released = 1;
        r->parentIndex = r->index = 0;
        removeFirst(h.elementList, self);
        removeFirst(h.zOrder, self);
        std::erase(h.topList, self);
        if (ElementRecord* parent = h.element(parentIndex_)) removeFirst(parent->children, self);
        const std::vector<int> children = std::exchange(r->children, {});
        for (int child : children) sendElementEvent(child, host, WM_DESTROY, 0, 0);
    }
    if (cursor_) DestroyCursor(cursor_);
    cursor_ = Hcursor();
}

int ElementBase::create(const ElementCreateArgs& args, int classCode, int takesFocus, FirstPaint firstPaint) {
    if (elementIndex_ > 0) return elementIndex_;  // already created: nothing changes
    hostIndex_ = hostTable().indexOfWindow(args.host);
    HostRecord* host = hostTable().record(hostIndex_);
    if (!host) return 0;
    // A parent index outside the records makes a top-level element; one that names a
    // released slot is refused, or the child would point at a slot the next element takes.
    const int parent = args.parentIndex < 0 || args.parentIndex > host->elementCount() ? 0 : args.parentIndex;
    if (parent != 0 && getElementClassCode(args.host, parent) == -1) return 0;
    hwnd_ = args.host;
    parentIndex_ = parent;
    const Rect parentRect = parentHostRect();
    CommonProperties geometry;
    geometry.hostLeft = parentRect.left + args.left;
    geometry.hostTop = parentRect.top + args.top;
    geometry.localLeft = args.left;
    geometry.localTop = args.top;
    geometry.width = args.width.value_or(100);
    geometry.height = args.height.value_or(60);
    if (args.skin) {
        geometry.skinEnabled = 1;
        geometry.skin = args.skin;
    }
    setCommonProperties(geometry);
    setCaptionText(args.caption);
    setBackground(args.backColour.value_or(-1), args.backAlpha);
    const int index =
        registerInHost(args.host, classCode, getHostRect(), parent, takesFocus, args.clipInset, args.clipCorner);
    if (index == 0) {
        hwnd_ = Hwnd();
        parentIndex_ = 0;
        return 0;
    }
    ElementRecord& r = *host->element(index);
    r.shown = r.requestedVisible = args.visible;
    r.disabled = args.disabled;
    visible_ = args.visible;
    disabled_ = args.disabled;
    classCodeText_ = std::to_string(classCode);
    savedHostProc_ = GetProp(args.host, prop::Fc_hProc);
    tagText(std::string(1, '0'));
    linkIntoHost(*host, index, parent);
    if (args.visible == 0) r.selfHidden = 1;
    if (parent >= 1) sendElementEvent(parent, args.host, MSG_ELEM_ADD_CHILD, index, 0);
    if (firstPaint == FirstPaint::AtCreate) paintFirstFrame();
    return index;
}

// Nothing is painted on a host that was never shown: its first show paints every element
// once, so a paint now would only be thrown away.
void ElementBase::paintFirstFrame() {
    if (elementIndex_ < 1) return;
    if (GetProp(hwnd_, prop::Fc_Ckscxswc) == 0 && !IsWindowVisible(hwnd_)) return;
    redraw();
}

// In the drawing order a child comes after its parent's whole family so far (the previous
// sibling's own descendants included), so that a family stays together and a later
// sibling is drawn over an earlier sibling's children; a top-level element goes on top.
void ElementBase::linkIntoHost(HostRecord& host, int index, int parent) {
    ElementRecord& r = *host.element(index);
    ElementRecord* parentRecord = host.element(parent);
    if (!parentRecord) {
        host.zOrder.push_back(index);
        return;
    }
    const int after = lastDescendant(host, parent);
    auto found = std::find(host.zOrder.begin(), host.zOrder.end(), after);
    if (found != host.zOrder.end()) host.zOrder.insert(found + 1, index);
    if (!parentRecord->children.empty() && parentRecord->children.front() == 0) {
        parentRecord->children.front() = index;
    } else {
        parentRecord->children.push_back(index);
    }
    // A child made visible under a hidden parent is not shown.
    if (r.shown != 0 && parentRecord->shown == 0) {
        r.shown = 0;
        visible_ = 0;
    }
}

int ElementBase::registerInHost(Hwnd hostWindow, int classCode, Rect rect, int parentIndex, int takesFocus,
                                int clipInset, int clipCorner) {
    HostRecord* host = hostTable().recordOfWindow(hostWindow);
    if (!host) return 0;
    const int index =
        createElementRecord(*host, hostWindow, classCode, rect, parentIndex, takesFocus, clipInset, clipCorner);
    setParentIndex(parentIndex);
    setIndex(index);
    ElementRecord& r = *host->element(index);
    r.object = this;
    const Thunk thunks[kElementThunkCount] = {makePaintThunk(), makeHandlerThunk(),   makeMessageThunk(),
                                              makeTimerThunk(), makeAnimationThunk(), makeAuxiliaryThunk(),
                                              makeFilterThunk()};
    for (int i = 0; i < kElementThunkCount; ++i) {
        host->elementThunks[static_cast<std::size_t>(i)][static_cast<std::size_t>(index - 1)] = thunks[i];
    }
    if (getElementClassCode(hostWindow, parentIndex) == CLASS_SCROLL_PANEL) {
        sendElementEvent(parentIndex, hostWindow, MSG_ELEM_CHILD_MOVED, index,
                         putScratchRect(1, getLocalRect()));
    }
    return index;
}

void ElementBase::destroyElement() {
    if (elementIndex_ >= 1) sendElementEvent(elementIndex_, hwnd_, WM_DESTROY, 0, 0);
}

void ElementBase::teardown() {
    if (!hwnd_) return;
    if (cursor_) {
        DestroyCursor(cursor_);
        cursor_ = Hcursor();
    }
    const Hwnd host = hwnd_;
    const int self = elementIndex_;
    const int parent = parentIndex_;
    if (parent < 1) visible(0);
    if (parent >= 1) sendElementEvent(parent, host, MSG_ELEM_REMOVE_CHILD, self, 0);
    const std::vector<int> children = childIndexes_;
    for (int child : children) sendElementEvent(child, host, WM_DESTROY, 0, 0);
    cancelAnimation(0);
    killElementTimers(host, self);
    if (animationTimer_) stopTimer(animationTimer_);
    animationTimer_ = 0;
    for (AnimationEntry& entry : animations_) deleteDc(entry.snapshotDc);
    animations_.clear();
    HostRecord* hostRecordPtr = hostTable().recordOfWindow(host);
    ElementRecord* r = hostRecordPtr ? hostRecordPtr->element(self) : nullptr;
    if (r) {
        deleteDc(r->bufferDc);
        r->bufferDc = Hdc();
        dropOneColourPicture(*r);
    }
    if (getElementClassCode(host, parent) == CLASS_SCROLL_PANEL) {
        sendElementEvent(parent, host, MSG_ELEM_CHILD_REMOVED, self, 0);
    }
    if (r) {
        HostRecord& h = *hostRecordPtr;
        r->released = 1;
        r->parentIndex = 0;
        r->index = 0;
        removeFirst(h.elementList, self);
        // The slot is reused by the next element; it must not inherit a place on top.
        std::erase(h.topList, self);
        if (findListPosition(h.zOrder, self) > 0) {
            if (ElementRecord* parentRecord = h.element(parent)) removeFirst(parentRecord->children, self);
            removeFirst(h.zOrder, self);
            dropDescendantsFromZOrder(h, self, false);
        }
        for (auto& extra : r->extraThunks) freeThunk(extra.second);
        r->extraThunks.clear();
        releaseSlotThunks(h, self);
        r->object = nullptr;
    }
    releaseBuffers();
}

void ElementBase::releaseBuffers() {
    for (auto& own : ownThunks_) freeThunk(own.second);
    ownThunks_.clear();
    animations_.clear();
    animationTimer_ = 0;
    extraValue_ = 0;
    fontColour_ = fontSize_ = fontStyle_ = fontGlow_ = fontGlowColour_ = fontGlowRadius_ = 0;
    fontFace_.clear();
    backColour_ = 0;
    backAlpha_ = 0;
    savedHostProc_ = 0;
    cursor_ = Hcursor();
    resetMembers();
}

// ---- Further operations of the element base -------------------------------------------

Thunk ElementBase::makeOwnMethodThunk(int n, int argCount) {
    for (const auto& own : ownThunks_) {
        if (own.first == n) return own.second;
    }
    const Thunk thunk = buildMethodThunk(ownMethod(n), argCount);
    if (thunk != 0) ownThunks_.emplace_back(n, thunk);
    return thunk;
}

int ElementBase::hostListMembership(int mode) {
    HostRecord* host = hostRecord();
    if (!host) return 0;
    const int position = findListPosition(host->elementList, elementIndex_);
    if (mode == 1 && position == 0) host->elementList.insert(host->elementList.begin(), elementIndex_);
    if (mode == 2 && position > 0) host->elementList.erase(host->elementList.begin() + (position - 1));
    return mode == 1 || position > 0 ? 1 : 0;
}

int ElementBase::getZOrderPosition() {
    HostRecord* host = hostRecord();
    zOrderPosition_ = host ? findListPosition(host->zOrder, elementIndex_) : 0;
    return zOrderPosition_;
}

int ElementBase::setCursorFromFile(std::optional<int> standardNumber, std::optional<std::string> path,
                                   Hcursor handle) {
    return setCursor(standardNumber, path, {}, handle);
}

int ElementBase::optionPair(std::optional<int> first, std::optional<int> second) {
    const int nextSecond = second.value_or(optionPair_[1]);
    if (backColour_ != -1 && nextSecond == 0) return 0;
    optionPair_[0] = first.value_or(optionPair_[0]);
    optionPair_[1] = nextSecond;
    return 1;
}

void ElementBase::bindToElement(int value) {
    binding_ = value;
    if (ElementRecord* r = record()) r->bindingValue = value;
}

int ElementBase::resolveHostIndex() {
    const ElementRecord* r = record();
    return r ? r->bindingValue : 0;
}

void ElementBase::setBackground(std::int32_t colour, std::int32_t alpha) {
    backColour_ = colour;
    backAlpha_ = alpha;
}

std::int32_t ElementBase::backColor(std::optional<std::int32_t> colour, std::optional<int> redrawFlag) {
    if (colour) {
        backColour_ = *colour;
        if (redrawFlag.value_or(1) == 1 && elementIndex_ >= 1) redraw();
    }
    return backColour_;
}

std::int32_t ElementBase::backAlpha(std::optional<std::int32_t> alpha, std::optional<int> redrawFlag) {
    if (alpha) {
        backAlpha_ = alpha.value();
        if (redrawFlag.value_or(1) == 1 && elementIndex_ >= 1) redraw();
    }
    return backAlpha_;
}

}  // namespace sonivex
