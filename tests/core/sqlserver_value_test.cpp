// Column values as text: the integers and decimals that the SQL Server layer writes
// itself must read exactly as DB-Library's own conversion writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/sqlserver/call.h"

namespace ketu {
namespace {

// Compares two conversions of the same raw column bytes: convert_to_text, wrapped by this helper,
// and DB-Library's dbconvert, wrapped by the next one. Both helpers turn a negative length into
// "<failed>", so a refusal can be compared like a text. The integer and decimal tests take the
// library's answer as the expected one, while the last test states its own expectations for plain
// text and short destinations.
std::string ours(int type, const void* data, DBINT length, int capacity = 5002) {
  std::string out(static_cast<size_t>(capacity), '\0');
  const int n =
      convert_to_text(nullptr, type, static_cast<const BYTE*>(data), length, out.data(), capacity);
  return n < 0 ? "<failed>" : out.substr(0, static_cast<size_t>(n));
}

std::string library(int type, const void* data, DBINT length) {
  char out[128];
  const DBINT n = dbconvert(nullptr, type, static_cast<const BYTE*>(data), length, SYBCHAR,
                            reinterpret_cast<BYTE*>(out), sizeof out - 1);
  return n < 0 ? "<failed>" : std::string(out, static_cast<size_t>(n));
}

class SqlServerValue : public ::testing::Test {
 protected:
  // Runs once before the first test of this fixture, because DB-Library has to be initialised
  // before its conversions are used.
  static void SetUpTestSuite() { dbinit(); }
};

TEST_F(SqlServerValue, IntegersReadAsTheLibraryWritesThem) {
  // The values sit at the limits of each integer width. The lowest 64-bit value is written as a
  // subtraction because its positive half does not fit a long long literal.
  for (long long v :
       {0LL, 1LL, -1LL, 7LL, 127LL, -128LL, 255LL, 32767LL, -32768LL, 2147483647LL, -2147483648LL,
        9000000000LL, -9223372036854775807LL - 1, 9223372036854775807LL}) {
    const int64_t v8 = v;
    EXPECT_EQ(ours(SYBINT8, &v8, 8), library(SYBINT8, &v8, 8)) << v;
    if (v >= INT32_MIN && v <= INT32_MAX) {
      const int32_t v4 = static_cast<int32_t>(v);
      EXPECT_EQ(ours(SYBINT4, &v4, 4), library(SYBINT4, &v4, 4)) << v;
    }
    if (v >= INT16_MIN && v <= INT16_MAX) {
      const int16_t v2 = static_cast<int16_t>(v);
      EXPECT_EQ(ours(SYBINT2, &v2, 2), library(SYBINT2, &v2, 2)) << v;
    }
    // The one-byte integer is unsigned, so its range is 0 to 255 and -1 or -128 is left out here.
    if (v >= 0 && v <= 255) {
      const uint8_t v1 = static_cast<uint8_t>(v);
      EXPECT_EQ(ours(SYBINT1, &v1, 1), library(SYBINT1, &v1, 1)) << v;
    }
  }
  for (uint8_t bit : {0, 1}) EXPECT_EQ(ours(SYBBIT, &bit, 1), library(SYBBIT, &bit, 1));
}

TEST_F(SqlServerValue, DecimalsReadAsTheLibraryWritesThem) {
  const struct {
    int precision, scale;
    const char* text;
  } cases[] = {
      {10, 2, "1234.50"},
      {10, 2, "0"},
      {10, 2, "0.5"},
      {10, 2, "-0.5"},
      {10, 2, "-7"},
      {12, 3, "-7.125"},
      {12, 3, "0.001"},
      {12, 3, "-0.001"},
      {5, 0, "12345"},
      {5, 0, "-1"},
      {5, 5, "0.12345"},
      {38, 10, "1234567890.0123456789"},
      {18, 4, "-99999999999999.9999"},
      {19, 0, "9223372036854775807"},
      {38, 0, "99999999999999999999999999999999999999"},  // past 64 bits: the library's text
      {38, 38, "0.00000000000000000000000000000000000001"},
  };
  for (const auto& c : cases) {
    // The decimal is built from text by the library itself, and the precision and scale must be
    // passed along since the text does not carry them: "0.5" at scale 2 is held as 0.50.
    DBTYPEINFO info{c.precision, c.scale};
    DBDECIMAL d{};
    ASSERT_GT(dbconvert_ps(nullptr, SYBCHAR, reinterpret_cast<const BYTE*>(c.text),
                           static_cast<DBINT>(std::strlen(c.text)), SYBDECIMAL,
                           reinterpret_cast<BYTE*>(&d), sizeof d, &info),
              0)
        << c.text;
    EXPECT_EQ(ours(SYBDECIMAL, &d, sizeof d), library(SYBDECIMAL, &d, sizeof d)) << c.text;
    // The same bytes are read again under the other type code, which must give the same text.
    EXPECT_EQ(ours(SYBNUMERIC, &d, sizeof d), library(SYBNUMERIC, &d, sizeof d)) << c.text;
  }
}

TEST_F(SqlServerValue, TextIsCopiedAndCutToTheDestination) {
  // Six bytes: \xE9 is a single byte outside ASCII, and the two trailing blanks must survive the
  // copy.
  const std::string text = "caf\xE9  ";
  EXPECT_EQ(ours(SYBCHAR, text.data(), static_cast<DBINT>(text.size())), text);
  // A capacity of 4 yields 3 characters, so one byte of the destination is not available for text.
  EXPECT_EQ(ours(SYBCHAR, text.data(), static_cast<DBINT>(text.size()), 4), "caf");
  EXPECT_EQ(ours(SYBCHAR, nullptr, 0), "");
  const int32_t big = -2147483648;
  // The number needs 11 characters. Text may be cut, but a number cut to its first digits would
  // read as a different value.
  EXPECT_EQ(ours(SYBINT4, &big, 4, 5), "<failed>");  // a destination too short fails whole
}

}  // namespace
}  // namespace ketu
