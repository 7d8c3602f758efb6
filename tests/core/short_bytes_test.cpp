// The inline copies and comparisons of short texts: every length on both sides of the
// widths their loads switch at: a byte that differs is seen wherever it is, a copy
// leaves the bytes around its target as they were and may overlap its source.
#include "platform/short_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ketu {
namespace {

std::string text_of(size_t n) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 26);
  return s;
}

TEST(ShortBytes, CopiesExactlyTheBytesAskedFor) {
  for (size_t n = 0; n <= 70; ++n) {
    const std::string from = text_of(n);
    std::string to(n + 16, '#');
    copy_short(to.data() + 8, from.data(), n);
    EXPECT_EQ(to, std::string(8, '#') + from + std::string(8, '#')) << n;
  }
}

TEST(ShortBytes, CopiesWithinOneBufferAsMemmoveDoes) {
  for (size_t n = 0; n <= 70; ++n)
    for (size_t shift : {1, 3, 9}) {
      std::string expected = text_of(n + shift), got = expected;
      std::memmove(expected.data() + shift, expected.data(), n);  // to the right
      copy_short(got.data() + shift, got.data(), n);
      EXPECT_EQ(got, expected) << n << " right by " << shift;
      expected = got = text_of(n + shift);
      std::memmove(expected.data(), expected.data() + shift, n);  // to the left
      copy_short(got.data(), got.data() + shift, n);
      EXPECT_EQ(got, expected) << n << " left by " << shift;
    }
}

TEST(ShortBytes, EqualOnlyWhenEveryByteIs) {
  for (size_t n = 0; n <= 70; ++n) {
    const std::string a = text_of(n);
    EXPECT_TRUE(equal_short(a.data(), text_of(n).data(), n)) << n;
    for (size_t at = 0; at < n; ++at) {
      std::string b = a;
      b[at] = '!';
      EXPECT_FALSE(equal_short(a.data(), b.data(), n)) << n << " at " << at;
    }
  }
}

}  // namespace
}  // namespace ketu
