// The row condition of the document calls and the choice of their way: tables of cases.
#include <gtest/gtest.h>

#include <string>

#include "db/routing.h"
#include "documents/condition.h"
#include "module/db_types.h"
#include "module/settings.h"

namespace ketu {
namespace {

// Keys, column lists and row conditions go in as text, and the SQL that comes out must match
// exactly or the call must be refused. A second group of tests sets the configured products and
// the table-list flags in Settings, then checks which product, hint, cursor and ROWID choice
// follow. The route is worked out first, since its product is an input to the ROWID decision.
std::string repeat(const std::string& text, int n, const std::string& separator) {
  std::string out;
  // The separator goes before each piece but the first, so three pieces give v~v~v. A trailing one
  // would add an empty value, as "a~" does in the table below, and upset the match between values
  // and names.
  for (int i = 0; i < n; ++i) out += (i ? separator : "") + text;
  return out;
}

// Without key columns the whole key must be a signed 64-bit decimal number, and it is written back
// normalised, so 007 becomes 7. With key columns, the key is split at ~ and the names at commas,
// the counts must agree, and each value is quoted with its inner quotes doubled.
TEST(DocumentCondition, BuildsTheConditionOrRefusesTheCall) {
  struct Case {
    std::string key, key_columns, sql;  // sql "" = refused
  };
  // Limits are tested from both sides: 99 characters in a value pass and 100 do not, 20 pairs pass
  // and 21 do not. The total length counts too: twenty K = 'v' pairs with their ANDs take 235
  // characters, but with 30-character names they take 815 and are refused.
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
    if (c.sql.empty()) {
      EXPECT_FALSE(r.ok());
      // A refusal must leave no partial condition behind that a caller could append to a
      // statement.
      EXPECT_EQ(r.sql, "");
    } else {
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.sql, c.sql);
      EXPECT_LE(r.sql.size(), MAX_CONDITION);
    }
  }
}

// A name has one to four parts joined by dots, none of them empty, and no part starts with a
// digit. Quotes, brackets, blanks and bytes outside ASCII are refused, since names go into the SQL
// unquoted.
TEST(DocumentCondition, NamesArePlainIdentifiers) {
  for (const char* good : {"DOCS", "docs_2", "_x", "dbo.DOCS", "main.DOCS", "srv.db.dbo.T"})
    EXPECT_TRUE(plain_identifier(good)) << good;
  for (const char* bad : {"", "2DOCS", "DOCS X", "DOCS;", "DOCS'", "\"DOCS\"", "a..b", ".a", "a.",
                          "a.b.c.d.e", "DOCS--", "[DOCS]", "D\xe9"})
    EXPECT_FALSE(plain_identifier(bad)) << bad;
  EXPECT_FALSE(plain_identifier(std::string(129, 'a')));
  EXPECT_EQ(equals_condition("LISINTERNO", "it's").sql, "LISINTERNO = 'it''s'");
}

// The lists can override the main product: SQLSERVER with the table in the db400 list goes to
// as400, and DB400 with the table in the sql list goes to the product in tipobd1. The hint needs
// SQLSERVER as origen and a route by odbc or sqlserver; the second cursor comes with sqlserver
// alone.
TEST(DocumentRouting, TheWayFollowsTheProductsAndTheTableLists) {
  struct Case {
    int tipobd, tipobd1, origen;
    bool in_sqlini, in_db400ini;
    Product product;
    bool table_hint, second_cursor;
  };
  const Case cases[] = {
      {ODBC, 0, SQLSERVER, false, false, Product::odbc, true, false},
      {ODBC, 0, ODBC, false, false, Product::odbc, false, false},
      {ODBC, 0, ORACLE, false, false, Product::odbc, false, false},
      {SQLSERVER, 0, SQLSERVER, false, false, Product::sqlserver, true, true},
      {SQLSERVER, 0, SQLSERVER, false, true, Product::as400, false, false},
      {DB400, ODBC, ODBC, true, false, Product::odbc, false, false},
      {DB400, SQLSERVER, SQLSERVER, true, false, Product::sqlserver, true, true},
      {DB400, ODBC, SQLSERVER, false, false, Product::as400, false, false},
      {ORACLE, 0, SQLSERVER, false, false, Product::oracle, false, false},
      {MYSQL, 0, SQLSERVER, false, false, Product::none, false, false},
      {ODBC_DB2, 0, SQLSERVER, false, false, Product::none, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "tipobd=" << c.tipobd << " tipobd1=" << c.tipobd1 << " origen=" << c.origen
                 << " sqlini=" << c.in_sqlini << " db400ini=" << c.in_db400ini);
    Settings s;
    s.tipobd = c.tipobd;
    s.tipobd1 = c.tipobd1;
    s.origen = c.origen;
    const DocumentRoute r = document_route(s, c.in_sqlini, c.in_db400ini);
    EXPECT_EQ(r.product, c.product);
    EXPECT_EQ(r.table_hint, c.table_hint);
    EXPECT_EQ(r.second_cursor, c.second_cursor);
    // The ROWID of ODBC with Oracle behind it serves the file ways only; the Oracle
    // layer's, every way without key columns.
    const bool odbc_rowid = r.product == Product::odbc && c.origen == ORACLE;
    const bool oracle = r.product == Product::oracle;
    EXPECT_EQ(document_by_rowid(s, r.product, false, ""), odbc_rowid || oracle);
    EXPECT_EQ(document_by_rowid(s, r.product, true, ""), oracle);
    // Key columns turn off the ROWID of the Oracle layer but leave the ODBC one in force.
    EXPECT_EQ(document_by_rowid(s, r.product, false, "A,B"), odbc_rowid);
  }
  // The same Settings object is changed step by step, so the order counts: tipobd1 is set just
  // before the DB400 checks, where it decides the product only when the table is in the list.
  Settings s;
  s.tipobd = ODBC;
  EXPECT_EQ(image_product(s, false), Product::none);
  s.tipobd = SQLSERVER;
  EXPECT_EQ(image_product(s, false), Product::sqlserver);
  s.tipobd = DB400;
  s.tipobd1 = SQLSERVER;
  EXPECT_EQ(image_product(s, false), Product::none);
  EXPECT_EQ(image_product(s, true), Product::sqlserver);
}

}  // namespace
}  // namespace ketu
