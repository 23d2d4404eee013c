// The index list on any entry stream, with or without a bookmark group, in
// any box and under any sequence of operations (the input is described in
// tests/index/index_exercise.h).
#include <cstdint>
#include <cstdlib>

#include "tests/index/index_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!indexexercise::Exercise(data, size)) std::abort();
  return 0;
}
