// What the fuzz exercises share (no GoogleTest here: the fuzz targets build
// them too): the input's data as a block FetchStored could have made, the
// font and letter settings an options byte picks, and the kept inputs that
// the replay tests run again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "platform/types.h"
#include "view/font_choice.h"

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_EXERCISE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_EXERCISE_ASAN 1
#endif
#endif
#ifdef FUZZ_EXERCISE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fuzzexercise {

// A block of length + 2 bytes holding the data; the two bytes after it are
// never to be read, so they are poisoned.
inline BYTE* StoredBlock(const uint8_t* data, size_t length) {
  BYTE* block = static_cast<BYTE*>(LocalAlloc(LPTR, length + 2));
  if (length > 0) std::memcpy(block, data, length);
#ifdef FUZZ_EXERCISE_ASAN
  ASAN_POISON_MEMORY_REGION(block + length, 2);
#endif
  return block;
}

// Options bit 1: DejaVu Sans instead of Test Fixed; bit 2: letters shown as
// stored; bit 4: Reverse. Sets the program's letter base and Flags and
// returns the font choice of the given size.
inline struct FontSpec UseSettings(unsigned options, int size) {
  struct FontSpec choice;
  std::memset(&choice, 0, sizeof choice);
  const char16_t* face = (options & 1) ? u"DejaVu Sans" : u"Test Fixed";
  for (int k = 0; face[k] != 0; ++k) choice.faceName[k] = face[k];
  choice.size = size;
  FontSpec.letterBase = (options & 2) ? 97 : DEFAULT_LETTER_BASE;
  Flags = (options & 4) ? (DEFAULT_FLAGS | FLAG_REVERSE) : DEFAULT_FLAGS;
  return choice;
}

// The inputs kept in a folder of tests/data, by name, each with its bytes.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> KeptInputs(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    inputs.emplace_back(path.filename().string(),
                        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  return inputs;
}

}  // namespace fuzzexercise
