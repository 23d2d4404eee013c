// A fixed sequence of numbers for the tests that generate their cases, so
// that a failure repeats: splitmix64.
#pragma once

#include <cstddef>
#include <cstdint>

// splitmix64: a fixed sequence, so a failure repeats.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};
