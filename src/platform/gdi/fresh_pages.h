// Pictures drawn on for the first time. A new large picture's pixels are memory the system
// has not given yet: the first drawing that covers it takes a page fault for every page it
// writes, several times the cost of the writing itself. A drawing that is about to cover a
// picture whole has its pages given in one request first, when most of them are still
// missing; pages already there are left alone, since asking again for them costs as much
// as writing them.
#pragma once

#include <cstddef>

namespace platform {

// The system's page size in bytes.
std::size_t pageBytes();

// How many of the whole pages inside `bytes` from `pixels` the system has not given yet.
std::size_t absentPages(const void* pixels, std::size_t bytes);

// Are at least a quarter of the pages of `bytes` from `pixels` absent? A block whose last
// page is there is taken as drawn on before, for the cost of asking about one page.
bool mostlyAbsent(const void* pixels, std::size_t bytes);

// Has the pages of `bytes` from `pixels` given at once when they are mostly absent. For a
// block that is about to be written whole.
void prepareFreshPages(void* pixels, std::size_t bytes);

}  // namespace platform
