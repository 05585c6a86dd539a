/*
 * Keeps one file per suffix, made on first use and overwritten whole by each later call with that
 * suffix.
 */
#include "TempFile.h"

#include "FuzzFields.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include <unistd.h>

namespace fuzz {
namespace {

struct Scratch {
    std::string path;
    ~Scratch() {
        if (!path.empty()) ::unlink(path.c_str());
    }
};

}  // namespace

const std::string& scratchFile(std::string_view bytes, std::string_view suffix) {
    // Map nodes never move, so a returned path stays valid when another suffix is added.
    static std::map<std::string, Scratch, std::less<>> bySuffix;
    Scratch& scratch = bySuffix[std::string(suffix)];
    if (scratch.path.empty()) {
        const char* dir = std::getenv("TMPDIR");
        std::string name = std::string(dir && *dir ? dir : "/tmp") + "/sonivex-fuzz-XXXXXX" + std::string(suffix);
        // The suffix length, 4 for ".snd", tells mkstemps where the Xs end; it fills them in
        // place.
        const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
        check(fd >= 0, "cannot make the scratch file");
        ::close(fd);
        scratch.path = name;
    }
    std::FILE* file = std::fopen(scratch.path.c_str(), "wb");
    check(file != nullptr, "cannot write the scratch file");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is tested first because it flushes, which can fail late, and must run even after a
    // short write.
    check(std::fclose(file) == 0 && written, "cannot write the scratch file");
    return scratch.path;
}

}  // namespace fuzz
