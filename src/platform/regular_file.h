// Reading a file named from outside (a scenario, a resource pack, a book
// source) whole, only when it is a regular file: a folder reads as nothing,
// a device such as /dev/zero never ends and a pipe without a writer waits.
// Writing one (a picture of the screen) likewise: a pipe without a reader
// would wait for ever.
#pragma once

#include <cstddef>
#include <string>

// False with the reason in *why ("it is a folder", "it is not a regular
// file", "it is larger than N MB" or the system's own); *opened says whether
// the file could be opened at all.
bool ReadRegularFile(const std::string& path, size_t most, std::string* contents, std::string* why,
                     bool* opened = nullptr);

// Writes all of it to the descriptor, again after an interruption; false
// with errno set when it cannot (ENOSPC when the system takes no more).
bool WriteAll(int fd, const void* data, size_t size);
bool WriteAll(int fd, const std::string& text);

// Writes `contents` as the whole file, made when absent (mode 0644 less the
// umask); false with the reason in *why when the path names anything but a
// regular file, or the system's own when the writing fails.
bool WriteRegularFile(const std::string& path, const void* contents, size_t size, std::string* why);
