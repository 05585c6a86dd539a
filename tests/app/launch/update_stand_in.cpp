// Stands in for a new version of the program in the update tests: started, it writes how
// it was started (its argument count and its own path) to the file named by
// SX_UPDATE_MARKER and ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
    const char* marker = std::getenv("SX_UPDATE_MARKER");
    if (marker == nullptr) return 2;
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::FILE* file = std::fopen(marker, "w");
    if (file == nullptr) return 3;
    std::fprintf(file, "started with %d argument(s) as %s", argc, n > 0 ? self : "?");
    return std::fclose(file) == 0 ? 0 : 4;
}
