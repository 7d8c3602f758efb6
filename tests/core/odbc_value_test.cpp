// The text of a fetched ODBC value: what the indicator and the buffer allow, and the
// cut of a value longer than the buffer.
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "db/odbc/value.h"

namespace ketu {
namespace {

struct ValueCase {
  const char* what;
  std::string written;  // what the driver left at the start of the buffer
  SQLLEN indicator;
  SQLLEN capacity;
  int32_t dbtype;
  std::string expected;
  bool cut;
};

TEST(OdbcValue, IndicatorAndBufferDecideTheValue) {
  const std::string full(5000, 'v');
  const std::string dot = "." + std::string(4999, '5');
  const ValueCase cases[] = {
      {"fits", std::string("short\0", 6), 5, 6, SQL_VARCHAR, "short", false},
      {"fills the buffer", full + '\0', 5000, 5001, SQL_VARCHAR, full, false},
      {"one byte longer", full + '\0', 5001, 5001, SQL_VARCHAR, full, true},
      {"of unknown length", full + '\0', SQL_NO_TOTAL, 5001, SQL_VARCHAR, full, true},
      {"bound part kept", std::string("abcde\0", 6), 10, 6, SQL_VARCHAR, "abcde", true},
      {"NUL inside is the value's", std::string("a\0b\0", 4), 3, 5001, SQL_VARCHAR,
       std::string("a\0b", 3), false},
      {"blanks trimmed after the cut", std::string(4990, 'x') + std::string(10, ' ') + '\0', 5011,
       5001, SQL_VARCHAR, std::string(4990, 'x'), true},
      {"NULL", "", SQL_NULL_DATA, 5001, SQL_VARCHAR, "", false},
      {"long binary", "", 5000, 0, SQL_LONGVARBINARY, "[grafico]", false},
      {"decimal", std::string(".5\0", 3), 2, 41, SQL_DECIMAL, "0.5", false},
      {"decimal cut", dot + '\0', 6000, 5001, SQL_DECIMAL, "0" + dot.substr(0, 4999), true},
      {"unbound", "", 3, 0, SQL_VARCHAR, "", true},
  };
  for (const ValueCase& c : cases) {
    auto col = std::make_unique<ColumnEntry>();
    std::memset(col->valor, '#', sizeof col->valor);  // an earlier row's bytes
    std::memcpy(col->valor, c.written.data(), c.written.size());
    col->dsize = c.indicator;
    col->dbtype = c.dbtype;
    EXPECT_EQ(finish_value(*col, c.capacity), c.cut) << c.what;
    EXPECT_EQ(std::string(col->valor, col->value_length), c.expected) << c.what;
    EXPECT_EQ(col->valor[col->value_length], '\0') << c.what;
  }
}

}  // namespace
}  // namespace ketu
