// What the processor can do beyond the build's baseline, asked once. A routine with a wide
// form checks here at the call rather than having the loader pick a clone: a clone's
// resolver runs before a sanitizer's runtime is up.
#pragma once

namespace platform {

// Whether the processor has AVX2 (false off x86-64).
bool hasAvx2();

}  // namespace platform
