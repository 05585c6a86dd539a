// A file of the program's own in a folder it holds open (a download's temporary file and the note
// of its address in the sound folder), reached by its one name from the held descriptor.
//
// Whoever can write the folder (a sound folder others may write) can put anything at a name the
// program made while it was not looking: their link aimed at a private file of this user's, a
// FIFO, a file of their own, a file of gigabytes. So only a regular file of this user's with that
// one name is taken, opened without following a link at the name and without waiting on a FIFO,
// and the checks are made on the descriptor opened, so what is read or written is the file that
// was looked at, whatever is put at the name afterwards. A small file is read only up to the most
// it can hold: a bigger one is refused before a byte of it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/uniquefd.h"

namespace platform {

class OwnFile {
public:
    enum class Use { Read, Append };

    // The file at `gbkName` (one name, no separator) in the folder held at `folder` (a descriptor;
    // O_PATH will do). Nothing, with errno, where the name holds nothing (ENOENT), a link of
    // anyone's (ELOOP), a folder, FIFO, device or socket (EINVAL), a file of another user's or one
    // with a second name (EACCES).
    static std::optional<OwnFile> open(int folder, std::string_view gbkName, Use use);
    // A new empty file at the name, opened for appending: nothing (EEXIST) where the name holds
    // anything, a link included.
    static std::optional<OwnFile> create(int folder, std::string_view gbkName);

    // The file's length now; -1 when it cannot be told.
    std::int64_t size() const;
    // The whole file where it holds at most `most` bytes; nothing where it cannot be read, or
    // (EFBIG) where it holds more, with no more than `most` + 1 bytes read.
    std::optional<std::string> readAtMost(std::size_t most) const;
    // Every byte at the file's end; false on an error (a full disk).
    bool append(std::string_view bytes);
    // Whether `gbkName` in the folder names this very file still, looked at without following
    // a link: a file or link put there since the open does not.
    bool isAt(int folder, std::string_view gbkName) const;

private:
    explicit OwnFile(UniqueFd fd) : fd_(std::move(fd)) {}

    UniqueFd fd_;
};

}  // namespace platform
