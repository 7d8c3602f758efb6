// Copies and comparisons of the short texts a fetched row is made of (column names and
// values of a few bytes), once per value of every row. Inline with loads of fixed width
// (two that may overlap cover any length in their range): a library call costs more
// than such bytes themselves. Longer texts go to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ketu {

namespace short_bytes_detail {

template <typename Word>
[[gnu::always_inline]] inline Word load(const char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

template <typename Word>
[[gnu::always_inline]] inline void store(char* at, Word w) {
  std::memcpy(at, &w, sizeof w);
}

struct Pair {
  uint64_t low, high;
};

}  // namespace short_bytes_detail

// n bytes of from into to, which may overlap: every load comes before the stores.
[[gnu::always_inline]] inline void copy_short(char* to, const char* from, size_t n) {
  using namespace short_bytes_detail;
  if (n > 16 && n <= 32) {
    const auto a = load<Pair>(from), b = load<Pair>(from + n - 16);
    store(to, a);
    store(to + n - 16, b);
  } else if (n >= 8 && n <= 16) {
    const auto head = load<uint64_t>(from), tail = load<uint64_t>(from + n - 8);
    store(to, head);
    store(to + n - 8, tail);
  } else if (n >= 4 && n < 8) {
    const auto head = load<uint32_t>(from), tail = load<uint32_t>(from + n - 4);
    store(to, head);
    store(to + n - 4, tail);
  } else if (n > 0 && n < 4) {
    const char first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  } else if (n > 32) {
    std::memmove(to, from, n);
  }
}

// Whether the n bytes at a and at b are the same.
[[gnu::always_inline]] inline bool equal_short(const char* a, const char* b, size_t n) {
  using namespace short_bytes_detail;
  if (n >= 8 && n <= 16)
    return ((load<uint64_t>(a) ^ load<uint64_t>(b)) |
            (load<uint64_t>(a + n - 8) ^ load<uint64_t>(b + n - 8))) == 0;
  if (n >= 4 && n < 8)
    return ((load<uint32_t>(a) ^ load<uint32_t>(b)) |
            (load<uint32_t>(a + n - 4) ^ load<uint32_t>(b + n - 4))) == 0;
  if (n > 0 && n < 4) return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
  return n == 0 || std::memcmp(a, b, n) == 0;
}

}  // namespace ketu
