/*
 * Scans the sources as plain text, without preprocessing, and turns what it finds into readable
 * messages. checkIncludes lists the files, resolves their quoted includes into edges between
 * files, folds files into modules, looks for groups of modules that reach each other and prints a
 * short cycle for each, then compares folder places for the layers. checkFolderOrder runs just
 * that last comparison, with one layer as its scope. Files are identified throughout by their
 * generic path relative to the root, so the set of listed files also answers whether an include
 * resolves. The module graph points into the vector of include lines, which must stay alive and
 * unchanged while the graph is used.
 */
#include "layout/IncludeCheck.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace testutil {

namespace {

namespace fs = std::filesystem;

// One resolved include, an edge between two files. The checks work on target; written is kept so
// that a finding can quote the line as it stands in the source.
struct IncludeLine {
    std::string file;     // the including file, under the root
    int line = 0;
    std::string written;  // as the include writes it
    std::string target;   // the file it resolves to, under the root
};

// For each module the modules it includes, with the first include line that does it.
using ModuleGraph = std::map<std::string, std::map<std::string, const IncludeLine*>>;

bool isHeader(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp";
}

bool isSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".cc" || ext == ".c";
}

// A root that cannot be opened gives an empty set instead of an exception, which callers see as
// filesRead being 0. Generic paths use '/' on every platform, as the prefix and folder tests
// further down expect, and the sorted set keeps the order of findings repeatable.
std::set<std::string> listFiles(const fs::path& root) {
    std::set<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && (isHeader(it->path()) || isSource(it->path())))
            files.insert(it->path().lexically_relative(root).generic_string());
    }
    return files;
}

// The path of an `#include "..."` line, or nothing for any other line.
std::optional<std::string> quotedInclude(std::string_view line) {
    // Blanks may stand before and after the '#', so `  # include "a/b.h"` gives a/b.h. An angled
    // include fails at the quote test, and so does `#include_next "x.h"`, where '_' follows the
    // seven letters.
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '#') return std::nullopt;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string_view::npos || line.substr(at, 7) != "include") return std::nullopt;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string_view::npos || line[at] != '"') return std::nullopt;
    const std::size_t close = line.find('"', at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(at + 1, close - at - 1));
}

// Beside the including file first, then under the root, as the compiler looks.
std::optional<std::string> resolve(const std::set<std::string>& files, const std::string& from,
                                   const std::string& written) {
    // Normalizing folds ".." without touching the disk: from ui/core/a.cpp, "../b.h" becomes
    // ui/b.h, the form the set holds. A path that climbs out of the root matches nothing.
    const fs::path beside = (fs::path(from).parent_path() / written).lexically_normal();
    for (const fs::path& candidate : {beside, fs::path(written).lexically_normal()}) {
        if (files.count(candidate.generic_string()) != 0) return candidate.generic_string();
    }
    return std::nullopt;
}

// The result is ordered by file, then by line; buildGraph relies on this to keep the first include
// of each pair. An include that does not resolve is dropped here, so later steps can look up
// either end without a check.
std::vector<IncludeLine> readIncludes(const fs::path& root, const std::set<std::string>& files) {
    std::vector<IncludeLine> includes;
    for (const std::string& file : files) {
        std::ifstream in(root / file);
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            const auto written = quotedInclude(text);
            if (!written) continue;
            if (const auto target = resolve(files, file, *written))
                includes.push_back({file, number, *written, *target});
        }
    }
    return includes;
}

// A file's module: named by its header when it has one, else by the source itself.
std::map<std::string, std::string> assignModules(const std::set<std::string>& files) {
    std::map<std::string, std::string> moduleOf;
    for (const std::string& file : files) {
        const fs::path path(file);
        // Each file gets an entry, headers under their own name, so the at() calls in buildGraph
        // find both ends of an include.
        moduleOf[file] = file;
        if (!isSource(path)) continue;
        for (const char* ext : {".h", ".hpp"}) {
            const std::string header = fs::path(path).replace_extension(ext).generic_string();
            if (files.count(header) != 0) moduleOf[file] = header;
        }
    }
    return moduleOf;
}

ModuleGraph buildGraph(const std::vector<IncludeLine>& includes, const std::map<std::string, std::string>& moduleOf) {
    ModuleGraph graph;
    for (const IncludeLine& include : includes) {
        const std::string& from = moduleOf.at(include.file);
        const std::string& to = moduleOf.at(include.target);
        // Without the from != to test, Foo.cpp including Foo.h would be an edge from a module to
        // itself. emplace leaves an existing entry alone, so the earliest include line stands for
        // the pair.
        if (from != to) graph[from].emplace(to, &include);
    }
    return graph;
}

// Modules that lie on a cycle together (the strongly connected parts of more than one).
std::vector<std::set<std::string>> findKnots(const ModuleGraph& graph) {
    // Tarjan's algorithm: index is the order of first visit, low the smallest index found
    // reachable through modules still on the stack. For a -> b -> a, a gets 0 and b gets 1; b sees
    // a on the stack and lowers its low to 0, so b closes nothing and a then pops both as one
    // knot.
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> knots;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& module) {
        index[module] = low[module] = next++;
        stack.push_back(module);
        onStack.insert(module);
        if (const auto out = graph.find(module); out != graph.end()) {
            for (const auto& [to, include] : out->second) {
                if (index.count(to) == 0) {
                    visit(to);
                    low[module] = std::min(low[module], low[to]);
                } else if (onStack.count(to) != 0) {
                    // A module already popped belongs to a finished knot; counting its index would
                    // wrongly lower this module's low and hide a knot's root.
                    low[module] = std::min(low[module], index[to]);
                }
            }
        }
        // Only the first visited module of a knot keeps low equal to index. At that point the
        // knot's members are exactly the stack from this module up.
        if (low[module] != index[module]) return;
        std::set<std::string> knot;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            knot.insert(member);
        } while (member != module);
        // A module alone is on no cycle, since buildGraph leaves out edges from a module to
        // itself.
        if (knot.size() > 1) knots.push_back(std::move(knot));
    };
    for (const auto& [module, out] : graph) {
        if (index.count(module) == 0) visit(module);
    }
    return knots;
}

// The shortest cycle through start inside the knot, start first; empty when there is none.
std::vector<std::string> shortestCycleFrom(const ModuleGraph& graph, const std::set<std::string>& knot,
                                           const std::string& start) {
    // Breadth-first search, so the first edge back to start closes a shortest cycle. start itself
    // never enters cameFrom, because reaching it returns at once.
    std::map<std::string, std::string> cameFrom;
    std::deque<std::string> queue{start};
    while (!queue.empty()) {
        const std::string module = queue.front();
        queue.pop_front();
        const auto out = graph.find(module);
        if (out == graph.end()) continue;
        for (const auto& [to, include] : out->second) {
            if (knot.count(to) == 0) continue;
            if (to == start) {
                // Walks back from the closing module to start, then reverses: for a -> b -> c -> a
                // the list grows as c, b, a and is returned as a, b, c.
                std::vector<std::string> cycle{module};
                while (cycle.back() != start) cycle.push_back(cameFrom.at(cycle.back()));
                std::reverse(cycle.begin(), cycle.end());
                return cycle;
            }
            if (cameFrom.emplace(to, module).second) queue.push_back(to);
        }
    }
    return {};
}

std::string located(const std::string& shownRoot, const IncludeLine& include) {
    return shownRoot + "/" + include.file + ":" + std::to_string(include.line) + " includes \"" + include.written +
           "\"";
}

// Needs a knot from findKnots: its members reach each other, so a cycle is found from each start
// and cycle.front() is valid. On equal lengths the start that sorts first wins.
std::string describeKnot(const ModuleGraph& graph, const std::set<std::string>& knot, const std::string& shownRoot) {
    std::vector<std::string> cycle;
    for (const std::string& start : knot) {
        std::vector<std::string> found = shortestCycleFrom(graph, knot, start);
        if (cycle.empty() || found.size() < cycle.size()) cycle = std::move(found);
    }
    std::string text = "cycle among modules:";
    for (const std::string& module : cycle) text += " " + module + " ->";
    text += " " + cycle.front();
    // The modulo closes the ring: with three modules, i = 2 pairs the last with the first.
    // Neighbours in the cycle are edges of the graph, so both at() calls succeed.
    for (std::size_t i = 0; i < cycle.size(); ++i)
        text += "\n  " + located(shownRoot, *graph.at(cycle[i]).at(cycle[(i + 1) % cycle.size()]));
    if (knot.size() > cycle.size()) {
        text += "\n  on cycles with them as well:";
        for (const std::string& module : knot) {
            if (std::find(cycle.begin(), cycle.end(), module) == cycle.end()) text += " " + module;
        }
    }
    return text;
}

// One order of folders, lowest first: the layers of the whole root (scope ""), or the
// folders of one layer (scope "app").
struct FolderOrder {
    std::string scope;
    // A reference, so the caller's vector must outlive the order.
    const std::vector<std::string>& folders;

    std::string name(const std::string& folder) const { return scope.empty() ? folder : scope + "/" + folder; }
    std::string list() const {
        std::string text;
        for (const std::string& folder : folders) text += (text.empty() ? "" : ", ") + folder;
        return scope.empty() ? "(layers, lowest first: " + text + ")"
                             : "(folders of " + scope + ", lowest first: " + text + ")";
    }
    // The file's path under the scope, or nothing for a file outside it.
    std::optional<std::string> inside(const std::string& file) const {
        if (scope.empty()) return file;
        // The slash is part of the comparison so that scope "app" does not take in "app2/x.cpp".
        // For "app/board/x.cpp" the rest is "board/x.cpp".
        if (file.compare(0, scope.size() + 1, scope + "/") != 0) return std::nullopt;
        return file.substr(scope.size() + 1);
    }
};

// A file's place in the order: the index of its folder, folders.size() for a file directly
// in the scope (it stands above every folder), nothing for a file outside the scope or in a
// folder the order does not list.
std::optional<std::size_t> placeOf(const std::string& file, const FolderOrder& order) {
    const auto path = order.inside(file);
    if (!path) return std::nullopt;
    // Only the first folder decides: with layers base, ui, the file ui/core/a.cpp has place 1.
    const std::size_t slash = path->find('/');
    if (slash == std::string::npos) return order.folders.size();
    const auto at = std::find(order.folders.begin(), order.folders.end(), path->substr(0, slash));
    if (at == order.folders.end()) return std::nullopt;
    return static_cast<std::size_t>(at - order.folders.begin());
}

void checkOrder(const std::set<std::string>& files, const std::vector<IncludeLine>& includes,
                const FolderOrder& order, const std::string& shownRoot, IncludeFindings& findings) {
    const auto placeName = [&](std::size_t place) {
        return place < order.folders.size() ? order.name(order.folders[place])
                                            : "the files of " + (order.scope.empty() ? "the root" : order.scope);
    };
    for (const std::string& file : files) {
        // placeOf gives nothing in two cases; asking inside first leaves only the unlisted folder,
        // so files outside the scope are not reported.
        if (order.inside(file) && !placeOf(file, order))
            findings.outsideLayers.push_back(shownRoot + "/" + file + ": in no " +
                                             (order.scope.empty() ? "layer " : "folder of the order ") + order.list());
    }
    for (const IncludeLine& include : includes) {
        const auto from = placeOf(include.file, order);
        const auto to = placeOf(include.target, order);
        // Equal places pass, as do includes with an end that has no place. With layers base,
        // platform, ui, an include from base (0) into ui (2) is reported and the reverse is not. A
        // folder that includes a file directly in the scope is reported too, as that file's place
        // is folders.size().
        if (!from || !to || *to <= *from) continue;
        findings.backIncludes.push_back("back-include: " + located(shownRoot, include) + ": " + placeName(*from) +
                                        " may not include " + placeName(*to) + " " + order.list());
    }
}

std::string shownName(const fs::path& root) {
    // A root written with a trailing slash has an empty filename after normalizing, so "tree/src/"
    // takes the name from its parent path and shows as "src", like "tree/src".
    const fs::path normal = root.lexically_normal();
    return normal.filename().empty() ? normal.parent_path().filename().string() : normal.filename().string();
}

}  // namespace

std::string IncludeFindings::text() const {
    std::string all;
    for (const auto* list : {&cycles, &backIncludes, &outsideLayers}) {
        for (const std::string& finding : *list) all += finding + "\n";
    }
    return all;
}

IncludeFindings checkIncludes(const std::filesystem::path& root, const std::vector<std::string>& layers) {
    IncludeFindings findings;
    const std::string shownRoot = shownName(root);
    const std::set<std::string> files = listFiles(root);
    findings.filesRead = files.size();
    const std::vector<IncludeLine> includes = readIncludes(root, files);
    // The temporary module map may go once the graph is built: the graph copies the module names
    // and points only into includes.
    const ModuleGraph graph = buildGraph(includes, assignModules(files));
    for (const std::set<std::string>& knot : findKnots(graph))
        findings.cycles.push_back(describeKnot(graph, knot, shownRoot));
    // The empty scope makes inside() return the whole relative path, so the top folders are what
    // gets ranked.
    checkOrder(files, includes, {"", layers}, shownRoot, findings);
    return findings;
}

IncludeFindings checkFolderOrder(const std::filesystem::path& root, const std::string& layer,
                                 const std::vector<std::string>& folders) {
    IncludeFindings findings;
    // The whole tree is listed, not just the layer, so includes resolve as they do in
    // checkIncludes; those with an end outside the layer drop out in checkOrder.
    const std::set<std::string> files = listFiles(root);
    const FolderOrder order{layer, folders};
    // Counts the layer's files only, so a misspelt layer name shows as 0 even when the root is
    // right.
    findings.filesRead = static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [&](const std::string& file) { return order.inside(file).has_value(); }));
    checkOrder(files, readIncludes(root, files), order, shownName(root), findings);
    return findings;
}

}  // namespace testutil
