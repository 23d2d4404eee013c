// What lumora-book writes: the resource pack and a C++ source that embeds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace book {

// A C++ source defining EmbeddedResourcePack over these bytes.
std::string EmbeddingSource(const std::vector<uint8_t>& pack, std::string_view bookName);

struct OutputFile {
  std::string path;
  std::string contents;
};

// Writes each file to a temporary file beside it and renames them into
// place only once all are written, so a failure leaves every path as it was.
// A path that exists and is not a regular file is refused.
bool WriteOutputFiles(const std::vector<OutputFile>& files, std::string* error);
// Whether two paths name one file: the same file where both exist, the same
// place once links and dots are resolved where one does not.
bool SameFile(const std::string& a, const std::string& b);
// Whether each path is absent or a regular file, which the writing may replace.
bool OutputPathsReplaceable(const std::vector<std::string>& paths, std::string* error);

}  // namespace book
