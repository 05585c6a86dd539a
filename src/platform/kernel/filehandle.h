// Files opened by mode, as CreateFileA opens them: access rights, share mode and creation
// disposition with the Win32 numbers. The share mode is enforced between the opens of this
// process (a second open that the first one's share mode does not allow fails, and an open
// whose own share mode excludes an existing open's access fails); other processes are not
// restricted, as Linux has no mandatory sharing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint32_t GENERIC_READ = 0x80000000u;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;

inline constexpr std::uint32_t FILE_SHARE_READ = 1;
inline constexpr std::uint32_t FILE_SHARE_WRITE = 2;
inline constexpr std::uint32_t FILE_SHARE_DELETE = 4;

inline constexpr std::uint32_t CREATE_NEW = 1;
inline constexpr std::uint32_t CREATE_ALWAYS = 2;
inline constexpr std::uint32_t OPEN_EXISTING = 3;
inline constexpr std::uint32_t OPEN_ALWAYS = 4;
inline constexpr std::uint32_t TRUNCATE_EXISTING = 5;

class File {
public:
    // CreateFileA: nothing when the path has no system form, the disposition does not fit
    // what is on disk (CREATE_NEW on an existing file, OPEN_EXISTING or TRUNCATE_EXISTING on
    // a missing one), the share rules refuse it, or the system refuses. Only regular files
    // open: a folder, FIFO or device is refused at once rather than waited on. The name is
    // reached by the link rule (reach.h): this user's links are followed, another user's link,
    // at the name or on the way, never (files.h, writeWholeFile).
    static std::optional<File> open(std::string_view gbkPath, std::uint32_t access, std::uint32_t share,
                                    std::uint32_t disposition);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // GetFileSize; nothing when it cannot be read.
    std::optional<std::int64_t> size() const;
    // ReadFile of up to n bytes from the current position; nothing on an error.
    std::optional<std::string> read(std::size_t n);
    // WriteFile of all bytes; false on an error or without write access.
    bool write(std::string_view bytes);
    // SetFilePointer from the start; false on an error.
    bool seek(std::int64_t offset);
    // FlushFileBuffers.
    bool flush();
    // CloseHandle; further calls fail.
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    File(int fd, std::uint32_t access, std::uint32_t share, std::uint64_t device, std::uint64_t inode);

    int fd_ = -1;
    std::uint32_t access_ = 0;
    std::uint32_t share_ = 0;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

}  // namespace platform
