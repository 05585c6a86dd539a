// Runs every file of the folders (or the files) named on the command line through the entry
// point, so that the corpora can be replayed without a fuzzer: under the plain compiler,
// under the sanitizers, and in CTest. Each input runs in a child process of its own, so that
// one crash neither hides the inputs after it nor leaves state behind for them; the run ends
// with the list of inputs that failed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputsOf(const char* argument) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path path(argument);
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file() && entry.path().extension() != ".py") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    return files;
}

// The child's part: one input through the entry point.
[[noreturn]] void runOne(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::_Exit(2);
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A heap block of exactly the input's size, so that a read past its end is one the
    // address sanitizer sees.
    auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data);
    LLVMFuzzerTestOneInput(data, bytes.size());
    std::free(data);
    std::exit(0);  // exit, not _Exit: the leak checker runs at exit
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder-or-file...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> failed;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& file : inputsOf(argv[i])) {
            std::fprintf(stderr, "input %s\n", file.c_str());
            std::fflush(stderr);
            const pid_t child = ::fork();
            if (child < 0) {
                std::perror("fork");
                return 2;
            }
            if (child == 0) runOne(file);
            int status = 0;
            while (::waitpid(child, &status, 0) < 0) {}
            ++count;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(file.string());
        }
    }
    std::fprintf(stderr, "%d inputs ran, %zu failed\n", count, failed.size());
    for (const auto& name : failed) std::fprintf(stderr, "FAILED: %s\n", name.c_str());
    return count > 0 && failed.empty() ? 0 : 1;
}
