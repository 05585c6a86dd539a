// Names of a test folder that hold something a new file must never take or follow: another
// program's file ("taken"), a dangling link whose target must not be made, a link to that file.
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/temp_folder.h"

namespace testutil {

inline std::vector<std::string> plantTakenNames(const TempFolder& dir) {
    std::ofstream(dir / "taken") << "someone's";
    const bool planted = ::symlink("made-through-link", (dir / "dangling").c_str()) == 0 &&
                         ::symlink("taken", (dir / "link").c_str()) == 0;
    return planted ? std::vector<std::string>{"taken", "dangling", "link"} : std::vector<std::string>{};
}

}  // namespace testutil
