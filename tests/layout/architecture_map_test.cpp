// The map of the code (docs/architecture.md) names files, folders, types and functions in
// backquotes: each must exist, so that a reader who follows the map finds what it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testutil {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every word that could name something in the code: the identifiers of the files of the
// program, its tests, benchmarks and build.
std::set<std::string> codeWords(const fs::path& root) {
    std::set<std::string> words;
    const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
    for (const char* folder : {"src", "tests", "bench", "fuzz", "cmake", "scripts"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = fileText(entry.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
                words.insert(it->str());
        }
    }
    return words;
}

// A path as the map writes it: from the top, from src/, or from a layer's folder (a back
// end's beside the one before it); a module may stand without its ".h".
bool pathExists(const fs::path& root, const std::string& written) {
    for (const char* base : {"", "src/", "src/platform/", "src/platform/backend/", "src/ui/", "src/app/"})
        for (const char* ending : {"", ".h", ".cpp"})
            if (fs::exists(root / (base + written + ending))) return true;
    return false;
}

// A code name: one identifier, or Class::member, that is not a plain word of the prose
// (it has a capital after its first letter, or an underscore).
bool isCodeName(const std::string& span) {
    static const std::regex name("[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)*");
    if (!std::regex_match(span, name)) return false;
    return span.find("::") != std::string::npos || span.find('_') != std::string::npos ||
           std::any_of(span.begin() + 1, span.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The findings, one a line, for a failure's message.
std::string listed(const std::vector<std::string>& findings) {
    std::string list;
    for (const std::string& f : findings) list += "\n  " + f;
    return list;
}

TEST(ArchitectureMap, EveryFileAndNameItGivesExists) {
    const fs::path root(SX_SOURCE_DIR);
    const std::string map = fileText(root / "docs/architecture.md");
    ASSERT_FALSE(map.empty()) << "no docs/architecture.md under " SX_SOURCE_DIR;
    const std::set<std::string> words = codeWords(root);
    const std::regex quoted("`([^`\n]+)`");
    std::vector<std::string> missing;
    int paths = 0, names = 0;
    for (auto it = std::sregex_iterator(map.begin(), map.end(), quoted); it != std::sregex_iterator(); ++it) {
        const std::string span = (*it)[1];
        const bool pathLike = span.find('/') != std::string::npos &&
                              span.find_first_of(" \"\\$<*") == std::string::npos && span.front() != '.';
        if (pathLike) {
            ++paths;
            std::string path = span;
            while (!path.empty() && path.back() == '/') path.pop_back();
            if (!pathExists(root, path)) missing.push_back("file " + span);
        } else if (isCodeName(span)) {
            ++names;
            std::string rest = span;
            for (std::size_t at; !rest.empty();) {
                at = rest.find("::");
                const std::string part = rest.substr(0, at);
                if (!words.count(part)) missing.push_back("name " + span);
                rest = at == std::string::npos ? "" : rest.substr(at + 2);
            }
        }
    }
    EXPECT_GT(paths, 0) << "the map names no file";
    EXPECT_GT(names, 0) << "the map names nothing in the code";
    EXPECT_TRUE(missing.empty()) << "the map names what does not exist:" << listed(missing);
}

// The map's two tables name folders from the top (`src/platform/`) or, in the rows below such
// a row, from it (`kernel/` is `src/platform/kernel/`); the application's table is in
// `src/app/`. A row's folder is checked where the table puts it, not found anywhere.
TEST(ArchitectureMap, EveryFolderOfItsTablesStandsWhereTheTableSaysIt) {
    const fs::path root(SX_SOURCE_DIR);
    std::istringstream map(fileText(root / "docs/architecture.md"));
    const std::regex firstCell("^\\| ([^|]+) \\|");
    const std::regex quoted("`([^`]+)`");
    std::string base;
    std::vector<std::string> missing;
    int rows = 0;
    for (std::string line; std::getline(map, line);) {
        if (line.starts_with("## ")) base = line.find("application") != std::string::npos ? "src/app/" : "";
        std::smatch cell;
        if (!std::regex_search(line, cell, firstCell)) continue;
        const std::string first = cell[1];
        for (auto it = std::sregex_iterator(first.begin(), first.end(), quoted); it != std::sregex_iterator(); ++it) {
            const std::string folder = (*it)[1];
            if (folder.back() != '/') continue;
            ++rows;
            const std::string top = folder.substr(0, folder.find('/'));
            const bool fromTop = top == "src" || top == "tests" || top == "bench" || top == "fuzz" ||
                                 top == "assets" || top == "scripts" || top == "cmake";
            const std::string written = fromTop ? folder : base + folder;
            if (!fs::is_directory(root / written)) missing.push_back(written);
            // A layer's row ("src/platform/") is where the rows below it start from.
            if (top == "src" && folder.find('/', 4) + 1 == folder.size()) base = folder;
        }
    }
    EXPECT_GT(rows, 10) << "the map's tables name no folders";
    EXPECT_TRUE(missing.empty()) << "the map's tables name folders that are not there:" << listed(missing);
}

// The map is read on one screen: a line that runs past the width of an editor's window, or
// rows past its height, are where it stops being read. Characters are counted, not bytes
// (the walks' arrows are three bytes each).
TEST(ArchitectureMap, FitsOnOneScreenWithShortLines) {
    constexpr std::size_t kMostCharacters = 120;
    constexpr int kMostLines = 66;
    const fs::path root(SX_SOURCE_DIR);
    std::istringstream map(fileText(root / "docs/architecture.md"));
    std::vector<std::string> tooLong;
    int lines = 0;
    for (std::string line; std::getline(map, line);) {
        ++lines;
        const auto characters = static_cast<std::size_t>(
            std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        if (characters > kMostCharacters)
            tooLong.push_back("line " + std::to_string(lines) + ": " + std::to_string(characters) + " characters");
    }
    EXPECT_GT(lines, 0);
    EXPECT_LE(lines, kMostLines) << "the map runs past one screen";
    EXPECT_TRUE(tooLong.empty()) << "lines too long to read on one screen:" << listed(tooLong);
}

// The map says that only the platform layer includes system headers: everywhere else an
// include in angle brackets names a header of the C++ library (no ".h", no folder).
TEST(ArchitectureMap, OnlyThePlatformLayerIncludesSystemHeaders) {
    const fs::path root(SX_SOURCE_DIR);
    const std::regex angled("#include <([^>]+)>");
    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (!entry.is_regular_file() || relative.starts_with("src/platform/")) continue;
        ++files;
        const std::string text = fileText(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), angled); it != std::sregex_iterator(); ++it) {
            const std::string header = (*it)[1];
            if (header.find_first_of("./") != std::string::npos) found.push_back(relative + ": <" + header + ">");
        }
    }
    EXPECT_GT(files, 100) << "no sources outside src/platform/";
    EXPECT_TRUE(found.empty()) << "system headers included outside src/platform/:" << listed(found);
}

}  // namespace
}  // namespace testutil
