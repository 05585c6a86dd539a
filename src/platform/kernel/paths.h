// Paths at the platform boundary. Program paths are GBK text that may use "\" (as stored
// in settings and list files) or "/"; the file system speaks UTF-8 with "/".
// 0x5C is a valid GBK trail byte ("昞" is 95 5C), so every helper here walks whole
// characters and never takes the second byte of a character for a separator.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// GBK path with "\" or "/" separators -> UTF-8 path with "/"; nothing when the text is
// not valid GBK (so that no file-system call ever sees a half-converted name).
std::optional<std::string> systemPath(std::string_view gbkPath);

// UTF-8 path from the system -> GBK path (separators kept as "/"); nothing when a
// character has no GBK form.
std::optional<std::string> programPath(std::string_view utf8Path);

// Is the byte at index i a path separator ("\" or "/") and not the trail byte of a
// double-byte character?
bool isSeparatorAt(std::string_view gbkPath, std::size_t i);

// Index where the file name starts (PathFindFileNameA): just behind the last separator;
// a trailing separator is not a split point, so "a\b\" gives the index of "b\".
std::size_t fileNameStart(std::string_view gbkPath);

// Index of the "." that starts the extension of the file name (PathFindExtensionA), or
// the length of the text when the name has none (a dot inside a folder name or a name
// with a space behind the dot does not count).
std::size_t extensionStart(std::string_view gbkPath);

// Does the text end in a separator (a real one, not a trail byte)?
bool endsWithSeparator(std::string_view gbkPath);

// Text with "/" appended unless it already ends in a separator (empty text stays empty).
// A lone lead byte at the end is dropped, since a "\" behind it would read as its trail
// byte wherever the text goes next.
std::string withTrailingSeparator(std::string_view gbkPath);

// The text without the separators it ends in, a lone "/" or "\" kept ("a\b\" -> "a\b").
std::string_view withoutTrailingSeparators(std::string_view gbkPath);

// Folder part of a path without the final separator ("a\b\c.mp3" -> "a\b"); empty when
// there is no separator.
std::string parentFolder(std::string_view gbkPath);

// Every "\" separator turned into "/", whole characters walked: a path as a Linux user
// reads it, and as the program writes paths into its files.
std::string toSlashes(std::string_view gbkPath);

}  // namespace platform
