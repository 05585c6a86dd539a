#include "app/globals/AppGlobals.h"

#include <memory>
#include <new>
#include <type_traits>

#include "ui/containers/MessageDialog.h"

namespace sonivex {

namespace {

// The objects live in storage of their own, so that the teardown can end each row's
// lifetime in construction order; a destructor of the whole record would run them in
// reverse.
AppGlobals*& built() {
    static AppGlobals* objects = nullptr;
    return objects;
}

constexpr std::align_val_t kAlignment{alignof(AppGlobals)};

template <typename T>
struct IsArray : std::false_type {};
template <typename T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// One row: an array element by element from the first, anything else whole.
template <typename T>
void releaseRow(T& row) {
    if constexpr (IsArray<T>::value) {
        std::destroy(row.begin(), row.end());
    } else {
        std::destroy_at(&row);
    }
}

// The address of skinIcons, after which the message-dialog pool is released.
void releaseRows(AppGlobals& g) {
#define SX_RELEASE_ROW(name)                               \
    releaseRow(g.name);                                    \
    if (static_cast<void*>(&g.name) == &g.skinIcons) freeMessageDialogs();
    SX_APP_GLOBAL_ROWS(SX_RELEASE_ROW)
#undef SX_RELEASE_ROW
}

}  // namespace

AppGlobals& globals() { return *built(); }

bool globalsBuilt() { return built() != nullptr; }

void initGlobals() {
    if (built()) return;
    void* storage = ::operator new(sizeof(AppGlobals), kAlignment);
    built() = new (storage) AppGlobals;
}

void freeGlobals() {
    AppGlobals* g = built();
    if (!g) return;
    // Cleared first: nothing reached from a destructor may take the objects for built.
    built() = nullptr;
    releaseRows(*g);
    // Every member's lifetime has ended row by row; the record itself has nothing more
    // to release, so its storage is handed back without running its destructor again.
    ::operator delete(static_cast<void*>(g), kAlignment);
}

}  // namespace sonivex
