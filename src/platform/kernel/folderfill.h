// Filling a folder with copies of the files a program ships, with one wait on the disk.
#pragma once

#include <string_view>

namespace platform {

// The name of the staging folder beside `gbkTargetFolder` that a fill works in.
inline constexpr std::string_view kFillStagingSuffix = ".filling";

// Copies every file of `gbkSourceFolder` whose name matches `gbkPattern` (findEntries'
// wildcard) into `gbkTargetFolder` where the target has no entry of that name: an entry
// there (a user's own or changed file) is never replaced, save a copy a cut-off fill left
// short (this user's regular file holding the first bytes of the shipped one and fewer than
// all of them, none included), which the whole copy replaces while the name still holds it.
// The copies are written in a staging folder beside the target (its name plus
// kFillStagingSuffix) and reach the disk together, with one wait for all of them rather than
// two per file. A target that did not exist takes the staging folder's place in one rename
// where the file system renames without replacing; otherwise, and into a target that exists,
// each staged copy itself takes its name, by a rename that replaces nothing, else a second
// name, else a rename over a claim (renameOverClaim, openfile.h): a copy appears whole or not
// at all, and each file is staged once (a sound fits a FAT stick with room for it once). A
// staging folder that a cut-off fill left is cleared first; when it cannot be (another user's
// link or folder has the name), each copy is written beside its name in the target, in the
// program's temporary form (files.h), and takes it the same way; such a temporary that a fill
// cut off left is removed by the next.
//
// Every step is made in a folder held open, reached from the path one name at a time (reach.h):
// this user's links are followed, another user's never; a target that is another user's link
// or folder is never written into (nothing is copied, with EACCES), nor is one put at its name
// while the fill runs.
// The number of files copied (0 when the target folder cannot be made); a copy that fails
// (a full disk) leaves its error number for lastFileError (files.h).
int fillFolder(std::string_view gbkSourceFolder, std::string_view gbkTargetFolder, std::string_view gbkPattern);

}  // namespace platform
