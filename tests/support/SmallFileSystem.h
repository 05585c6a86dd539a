// A file system of its own for a test that needs one to run full or turn read-only: a small
// tmpfs mounted on a fresh folder, which goes with the object. Mounting needs the right to
// (root); without it mounted() is false and the test skips itself.
#pragma once

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testutil {

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t kilobytes) {
        std::string pattern = (std::filesystem::temp_directory_path() / "sxfs.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

    // Takes every free block with a file named `name` (removed to free them again).
    void fill(const std::string& name = "filler") const {
        std::ofstream filler(path_ + "/" + name, std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    }
    void free(const std::string& name = "filler") const { ::unlink((path_ + "/" + name).c_str()); }
    // A new size: room again, or less of it.
    bool resize(std::size_t kilobytes) const {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }
    // The whole file system read-only, or writable again.
    bool setReadOnly(bool readOnly) const {
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }

private:
    std::string path_;
    bool mounted_ = false;
};

}  // namespace testutil
