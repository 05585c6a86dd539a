/*
 * Writes the message to stderr, which is unbuffered, so it is out before the abort.
 */
#include "FuzzFields.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
