/*
 * Builds UTF-8 paths below the assets directory and turns them into GBK for reading; a failed read
 * gives an empty string.
 */
#include "app/frame/AppAssets.h"

#include "platform/gdiplus/text.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"

namespace sonivex {

std::string appAssetPath(std::string_view file) {
    return platform::assetsDir() + "/app/" + std::string(file);
}

std::string appAssetBytes(std::string_view file) {
    return platform::readWholeFile(platform::utf8ToGbk(appAssetPath(file))).value_or(std::string());
}

}  // namespace sonivex
