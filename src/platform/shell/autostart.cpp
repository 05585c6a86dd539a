/*
 * Makes a program start at login by writing a desktop entry into the user's XDG autostart folder,
 * and removes that entry again. Setting and deleting derive the path from the GBK name through the
 * same helpers, so both must be given the same name. Each offers its action to the trace before
 * changing a file, and reports success without doing so when record answers true.
 */
#include "platform/shell/autostart.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/trace.h"

#include <cstdlib>

namespace platform {

namespace {

std::string autostartFolderUtf8() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An unset, empty or relative value falls back to .config under the home folder.
    const std::string base = (config != nullptr && *config == '/') ? std::string(config) : homeFolderUtf8() + "/.config";
    return base + "/autostart";
}

// Keeps the name a single visible file: "a/b" gives "a_b.desktop", ".x" gives "_.x.desktop", an
// empty name "_.desktop".
std::string entryFileName(std::string_view gbkName) {
    std::string name = gbkToUtf8(gbkName);
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == '\n' || c == '\r') c = '_';
    }
    if (name.empty() || name[0] == '.') name.insert(0, "_");
    return name + ".desktop";
}

// A line break left in the name would start a new key line in the entry.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

// Readers undo the string escapes first, then the quoting: one backslash is written as four, read
// as two, then one. A lone "%" would begin a field code, so it is doubled.
std::string quoteExecArgument(std::string_view utf8Argument) {
    std::string quoted = "\"";
    for (const char c : utf8Argument) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";  // the quoting escape, itself escaped as a string value
            quoted += c;
        } else if (c == '\\') {
            quoted += "\\\\\\\\";  // quoting escape, then the string-value escape
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

std::string autostartFilePath(std::string_view gbkName) { return autostartFolderUtf8() + "/" + entryFileName(gbkName); }

bool setAutostart(std::string_view gbkName, std::string_view utf8Executable) {
    const std::string exe = utf8Executable.empty() ? executablePathUtf8() : std::string(utf8Executable);
    // Replacing a line break here would name another file, so such a path is refused.
    if (exe.empty() || exe.find_first_of("\r\n") != std::string::npos) return false;
    if (trace::record(trace::kAutostartSet, std::string(gbkName) + "\t" + utf8ToGbk(exe))) return true;
    const std::string folder = autostartFolderUtf8();
    const auto gbkFolder = programPath(folder);
    const auto gbkFile = programPath(autostartFilePath(gbkName));
    if (!gbkFolder || !gbkFile || !createFolders(*gbkFolder)) return false;
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" + oneLine(gbkToUtf8(gbkName)) + "\n"
                              "Exec=" + quoteExecArgument(exe) + "\n"
                              "X-GNOME-Autostart-enabled=true\n";
    return writeWholeFile(*gbkFile, entry);
}

bool deleteAutostart(std::string_view gbkName) {
    if (trace::record(trace::kAutostartDelete, gbkName)) return true;
    const auto gbkFile = programPath(autostartFilePath(gbkName));
    if (!gbkFile) return false;
    deleteFile(*gbkFile);
    // Success means the path is gone, so an entry that never existed counts as deleted.
    return !pathExists(*gbkFile);
}

}  // namespace platform
