// The row condition of the document calls: tables of cases (their way: routing_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "documents/condition.h"
#include "module/db_types.h"
#include "module/settings.h"

namespace ketu {
namespace {

// The separator goes before every piece but the first, so n pieces get n - 1 separators: ("v", 3,
// "~") gives "v~v~v". With n of 0 the result is empty.
std::string repeat(const std::string& text, int n, const std::string& separator) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? separator : "") + text;
  return out;
}

TEST(DocumentCondition, BuildsTheConditionOrRefusesTheCall) {
  struct Case {
    std::string key, key_columns, sql;  // sql "" = refused
  };
  // With no column names the key must be a whole number, compared with IDENTI. Otherwise the key
  // is split at "~" and paired in order with the comma-separated names, each value quoted and its
  // quotes doubled. The limits are tested from both sides: 99 characters in a value pass and 100
  // do not, 20 pairs pass and 21 do not. Twenty pairs of "K = 'v'" take 235 characters with their
  // ANDs; with 30-character names they take 815, so there the length refuses the call, not the
  // count.
  const Case cases[] = {
      {"5", "", "IDENTI = 5"},
      {"-12", "", "IDENTI = -12"},
      {"007", "", "IDENTI = 7"},
      {"4294967301", "", "IDENTI = 4294967301"},  // never cut to 5
      {"9223372036854775807", "", "IDENTI = 9223372036854775807"},
      {"9223372036854775808", "", ""},
      {"+5", "", ""},
      {"5 ", "", ""},
      {"5;DROP TABLE X", "", ""},
      {"0x10", "", ""},
      {"", "", ""},
      {"01~A17", "EMPRESA,CODIGO", "EMPRESA = '01' AND CODIGO = 'A17'"},
      {"O'Brien", "NOMBRE", "NOMBRE = 'O''Brien'"},
      {"''", "NOMBRE", "NOMBRE = ''''''"},
      {"", "NOMBRE", "NOMBRE = ''"},
      {"a~", "X,Y", "X = 'a' AND Y = ''"},
      {"01", "EMPRESA,CODIGO", ""},  // fewer values than names
      {"01~A17", "EMPRESA", ""},     // more values than names
      {"1", "EMPRESA OR 1", ""},     // names are plain identifiers
      {"1", "EMPRESA;", ""},
      {"1", "1EMPRESA", ""},
      {"1", "A,,B", ""},
      {"1", "T.EMPRESA", "T.EMPRESA = '1'"},
      {std::string("a\0b", 3), "X", ""},
      {std::string(99, 'v'), "X", "X = '" + std::string(99, 'v') + "'"},
      {std::string(100, 'v'), "X", ""},
      {repeat("v", 20, "~"), repeat("K", 20, ","), repeat("K = 'v'", 20, " AND ")},
      {repeat("v", 21, "~"), repeat("K", 21, ","), ""},
      // 20 pairs of 30-character names: over 511 characters together.
      {repeat("v", 20, "~"), repeat(std::string(30, 'N'), 20, ","), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key=[" + c.key + "] columns=[" + c.key_columns + "]");
    const RowCondition r = row_condition(c.key, c.key_columns);
    // An empty sql can stand for refusal because no accepted case yields an empty condition.
    if (c.sql.empty()) {
      EXPECT_FALSE(r.ok());
      // A refusal must leave no partial condition behind, even for a caller that reads sql without
      // asking ok().
      EXPECT_EQ(r.sql, "");
    } else {
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.sql, c.sql);
      EXPECT_LE(r.sql.size(), MAX_CONDITION);
    }
  }
}

TEST(DocumentCondition, NamesArePlainIdentifiers) {
  // One to four parts joined by dots are accepted.
  for (const char* good : {"DOCS", "docs_2", "_x", "dbo.DOCS", "main.DOCS", "srv.db.dbo.T"})
    EXPECT_TRUE(plain_identifier(good)) << good;
  // Each part needs a character of its own and cannot start with a digit; a fifth part, quoting,
  // brackets and bytes beyond ASCII are refused.
  for (const char* bad : {"", "2DOCS", "DOCS X", "DOCS;", "DOCS'", "\"DOCS\"", "a..b", ".a", "a.",
                          "a.b.c.d.e", "DOCS--", "[DOCS]", "D\xe9"})
    EXPECT_FALSE(plain_identifier(bad)) << bad;
  EXPECT_FALSE(plain_identifier(std::string(129, 'a')));
  EXPECT_EQ(equals_condition("LISINTERNO", "it's").sql, "LISINTERNO = 'it''s'");
}

}  // namespace
}  // namespace ketu
