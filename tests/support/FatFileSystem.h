// A real FAT file system for a test: a small vfat image, made by mkfs.vfat and mounted on a
// fresh folder through FUSE (fusefat, as the kernel here may lack its own vfat), which goes
// with the object. Like the vfat a user's stick or memory card brings, it makes no second
// name for a file (link(2): EPERM), no symbolic link, no rename that replaces nothing
// (RENAME_NOREPLACE: EINVAL) and keeps no modes. Mounting needs the tools and the right to
// (root, /dev/fuse); without them mounted() is false and the test skips itself.
#pragma once

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testutil {

class FatFileSystem {
public:
    explicit FatFileSystem(std::size_t kilobytes = 4096) {
        std::string pattern = (std::filesystem::temp_directory_path() / "sxfat.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        path_ = folder_ + "/mnt";
        const std::string image = folder_ + "/image";
        if (::mkdir(path_.c_str(), 0755) != 0) return;
        const std::string make = "truncate -s " + std::to_string(kilobytes) + "K " + image +
                                 " && mkfs.vfat " + image + " >/dev/null 2>&1";
        // fusefat returns once the file system answers: it goes to the background mounted.
        const std::string mount = "fusefat -o rw+ " + image + " " + path_ + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0 || std::system(mount.c_str()) != 0) return;
        struct statfs fs {};
        constexpr long kFuseMagic = 0x65735546;
        mounted_ = ::statfs(path_.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
    }
    ~FatFileSystem() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    FatFileSystem(const FatFileSystem&) = delete;
    FatFileSystem& operator=(const FatFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    bool mounted_ = false;
};

}  // namespace testutil
