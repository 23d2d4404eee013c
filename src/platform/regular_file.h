// Reading a file named from outside (a scenario, a resource pack, a book
// source) whole, only when it is a regular file: a folder reads as nothing,
// a device such as /dev/zero never ends and a pipe without a writer waits.
#pragma once

#include <cstddef>
#include <string>

// False with the reason in *why ("it is a folder", "it is not a regular
// file", "it is larger than N MB" or the system's own); *opened says whether
// the file could be opened at all.
bool ReadRegularFile(const std::string& path, size_t most, std::string* contents, std::string* why,
                     bool* opened = nullptr);
