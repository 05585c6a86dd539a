// Filling a folder with copies of the files a program ships, with one wait on the disk.
#pragma once

#include <string_view>

namespace platform {

// The name of the staging folder beside `gbkTargetFolder` that a fill works in.
inline constexpr std::string_view kFillStagingSuffix = ".filling";

// Copies every file of `gbkSourceFolder` whose name matches `gbkPattern` (findEntries'
// wildcard) into `gbkTargetFolder` where the target has no entry of that name: an entry
// there (a user's own or changed file) is never replaced. The copies are written in a
// staging folder beside the target (its name plus kFillStagingSuffix) and reach the disk
// together, with one wait for all of them rather than two per file. A target that did not
// exist takes the staging folder's place in one rename, so a fill cut off part way never
// leaves a target folder that a later fill would take as filled; into a target that exists
// each copy moves by a rename that replaces nothing. A staging folder that a cut-off fill
// left is cleared first; when it cannot be (another user's link or folder has the name), each
// copy is made safely one by one instead. A target that is another user's link or folder
// (isForeignFolder, folders.h) is never written into: nothing is copied, with EACCES.
// The number of files copied (0 when the target folder cannot be made); a copy that fails
// (a full disk) leaves its error number for lastFileError (files.h).
int fillFolder(std::string_view gbkSourceFolder, std::string_view gbkTargetFolder, std::string_view gbkPattern);

}  // namespace platform
