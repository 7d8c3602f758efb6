// The Oracle call layer against real drivers: the ODBC description of each column
// family as the internal type the product layer tests, and the codes of parse,
// execute, define and fetch (NULLs, the end of the rows, values an integer define
// cannot hold, failures that must not stop the next statement, commit visibility).
// PostgreSQL runs when KETU_PG_DSN names the test cluster (ctest's core_oracle_pg).
#include <sqlext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "db/oracle/oci/oci7.h"
#include "db/oracle/oracle.h"

namespace ketu {
namespace {

TEST(OracleTypes, OdbcDescriptionsBecomeInternalTypes) {
  struct Case {
    int sql_type;
    long size;
    int digits;
    DescribedType expected;
    const char* type_name = "";
  } cases[] = {
      {SQL_NUMERIC, 12, 3, {oci::NUMBER_TYPE, 12, 3}},
      {SQL_DECIMAL, 5, 0, {oci::NUMBER_TYPE, 5, 0}},
      {SQL_TINYINT, 3, 0, {oci::NUMBER_TYPE, 5, 0}},
      {SQL_SMALLINT, 5, 0, {oci::NUMBER_TYPE, 5, 0}},
      {SQL_INTEGER, 10, 0, {oci::NUMBER_TYPE, 10, 0}},
      {SQL_BIGINT, 19, 0, {oci::NUMBER_TYPE, 19, 0}},
      {SQL_REAL, 7, 0, {oci::NUMBER_TYPE, 38, oci::FLOATING_SCALE}},
      {SQL_FLOAT, 15, 0, {oci::NUMBER_TYPE, 38, oci::FLOATING_SCALE}},
      {SQL_DOUBLE, 15, 0, {oci::NUMBER_TYPE, 38, oci::FLOATING_SCALE}},
      {SQL_TYPE_DATE, 10, 0, {oci::DATE_TYPE, 10, 0}},
      {SQL_TYPE_TIME, 8, 0, {oci::DATE_TYPE, 8, 0}},
      {SQL_TYPE_TIMESTAMP, 26, 6, {oci::DATE_TYPE, 26, 0}},
      {SQL_LONGVARCHAR, 65536, 0, {oci::CLOB_TYPE, 65536, 0}, "CLOB"},
      {SQL_WLONGVARCHAR, 8190, 0, {oci::CLOB_TYPE, 8190, 0}, "nclob"},
      // Long text that is no CLOB is read as text.
      {SQL_LONGVARCHAR, 8190, 0, {oci::VARCHAR2_TYPE, 8190, 0}, "text"},
      {SQL_LONGVARCHAR, 8190, 0, {oci::VARCHAR2_TYPE, 8190, 0}, "varchar"},
      {SQL_WLONGVARCHAR, 8190, 0, {oci::VARCHAR2_TYPE, 8190, 0}, "LONG"},
      {SQL_LONGVARCHAR, 8190, 0, {oci::VARCHAR2_TYPE, 8190, 0}, ""},
      {SQL_LONGVARBINARY, 1 << 30, 0, {oci::BLOB_TYPE, 1 << 30, 0}},
      {SQL_VARBINARY, 16, 0, {oci::BLOB_TYPE, 16, 0}},
      {SQL_BINARY, 16, 0, {oci::BLOB_TYPE, 16, 0}},
      {SQL_CHAR, 4, 0, {oci::CHAR_TYPE, 4, 0}},
      {SQL_VARCHAR, 20, 0, {oci::VARCHAR2_TYPE, 20, 0}},
      {SQL_BIT, 1, 0, {oci::VARCHAR2_TYPE, 1, 0}},
      {SQL_GUID, 36, 0, {oci::VARCHAR2_TYPE, 36, 0}},
  };
  for (const Case& c : cases) {
    const DescribedType t = describe_odbc_type(c.sql_type, c.size, c.digits, c.type_name);
    EXPECT_EQ(t.dbtype, c.expected.dbtype) << c.sql_type;
    EXPECT_EQ(t.precision, c.expected.precision) << c.sql_type;
    EXPECT_EQ(t.scale, c.expected.scale) << c.sql_type;
  }
}

TEST(OracleValues, TwoDecimalsAsPrintfRoundsThem) {
  std::vector<double> values = {
      0,      -0.0, 0.125,    0.375, 0.005,           1.005,  2.675,          -0.001,      -0.005,
      12.5,   3,    -12.5,    1e11,  99999999999.995, 1e15,   1e300,          -1e300,      4.35,
      1234.5, 0.01, 0.994999, 0.995, 9.995,           1e-300, 2147483647.005, 1e11 - 0.005};
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int kind = i % 4;
    double v = kind == 0   ? static_cast<double>(random() % 100000000) / 100.0
               : kind == 1 ? static_cast<double>(random() % 1000000) / 1000.0
               : kind == 2 ? std::ldexp(static_cast<double>(random() % (1ULL << 53)), -40)
                           : static_cast<double>(random() % 2000001) / 8.0 - 125000.0;
    values.push_back(i % 3 ? v : -v);
  }
  for (double v : values) {
    char expected[400], got[400];
    std::snprintf(expected, sizeof expected, "%.2f", v);
    const size_t n = two_decimals(got, sizeof got, v);
    ASSERT_EQ(std::string(got, n), expected) << v;
  }
}

// One driver: how to log on to it, and the column types of its own dialect.
struct Driver {
  const char* name;
  std::string tns;  // empty: not on this machine
  std::string user, password;
  const char* int_column;
  std::string file;  // the database file to remove  // where 9999999999 can be stored and described
                     // as a 10-digit integer
};

void PrintTo(const Driver& d, std::ostream* os) {
  *os << d.name;
}

Driver sqlite_driver() {
  const std::string path = "/tmp/ketu-oracle-calls-" + std::to_string(getpid()) + ".db";
  return {"sqlite", "Driver=SQLite3;Database=" + path, "u", "p", "integer", path};
}

// The test cluster's connection string, its UID and PWD taken apart for the logon.
Driver postgresql_driver() {
  Driver d{"postgresql", "", "", "", "numeric(10)", ""};
  const char* dsn = std::getenv("KETU_PG_DSN");
  if (!dsn) return d;
  std::string rest = dsn;
  size_t from = 0;
  while (from < rest.size()) {
    size_t end = rest.find(';', from);
    if (end == std::string::npos) end = rest.size();
    const std::string attribute = rest.substr(from, end - from);
    if (attribute.rfind("UID=", 0) == 0)
      d.user = attribute.substr(4);
    else if (attribute.rfind("PWD=", 0) == 0)
      d.password = attribute.substr(4);
    else if (!attribute.empty())
      d.tns += attribute + ";";
    from = end + 1;
  }
  return d;
}

class OracleCalls : public ::testing::TestWithParam<Driver> {
 protected:
  void SetUp() override {
    const Driver& d = GetParam();
    if (d.tns.empty()) GTEST_SKIP() << "no " << d.name << " here";
    ASSERT_EQ(olog(&lda_, d.user.c_str(), d.password.c_str(), d.tns.c_str()), 0) << reason(lda_);
    ASSERT_EQ(oopen(&cda_, &lda_), 0);
    std::mt19937_64 random(std::random_device{}());
    table_ = "ora" + std::to_string(random() % 1000000000);
  }
  void TearDown() override {
    if (!lda_.logon) return;
    run("drop table " + table_);
    oclose(&cda_);
    ologof(&lda_);
    if (!GetParam().file.empty()) unlink(GetParam().file.c_str());
  }
  static std::string reason(const Lda& lda) {
    char text[1024];
    oerhms(&lda, text, sizeof text);
    return text;
  }
  static std::string text_of(const Cda& cda) {
    char text[1024];
    oerhms(&cda, text, sizeof text);
    return text;
  }
  // Parse and execute; 0 or the failing call's code.
  int run(const std::string& sql, Cda* cda = nullptr) {
    Cda* c = cda ? cda : &cda_;
    if (oparse(c, sql.c_str()) != 0) return c->rc;
    return oexec(c);
  }
  void ok(const std::string& sql) { ASSERT_EQ(run(sql), 0) << sql << ": " << text_of(cda_); }

  Lda lda_;
  Cda cda_{};
  std::string table_;
};

TEST_P(OracleCalls, DescribeGivesTheMappedTypes) {
  ok("create table " + table_ +
     " (s smallint, i integer, b bigint, n numeric(12,3), f double precision, d date, "
     "v varchar(20), c char(4))");
  ok("commit work");
  ASSERT_EQ(oparse(&cda_, ("select * from " + table_).c_str()), 0);
  EXPECT_EQ(cda_.ft, oci::FT_SELECT);
  // What each driver says of the declared types, as the call layer maps it: the SQLite
  // driver describes a numeric(p,s) as a double and a char(n) as a varchar.
  const DescribedType floating{oci::NUMBER_TYPE, 38, oci::FLOATING_SCALE};
  const bool sqlite = std::string(GetParam().name) == "sqlite";
  struct Expected {
    const char* name;
    DescribedType type;  // precision -1: the driver's own
  } expected[] = {
      {"s", {oci::NUMBER_TYPE, 5, 0}},
      {"i", {oci::NUMBER_TYPE, 10, 0}},
      {"b", {oci::NUMBER_TYPE, 19, 0}},
      {"n", sqlite ? floating : DescribedType{oci::NUMBER_TYPE, 12, 3}},
      {"f", floating},
      {"d", {oci::DATE_TYPE, -1, 0}},
      {"v", {oci::VARCHAR2_TYPE, 20, 0}},
      {"c", {sqlite ? oci::VARCHAR2_TYPE : oci::CHAR_TYPE, 4, 0}},
  };
  int position = 0;
  for (const Expected& e : expected) {
    ++position;
    char name[90];
    int32_t name_length = sizeof name, dbsize = 0, dsize = 0;
    int16_t dbtype = 0, precision = 0, scale = 0, nullok = 0;
    ASSERT_EQ(odescr(&cda_, position, &dbsize, &dbtype, name, &name_length, &dsize, &precision,
                     &scale, &nullok),
              0);
    EXPECT_STREQ(name, e.name);
    EXPECT_EQ(dbtype, e.type.dbtype) << e.name;
    if (e.type.precision >= 0) {
      EXPECT_EQ(precision, e.type.precision) << e.name;
    }
    EXPECT_EQ(scale, e.type.scale) << e.name;
    EXPECT_EQ(nullok, 1) << e.name;
  }
  EXPECT_EQ(odescr(&cda_, position + 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr),
            oci::NOT_IN_SELECT_LIST);
}

TEST_P(OracleCalls, FetchCodesRowByRow) {
  ok("create table " + table_ + " (k integer, t varchar(20), x " + GetParam().int_column + ")");
  ok("insert into " + table_ + " values (1, 'uno', 5)");
  ok("insert into " + table_ + " values (2, null, 6)");
  ok("insert into " + table_ + " values (3, 'tres es largo', 7)");
  ok("insert into " + table_ + " values (4, 'cuatro', 9999999999)");
  ok("commit work");
  ASSERT_EQ(oparse(&cda_, ("select k, t, x from " + table_ + " order by k").c_str()), 0);
  int32_t k = 0, x = 0;
  char t[6];
  int16_t ind[3];
  long len[3];
  uint16_t code[3];
  ASSERT_EQ(odefin(&cda_, 1, &k, 4, oci::INTEGER_EXT, -1, &ind[0], &len[0], &code[0]), 0);
  ASSERT_EQ(odefin(&cda_, 2, t, sizeof t, oci::STRING_EXT, -1, &ind[1], &len[1], &code[1]), 0);
  ASSERT_EQ(odefin(&cda_, 3, &x, 4, oci::INTEGER_EXT, -1, &ind[2], &len[2], &code[2]), 0);
  EXPECT_EQ(ofetch(&cda_), oci::FETCH_OUT_OF_SEQUENCE) << "before the execute";
  ASSERT_EQ(oexec(&cda_), 0) << text_of(cda_);

  ASSERT_EQ(ofetch(&cda_), 0);
  EXPECT_EQ(k, 1);
  EXPECT_STREQ(t, "uno");
  EXPECT_EQ(ind[1], 0);
  // A NULL: its own row's code, the next row still comes.
  ASSERT_EQ(ofetch(&cda_), oci::NULL_VALUE_RETURNED);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(ind[1], -1);
  EXPECT_EQ(code[1], oci::NULL_VALUE_RETURNED);
  // A text longer than its variable: cut, and the indicator has its whole length.
  ASSERT_EQ(ofetch(&cda_), oci::VALUE_TRUNCATED);
  EXPECT_EQ(k, 3);
  EXPECT_STREQ(t, "tres ");
  EXPECT_EQ(ind[1], 13);
  EXPECT_EQ(code[1], oci::VALUE_TRUNCATED);
  EXPECT_EQ(ind[0], 0);
  // A value that a 4-byte integer cannot hold is never another number.
  x = 42;
  ASSERT_EQ(ofetch(&cda_), oci::INTEGER_OVERFLOW);
  EXPECT_EQ(x, 42);
  EXPECT_EQ(code[2], oci::INTEGER_OVERFLOW);
  EXPECT_NE(text_of(cda_).find("9999999999"), std::string::npos) << text_of(cda_);

  // Defined as floating, the same value comes back whole.
  ASSERT_EQ(oparse(&cda_, ("select x from " + table_ + " where k = 4").c_str()), 0);
  double whole = 0;
  ASSERT_EQ(odefin(&cda_, 1, &whole, 8, oci::FLOAT_EXT, -1, &ind[0], &len[0], &code[0]), 0);
  ASSERT_EQ(oexec(&cda_), 0);
  ASSERT_EQ(ofetch(&cda_), 0);
  EXPECT_EQ(whole, 9999999999.0);
  EXPECT_EQ(ofetch(&cda_), oci::NO_DATA_FOUND);
  EXPECT_EQ(ofetch(&cda_), oci::FETCH_OUT_OF_SEQUENCE) << "after the end";
}

TEST_P(OracleCalls, StatementsWithoutRowsAndFailures) {
  ok("create table " + table_ + " (k integer, t varchar(20))");
  ok("commit work");
  // Touching no row is done, and has no row to fetch.
  EXPECT_EQ(run("update " + table_ + " set t = 'x' where k = 99"), 0) << text_of(cda_);
  EXPECT_EQ(cda_.ft, 0);
  EXPECT_EQ(ofetch(&cda_), oci::NO_DATA_FOUND);
  // A failure has a code that is no success and none of the layer's own, and the
  // driver's text; the connection takes the next statement.
  const int rc = run("insert into no_such_table_here values (1)");
  EXPECT_NE(rc, 0);
  for (int own : {oci::NO_DATA_FOUND, oci::NULL_VALUE_RETURNED, oci::FETCH_OUT_OF_SEQUENCE})
    EXPECT_NE(rc, own);
  EXPECT_NE(text_of(cda_).find("no_such_table_here"), std::string::npos) << text_of(cda_);
  ok("insert into " + table_ + " values (1, 'kept')");
  ok("commit work");

  // What one logon committed, another one sees.
  Lda other;
  const Driver& d = GetParam();
  ASSERT_EQ(olog(&other, d.user.c_str(), d.password.c_str(), d.tns.c_str()), 0);
  Cda read{};
  ASSERT_EQ(oopen(&read, &other), 0);
  ASSERT_EQ(oparse(&read, ("select t from " + table_).c_str()), 0);
  char t[21];
  int16_t ind;
  long len;
  uint16_t code;
  ASSERT_EQ(odefin(&read, 1, t, sizeof t, oci::STRING_EXT, -1, &ind, &len, &code), 0);
  ASSERT_EQ(oexec(&read), 0);
  ASSERT_EQ(ofetch(&read), 0);
  EXPECT_STREQ(t, "kept");
  EXPECT_EQ(ofetch(&read), oci::NO_DATA_FOUND);
  ASSERT_EQ(run("commit", &read), 0);
  oclose(&read);
  ologof(&other);
}

TEST_P(OracleCalls, BoundValuesAreNeverStatementText) {
  ok("create table " + table_ + " (k varchar(20), t varchar(20))");
  ok("insert into " + table_ + " values ('a''b', 'found')");
  ok("commit work");
  ASSERT_EQ(oparse(&cda_, ("select t from " + table_ + " where k = ?").c_str()), 0);
  const std::string key = "a'b";
  ASSERT_EQ(obndrn(&cda_, 1, key.data(), static_cast<int>(key.size())), 0);
  char t[21];
  int16_t ind;
  long len;
  uint16_t code;
  ASSERT_EQ(odefin(&cda_, 1, t, sizeof t, oci::STRING_EXT, -1, &ind, &len, &code), 0);
  ASSERT_EQ(oexec(&cda_), 0) << text_of(cda_);
  ASSERT_EQ(ofetch(&cda_), 0);
  EXPECT_STREQ(t, "found");
}

TEST(OracleLogonCalls, FailedLogonKeepsTheDriversReason) {
  Lda lda;
  EXPECT_NE(olog(&lda, "u", "p", "ketu_no_such_source"), 0);
  EXPECT_NE(lda.rc, 0);
  char text[512];
  oerhms(&lda, text, sizeof text);
  EXPECT_NE(std::string(text).find("IM002"), std::string::npos) << text;
  Cda cda{};
  EXPECT_NE(oopen(&cda, &lda), 0);
  ologof(&lda);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OracleCalls,
                         ::testing::Values(sqlite_driver(), postgresql_driver()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ketu
