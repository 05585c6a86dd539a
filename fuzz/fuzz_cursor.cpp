// Cursor files (.cur, .ico directories and animated .ani cursors) as a skin ships them: the
// whole input is the file, loaded from a file by the window system and handed as bytes to
// an element's cursor.
#include <cstdint>
#include <string_view>

#include "FuzzFields.h"
#include "TempFile.h"
#include "platform/win/win.h"
#include "ui/core/ElementCursor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const platform::Hcursor cursor = platform::LoadCursorFromFile(fuzz::scratchFile(bytes, ".cur")))
        fuzz::check(platform::DestroyCursor(cursor) != 0, "a loaded cursor cannot be destroyed");
    if (const platform::Hcursor cursor = sonivex::cursorFromBytes(bytes))
        fuzz::check(platform::DestroyCursor(cursor) != 0, "a cursor made from bytes cannot be destroyed");
    return 0;
}
