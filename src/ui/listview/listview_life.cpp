// The list view's life: construction, the initialiser, destroy, the deep copy, and the
// road by which a worker's change of the rows reaches the window thread.
#include <mutex>
#include <utility>

#include "platform/win/win.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

// Workers never touch rows: the search and download threads that fill the result list
// hand their changes here, and a hidden window of the window thread runs them from its
// message loop. The window is made on the window thread when a list view is created.
struct ListViewPostBox {
    static constexpr UINT kRunPosted = WM_USER + 0x4C56;
    struct Pending {
        ListViewElement* list = nullptr;
        std::function<void(ListViewElement&)> change;
    };

    static ListViewPostBox& get() {
        static ListViewPostBox box;
        return box;
    }

    void ensureWindow() {
        std::lock_guard lock(mutex);
        if (window && IsWindow(window)) return;
        static const WNDPROC proc = MakeWndProc([](Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == kRunPosted) {
                get().runAll();
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        });
        WNDCLASSEX wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = "SonivexListViewPostBox";
        RegisterClassEx(wc);  // fails harmlessly when the class is registered already
        window = CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, Hwnd(), 0, Hmodule(), 0);
    }

    int post(ListViewElement* list, std::function<void(ListViewElement&)> change) {
        std::lock_guard lock(mutex);
        if (!window) return 0;
        pending.push_back({list, std::move(change)});
        return PostMessage(window, kRunPosted, 0, 0) != 0 ? 1 : 0;
    }

    // Window thread: runs what was posted, in order. A change posted meanwhile waits for
    // its own message.
    void runAll() {
        std::vector<Pending> due;
        {
            std::lock_guard lock(mutex);
            due.swap(pending);
        }
        for (Pending& entry : due) {
            if (entry.list && entry.change) entry.change(*entry.list);
        }
    }

    // A list view that goes drops what is still waiting for it.
    void forget(const ListViewElement* list) {
        std::lock_guard lock(mutex);
        std::erase_if(pending, [list](const Pending& entry) { return entry.list == list; });
    }

    std::mutex mutex;
    std::vector<Pending> pending;
    Hwnd window;
};

ListViewElement::ListViewElement() {
    initComponentBase();
    initElementBase();
    initListViewElement();
}

ListViewElement::~ListViewElement() {
    ListViewPostBox::get().forget(this);
    destroy();
    releaseNative();
}

void ListViewElement::initListViewElement() {
    traceConstruction("initListViewElement", this);
    selectedItems_ = {};
    items_ = {};
    columns_ = {};
}

void ListViewElement::destroy() {
    s_.editOriginalText.clear();
    selectedItems_ = {};
    items_ = {};
    columns_ = {};
    rowTools_.clear();
    tooltip_.destroyWindow();
    buttonSkin_.clear();
}

std::unique_ptr<ListViewElement> ListViewElement::copy() const {
    auto out = std::make_unique<ListViewElement>();
    out->s_ = s_;
    out->selectedItems_ = selectedItems_;
    out->items_ = items_;
    out->columns_ = columns_;
    out->buttonSkin_ = buttonSkin_;
    // The element's buffer DC belongs to the source's record; the copy paints nowhere
    // until the source's host gives it one.
    out->s_.paintDc = Hdc();
    out->s_.rowPaintBusy = out->s_.paintBusy = out->s_.layoutBusy = 0;
    return out;
}

int ListViewElement::postChange(std::function<void(ListViewElement&)> change) {
    if (!change) return 0;
    if (IsMainThread()) {
        change(*this);
        return 1;
    }
    if (!s_.hostWindow) return 0;
    return ListViewPostBox::get().post(this, std::move(change));
}

void ListViewElement::preparePostBox() { ListViewPostBox::get().ensureWindow(); }

// ---- Reading ------------------------------------------------------------------------------

const ListViewItem* ListViewElement::item(int index) const { return validItem(index) ? &at(index) : nullptr; }

const ListViewColumn* ListViewElement::column(int index) const {
    return validColumn(index) ? &columns_[static_cast<std::size_t>(index - 1)] : nullptr;
}

const ListViewCell* ListViewElement::cell(int index, int column) const {
    if (!validItem(index) || column < 2) return nullptr;
    const auto& cells = at(index).cells;
    const auto k = static_cast<std::size_t>(column - 2);
    return k < cells.size() ? &cells[k] : nullptr;
}

RectF ListViewElement::getItemRect(int index) const { return validItem(index) ? at(index).rect : RectF{}; }

RectF ListViewElement::getCellRect(int index, int column) const {
    if (column == 1) return getItemRect(index);
    const ListViewCell* c = cell(index, column);
    return c ? c->rect : RectF{};
}

RectF ListViewElement::columnHeaderRect(int column) const {
    return validColumn(column) ? columns_[static_cast<std::size_t>(column - 1)].headerRect : RectF{};
}

}  // namespace sonivex
