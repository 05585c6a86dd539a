// The program AFL++ runs: one input (the file named by the first argument, else standard
// input) through the entry point, in this process, so that a crash is the fuzzer's to see.
// Under afl-g++-fast (SX_AFL_PERSISTENT) inputs come from shared memory in a persistent loop.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#ifdef SX_AFL_PERSISTENT
__AFL_FUZZ_INIT();

int main() {
    __AFL_INIT();
    const unsigned char* shared = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(1000)) {
        // A heap copy of exactly the input's size, so that the sanitizer sees reads past it.
        const std::vector<std::uint8_t> input(shared, shared + __AFL_FUZZ_TESTCASE_LEN);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}

#else

int main(int argc, char** argv) {
    std::vector<char> bytes;
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return 0;
}

#endif
