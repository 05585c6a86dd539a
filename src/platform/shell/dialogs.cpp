#include "platform/shell/dialogs.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"
#include "platform/shell/launch.h"
#include "platform/trace.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

// zenity answers in UTF-8, one path per line.
std::vector<std::string> splitAnswer(const std::string& utf8) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t end = utf8.find('\n', pos);
        if (end == std::string::npos) end = utf8.size();
        if (end > pos) {
            // A name with no GBK form cannot be handed to the program: the whole answer fails.
            const auto gbk = programPath(utf8.substr(pos, end - pos));
            if (!gbk) return {};
            out.push_back(*gbk);
        }
        pos = end + 1;
    }
    return out;
}

void addFilters(std::vector<std::string>& argv, const std::vector<FileFilter>& filters) {
    for (const FileFilter& f : filters) {
        std::string patterns = gbkToUtf8(f.patterns);
        for (char& c : patterns) {
            if (c == ';') c = ' ';
        }
        argv.push_back("--file-filter=" + gbkToUtf8(f.description) + " | " + patterns);
    }
}

std::string startName(const std::string& gbkFolder, const std::string& gbkName) {
    std::string path = systemPath(gbkFolder).value_or("");
    if (!path.empty() && path.back() != '/') path += '/';
    return path + systemPath(gbkName).value_or("");
}

class ZenityProvider final : public DialogProvider {
public:
    std::vector<std::string> openFiles(const OpenFileRequest& r) override {
        std::vector<std::string> argv{"zenity", "--file-selection", "--separator=\n", "--title=" + gbkToUtf8(r.title)};
        if (r.multiSelect) argv.push_back("--multiple");
        if (!r.initialFolder.empty()) argv.push_back("--filename=" + startName(r.initialFolder, ""));
        addFilters(argv, r.filters);
        return run(argv);
    }
    std::optional<std::string> saveFile(const SaveFileRequest& r) override {
        std::vector<std::string> argv{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                      "--title=" + gbkToUtf8(r.title)};
        argv.push_back("--filename=" + startName(r.initialFolder, r.fileName));
        addFilters(argv, r.filters);
        return first(run(argv));
    }
    std::optional<ColorRef> chooseColour(const ColourRequest& r) override {
        char initial[32];
        std::snprintf(initial, sizeof initial, "--color=rgb(%u,%u,%u)", r.initial.r(), r.initial.g(), r.initial.b());
        if (trace::isRecording()) return std::nullopt;
        int status = -1;
        const std::string out = runAndCapture({"zenity", "--color-selection", initial}, &status);
        if (status != 0) return std::nullopt;
        return parseZenityColour(out);
    }
    std::optional<std::string> browseFolder(const FolderRequest& r) override {
        std::vector<std::string> argv{"zenity", "--file-selection", "--directory", "--title=" + gbkToUtf8(r.title)};
        if (!r.initialFolder.empty()) argv.push_back("--filename=" + startName(r.initialFolder, ""));
        return first(run(argv));
    }

private:
    static std::vector<std::string> run(const std::vector<std::string>& argv) {
        if (trace::isRecording()) return {};  // tests never open a real dialog
        int status = -1;
        const std::string out = runAndCapture(argv, &status);
        return status == 0 ? splitAnswer(out) : std::vector<std::string>{};
    }
    static std::optional<std::string> first(const std::vector<std::string>& paths) {
        if (paths.empty()) return std::nullopt;
        return paths.front();
    }
};

ZenityProvider& zenity() {
    static ZenityProvider provider;
    return provider;
}

std::atomic<DialogProvider*> installed{nullptr};

std::string joinLines(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) {
        if (!out.empty()) out += '\n';
        out += s;
    }
    return out;
}

// The folder piece of a multi-selection: a root keeps its separator ("D:\", "/").
std::string folderPiece(const std::string& path) {
    std::string folder = parentFolder(path);
    if (folder.empty() || folder.back() == ':') folder = path.substr(0, fileNameStart(path));
    return folder;
}

}  // namespace

void setDialogProvider(DialogProvider* provider) { installed.store(provider); }

DialogProvider& dialogProvider() {
    DialogProvider* p = installed.load();
    return p != nullptr ? *p : zenity();
}

std::vector<FileFilter> parseFilterText(std::string_view gbkFilter) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pos <= gbkFilter.size() && !gbkFilter.empty()) {
        std::size_t bar = gbkFilter.find('|', pos);
        if (bar == std::string_view::npos) bar = gbkFilter.size();
        pieces.emplace_back(gbkFilter.substr(pos, bar - pos));
        pos = bar + 1;
    }
    std::vector<FileFilter> out;
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (!pieces[i + 1].empty()) out.push_back({pieces[i], pieces[i + 1]});
    }
    return out;
}

std::optional<std::string> GetOpenFileName(const OpenFileRequest& request, std::size_t bufferSize) {
    trace::record(trace::kDialogRequest, "open-file\t" + request.title);
    std::vector<std::string> paths = dialogProvider().openFiles(request);
    if (!request.multiSelect && paths.size() > 1) paths.resize(1);
    trace::record(trace::kDialogAnswer, joinLines(paths));
    if (paths.empty()) return std::nullopt;
    std::string buffer;
    if (paths.size() == 1) {
        buffer = paths.front();
    } else {
        const std::string folder = folderPiece(paths.front());
        buffer = folder;
        for (const std::string& p : paths) {
            if (folderPiece(p) != folder) return std::nullopt;  // explorer style holds one folder
            buffer.push_back('\0');
            buffer.append(p.substr(fileNameStart(p)));
        }
    }
    if (buffer.size() + 2 > bufferSize) return std::nullopt;
    return buffer;
}

std::optional<std::string> GetSaveFileName(const SaveFileRequest& request) {
    trace::record(trace::kDialogRequest, "save-file\t" + request.title);
    auto answer = dialogProvider().saveFile(request);
    trace::record(trace::kDialogAnswer, answer.value_or(""));
    return answer;
}

std::optional<ColorRef> ChooseColor(const ColourRequest& request) {
    trace::record(trace::kDialogRequest, "colour\t" + std::to_string(request.initial.value));
    auto answer = dialogProvider().chooseColour(request);
    trace::record(trace::kDialogAnswer, answer ? std::to_string(answer->value) : std::string());
    return answer;
}

std::optional<std::string> browseForFolder(const FolderRequest& request) {
    trace::record(trace::kDialogRequest, "folder\t" + request.title);
    auto answer = dialogProvider().browseFolder(request);
    trace::record(trace::kDialogAnswer, answer.value_or(""));
    return answer;
}

std::optional<ColorRef> parseZenityColour(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    unsigned r = 0, g = 0, b = 0;
    const std::string s(text);
    if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) return RGB(r, g, b);
    if (s.size() == 13 && s[0] == '#') {  // #rrrrggggbbbb
        if (std::sscanf(s.c_str(), "#%4x%4x%4x", &r, &g, &b) == 3) return RGB(r >> 8, g >> 8, b >> 8);
        return std::nullopt;
    }
    if (std::sscanf(s.c_str(), "rgb(%u,%u,%u)", &r, &g, &b) == 3 || std::sscanf(s.c_str(), "rgba(%u,%u,%u", &r, &g, &b) == 3) {
        if (r > 255 || g > 255 || b > 255) return std::nullopt;
        return RGB(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
    }
    return std::nullopt;
}

}  // namespace platform
