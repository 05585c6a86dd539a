// Common dialogs (open file, save file, colour, browse for folder). The desktop answers
// them through zenity run as a child process with an argument vector; tests install a
// DialogProvider of their own that answers without any window. While the trace seam
// records, every request and its answer are recorded, and the zenity provider is never run
// (it answers "cancelled").
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One filter of a file dialog: a description and its patterns ("*.mp3;*.wav"), GBK.
struct FileFilter {
    std::string description;
    std::string patterns;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct OpenFileRequest {
    Hwnd owner;
    std::string title;
    std::vector<FileFilter> filters;
    std::string initialFolder;
    bool multiSelect = false;
};

struct SaveFileRequest {
    Hwnd owner;
    std::string title;
    std::vector<FileFilter> filters;
    std::string initialFolder;
    std::string fileName;
};

struct ColourRequest {
    Hwnd owner;
    ColorRef initial;
};

struct FolderRequest {
    Hwnd owner;
    std::string title;
    std::string initialFolder;
};

// Answers the dialogs. Paths are GBK; an empty list or nothing means cancelled.
class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual std::vector<std::string> openFiles(const OpenFileRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const SaveFileRequest& request) = 0;
    virtual std::optional<ColorRef> chooseColour(const ColourRequest& request) = 0;
    virtual std::optional<std::string> browseFolder(const FolderRequest& request) = 0;
};

// Installs a provider (not owned); nullptr goes back to the zenity provider.
void setDialogProvider(DialogProvider* provider);
DialogProvider& dialogProvider();

// The Parts' filter text "description|patterns|description|patterns" as filters.
std::vector<FileFilter> parseFilterText(std::string_view gbkFilter);

// GetOpenFileNameA (explorer style): the file buffer up to its terminating pair of zero
// bytes. One file: its full path. Several (multiSelect): the folder, then each name, every
// piece ended by one zero byte; the folder keeps a trailing "\" only when it is a root
// ("D:\"). Nothing when cancelled, or when the answer, with its two terminating zero bytes,
// does not fit bufferSize bytes.
std::optional<std::string> GetOpenFileName(const OpenFileRequest& request, std::size_t bufferSize);

// GetSaveFileNameA, ChooseColorA and the folder browser: nothing when cancelled.
std::optional<std::string> GetSaveFileName(const SaveFileRequest& request);
std::optional<ColorRef> ChooseColor(const ColourRequest& request);
std::optional<std::string> browseForFolder(const FolderRequest& request);

// zenity's "rgb(r,g,b)", "rgba(r,g,b,a)" or "#rrggbb" answer as a colour.
std::optional<ColorRef> parseZenityColour(std::string_view text);

}  // namespace platform
