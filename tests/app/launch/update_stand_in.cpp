// Stands in for a new version of the program in the update tests: started, it writes how
// it was started (its argument count and its own path) to the file named by
// SX_UPDATE_MARKER and ends. It answers the update's start check like the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    // The helper's start check, answered as the program answers it.
    if (argc == 2 && std::strcmp(argv[1], "--update-handshake") == 0) {
        std::fputs("sonivex runs\n", stdout);
        return 0;
    }
    const char* marker = std::getenv("SX_UPDATE_MARKER");
    if (marker == nullptr) return 2;
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::FILE* file = std::fopen(marker, "w");
    if (file == nullptr) return 3;
    std::fprintf(file, "started with %d argument(s) as %s", argc, n > 0 ? self : "?");
    return std::fclose(file) == 0 ? 0 : 4;
}
