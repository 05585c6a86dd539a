// The built program names the C and C++ run-time libraries and GLib before its interface
// libraries, so that the dynamic loader finds most of the start's symbols in the first
// libraries it searches (read from the program file's dynamic section).
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

template <typename T>
bool readAt(const std::string& file, std::size_t offset, T& out) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

// The file offset of a virtual address, through the loaded segments.
std::size_t fileOffset(const std::string& file, const Elf64_Ehdr& header, Elf64_Addr address) {
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!readAt(file, header.e_phoff + static_cast<std::size_t>(i) * header.e_phentsize, segment)) break;
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr && address < segment.p_vaddr + segment.p_filesz)
            return static_cast<std::size_t>(address - segment.p_vaddr + segment.p_offset);
    }
    return file.size();
}

// The libraries the program names (DT_NEEDED), in order.
std::vector<std::string> neededLibraries(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header{};
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    std::vector<Elf64_Dyn> entries;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!readAt(file, header.e_phoff + static_cast<std::size_t>(i) * header.e_phentsize, segment)) return {};
        if (segment.p_type != PT_DYNAMIC) continue;
        for (std::size_t at = segment.p_offset; at + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry{};
            if (!readAt(file, at, entry) || entry.d_tag == DT_NULL) break;
            entries.push_back(entry);
        }
    }
    const auto table = std::find_if(entries.begin(), entries.end(), [](const Elf64_Dyn& e) { return e.d_tag == DT_STRTAB; });
    if (table == entries.end()) return {};
    const std::size_t strings = fileOffset(file, header, table->d_un.d_ptr);
    std::vector<std::string> names;
    for (const Elf64_Dyn& entry : entries) {
        if (entry.d_tag != DT_NEEDED || strings + entry.d_un.d_val >= file.size()) continue;
        names.emplace_back(file.c_str() + strings + entry.d_un.d_val);
    }
    return names;
}

TEST(ProgramLinkOrder, RunTimeLibrariesAndGlibComeBeforeTheInterfaceLibraries) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under the sanitizers their own run-time library comes first";
#endif
    const std::vector<std::string> needed = neededLibraries(SX_PROGRAM_PATH);
    ASSERT_FALSE(needed.empty()) << "no libraries read from " << SX_PROGRAM_PATH;
    const std::vector<std::string> first = {"libc.so.6", "libstdc++.so.6", "libm.so.6", "libglib-2.0.so.0",
                                            "libgobject-2.0.so.0"};
    ASSERT_GE(needed.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(needed.begin(), needed.begin() + static_cast<long>(first.size())), first);
    // Every interface library is still named, after them.
    for (const char* library : {"libcairo.so.2", "libpango-1.0.so.0", "libX11.so.6"})
        EXPECT_NE(std::find(needed.begin() + static_cast<long>(first.size()), needed.end(), library), needed.end())
            << library;
}

}  // namespace
