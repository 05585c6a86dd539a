/*
 * Points a caller's element variable at an object some host already holds, and later puts the
 * caller's own object back. bindToElement swaps the pointer through attachToElement and notes the
 * displaced object twice, in the element now pointed at and in its record; unbindElement reads
 * that note, clears both places and restores the pointer. Nothing is created or deleted on the
 * way, only pointers move. Hosts and elements are numbered from 1 in the shared host table.
 */
#include "ui/core/ElementBinding.h"

#include "ui/core/ElementBase.h"
#include "ui/core/HostTable.h"

namespace sonivex {

using namespace platform;

ElementBase* liveElementObject(std::intptr_t n) {
    if (n == 0) return nullptr;
    for (int h = 1; h <= hostTable().count(); ++h) {
        const HostRecord* host = hostTable().record(h);
        if (host->freed == 1) continue;
        for (int i = 1; i <= host->elementCount(); ++i) {
            // The number is only compared with object addresses, never followed, so one that
            // matches no live object simply gives null.
            const ElementRecord* e = host->element(i);
            if (e->released == 0 && e->object && reinterpret_cast<std::intptr_t>(e->object) == n) return e->object;
        }
    }
    return nullptr;
}

ElementBase* attachToElement(ElementBase*& variable, Hwnd window, std::intptr_t n) {
    ElementBase* previous = variable;
    HostRecord* host = hostTable().recordOfWindow(window);
    // With 5 elements, 1 to 5 are indexes, while 6 is looked up as an object address.
    const bool isIndex = host && n >= 1 && n <= host->elementCount();
    if (host && !isIndex && (n == 0 || n == -1)) return nullptr;
    ElementBase* object = nullptr;
    if (isIndex) {
        const ElementRecord* e = host->element(static_cast<int>(n));
        object = e->released == 0 ? e->object : nullptr;
    } else {
        object = liveElementObject(n);
    }
    if (!object) return nullptr;
    variable = object;
    return previous;
}

int setObjectChecked(ElementBase*& variable, ElementBase* object) {
    if (!object) return 0;
    variable = object;
    return 1;
}

ElementBase* bindToElement(ElementBase*& variable, Hwnd window, std::intptr_t n) {
    // Undoes an earlier binding first, so that the object noted below is the caller's own.
    if (variable && variable->boundObject()) setObjectChecked(variable, variable->boundObject());
    ElementBase* own = attachToElement(variable, window, n);
    if (!own || !variable) return own;
    variable->setBoundObject(own);
    if (ElementRecord* r = variable->record()) r->boundVariableObject = own;
    return own;
}

int unbindElement(ElementBase*& variable, int n) {
    if (!variable) return 0;
    variable->getHostIndex();
    const int index = variable->getIndex() > 0 ? variable->getIndex() : n;
    HostRecord* host = hostTable().recordOfWindow(variable->getHwnd());
    ElementRecord* r = host ? host->element(index) : nullptr;
    ElementBase* own = r ? r->boundVariableObject : variable->boundObject();
    if (r) r->boundVariableObject = nullptr;
    variable->setBoundObject(nullptr);
    // With no noted object the variable stays as it is and the result is 0.
    return setObjectChecked(variable, own);
}

int ElementBase::getHostIndex() {
    if (hostIndex_ <= 0 || hostIndex_ > hostTable().count()) refreshHostIndex();
    return hostIndex_;
}

}  // namespace sonivex
