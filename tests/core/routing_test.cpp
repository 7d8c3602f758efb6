// Every decision of routing (db/routing.cpp) as a table of cases: which products start-up
// opens, which a cursor opens, the exec plan, the fetch product, the dictionary, lookup
// and translation products, the document and image ways, the session statements.
#include <gtest/gtest.h>

#include <memory>

#include "db/cursor_table.h"
#include "db/routing.h"
#include "module/db_types.h"
#include "module/process.h"
#include "module/settings.h"

namespace ketu {
namespace {

// Routing is checked as plain functions of the settings, without opening a connection. A case
// fills in the configured product (tipobd), the second one (tipobd1) and, where they matter, the
// table lists or rewriting flags, then compares the product, plan or flags that come back. The
// answers depend on one another at run time: the exec plan gives a statement its product and a
// hacer_odbc value, and fetch_product turns that value back into the product that holds the rows.
// A change to one function may therefore need the matching cases of another changed too.
constexpr Product none = Product::none, odbc = Product::odbc, sqlserver = Product::sqlserver,
                  oracle = Product::oracle, as400 = Product::as400;

// A process whose settings are the case's; sqlserver.ini present or absent.
std::unique_ptr<Process> process_with(int tipobd, int tipobd1, int companion, bool sqlini) {
  auto p = std::make_unique<Process>();
  p->settings.tipobd = tipobd;
  p->settings.tipobd1 = tipobd1;
  p->settings.companion = companion;
  // last is the index of the last entry: 0 with the one entry below, -1 for an empty list. The two
  // fields have to agree.
  p->sqlini.last = sqlini ? 0 : -1;
  if (sqlini) p->sqlini.entries = {"pedidos"};
  return p;
}

// Either setting being DB400 is enough: ODBC with DB400 second uses the link, ODBC with NONE does
// not. The reply buffer is checked against the same column, so a cursor gets one exactly at the
// sites where the link is in use.
TEST(Routing, LinkInUseIsTheProductOrTheSecondOne) {
  struct Case {
    int tipobd, tipobd1;
    bool in_use;
  };
  const Case cases[] = {
      {DB400, NONE, true},     {DB400, ODBC, true},       {DB400, SQLSERVER, true},
      {ODBC, DB400, true},     {SQLSERVER, DB400, true},  {ODBC, NONE, false},
      {SQLSERVER, NONE, false}, {ORACLE, NONE, false},    {MYSQL, NONE, false},
  };
  for (const Case& c : cases) {
    auto p = process_with(c.tipobd, c.tipobd1, NONE, false);
    EXPECT_EQ(link_in_use(p->settings), c.in_use) << c.tipobd << "/" << c.tipobd1;
    EXPECT_EQ(cursor_needs_reply_buffer(*p), c.in_use) << c.tipobd << "/" << c.tipobd1;
  }
}

// startup_product names only the connection, while startup_products lists what is opened, in
// order. The link is the last thing opened and moves up to the first place when there is no
// connection, so AS/400 alone gives none for the connection but as400 as the first product.
TEST(Routing, StartUpOpensTheConnectionThenTheLink) {
  struct Case {
    const char* site;
    int tipobd, tipobd1, companion;
    bool sqlini;
    Product connection;  // what a worker forked after start-up opens again
    Product first, second;
  };
  // With DB400 configured, the companion is opened only if sqlserver.ini has entries: SQL Server
  // as companion with an empty list leaves the link alone. The companion setting decides here, not
  // tipobd1, as the case with DB400 in both and ODBC as companion shows.
  const Case cases[] = {
      {"ODBC", ODBC, NONE, NONE, false, odbc, odbc, none},
      {"SQL Server", SQLSERVER, NONE, NONE, false, sqlserver, sqlserver, none},
      {"Oracle", ORACLE, NONE, NONE, false, oracle, oracle, none},
      {"MySQL: no layer", MYSQL, NONE, NONE, false, none, none, none},
      {"AS/400 alone", DB400, NONE, NONE, true, none, as400, none},
      {"AS/400 and ODBC", DB400, ODBC, ODBC, true, odbc, odbc, as400},
      {"AS/400 and SQL Server", DB400, SQLSERVER, SQLSERVER, true, sqlserver, sqlserver, as400},
      {"AS/400, SQL Server but no sqlserver.ini", DB400, SQLSERVER, SQLSERVER, false, none, as400,
       none},
      {"AS/400, ODBC, WWW_TIPOBD1 naming the link", DB400, DB400, ODBC, true, odbc, odbc, as400},
      {"ODBC with the link second", ODBC, DB400, NONE, false, odbc, odbc, as400},
      {"SQL Server with the link second", SQLSERVER, DB400, NONE, false, sqlserver, sqlserver,
       as400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    auto p = process_with(c.tipobd, c.tipobd1, c.companion, c.sqlini);
    EXPECT_EQ(startup_product(*p), c.connection);
    const std::array<Product, 2> opened = startup_products(*p);
    EXPECT_EQ(opened[0], c.first);
    EXPECT_EQ(opened[1], c.second);
  }
}

// The link is not a side of a cursor, so DB400 alone gives none twice. With DB400 first, the
// second product becomes a side only when sqlserver.ini has entries: DB400 with ODBC gives odbc
// with the list and none without it.
TEST(Routing, ACursorOpensTheSidesOfItsProducts) {
  struct Case {
    int tipobd, tipobd1;
    bool sqlini;
    Product first, second;
  };
  const Case cases[] = {
      {ODBC, NONE, false, odbc, none},          {SQLSERVER, NONE, false, sqlserver, none},
      {ORACLE, NONE, false, oracle, none},      {DB400, NONE, true, none, none},
      {DB400, ODBC, true, odbc, none},          {DB400, ODBC, false, none, none},
      {DB400, SQLSERVER, true, sqlserver, none}, {ODBC, DB400, false, odbc, none},
      {SQLSERVER, DB400, false, sqlserver, none}, {MYSQL, NONE, false, none, none},
      // WWW_TIPOBD1 naming the link takes the companion's place for cursors.
      {DB400, DB400, true, none, none},
  };
  for (const Case& c : cases) {
    // The companion is NONE in all these cases, so a side opened beside DB400 can only come from
    // tipobd1. Start-up, by contrast, goes by the companion.
    auto p = process_with(c.tipobd, c.tipobd1, NONE, c.sqlini);
    const std::array<Product, 2> sides = cursor_products(*p);
    EXPECT_EQ(sides[0], c.first) << c.tipobd << "/" << c.tipobd1 << "/" << c.sqlini;
    EXPECT_EQ(sides[1], c.second) << c.tipobd << "/" << c.tipobd1 << "/" << c.sqlini;
  }
}

// A step pairs a product with the hacer_odbc value that goes with it. The plan has two places, and
// a statement that no product can run leaves both empty.
TEST(Routing, TheExecPlanFollowsTheProductsAndTheRewritingFlags) {
  struct Case {
    const char* statement;
    int tipobd, tipobd1;
    RewriteFlags flags;
    ExecStep first, second;
  };
  // An unused place must match a default ExecStep in both fields, not just in its product.
  constexpr ExecStep no_step{};
  // hacer_as sends a statement to the link only where the link is in use: ODBC with DB400 second
  // gives as400, ODBC alone falls back to odbc. hacer_sql under DB400 picks the second product,
  // and the step names that product's own HACER_ value. Oracle's step carries -1 instead of a
  // HACER_ value.
  const Case cases[] = {
      {"ODBC", ODBC, NONE, {}, {odbc, HACER_CONFIGURED}, no_step},
      // A prefixed statement with no product for its prefix: no branch runs it (the
      // caller reports it as an error).
      {"ODBC, prefixed", ODBC, NONE, {.con_prefijo = 1}, no_step, no_step},
      {"ODBC, marked for the AS/400, link second", ODBC, DB400, {.hacer_as = 1},
       {as400, HACER_AS400}, no_step},
      // Nothing else could run it: the ODBC source does.
      {"ODBC, marked for the AS/400, no link", ODBC, NONE, {.hacer_as = 1},
       {odbc, HACER_CONFIGURED}, no_step},
      {"SQL Server", SQLSERVER, NONE, {}, {sqlserver, HACER_CONFIGURED}, no_step},
      {"SQL Server, a db400.ini table", SQLSERVER, DB400, {.hacer_as = 1}, {as400, HACER_AS400},
       no_step},
      {"AS/400", DB400, NONE, {}, {as400, HACER_AS400}, no_step},
      {"AS/400, not a sqlserver.ini table", DB400, ODBC, {}, {as400, HACER_AS400}, no_step},
      {"AS/400, a sqlserver.ini table on ODBC", DB400, ODBC, {.hacer_sql = 1},
       {odbc, HACER_ODBC}, no_step},
      {"AS/400, a sqlserver.ini table on SQL Server", DB400, SQLSERVER, {.hacer_sql = 1},
       {sqlserver, HACER_SQLSERVER}, no_step},
      {"Oracle", ORACLE, NONE, {}, {oracle, -1}, no_step},
      {"MySQL: no layer", MYSQL, NONE, {}, no_step, no_step},
      // Two steps: the second runs after the first succeeded.
      {"ODBC and SQL Server both second", ODBC, SQLSERVER, {.hacer_sql = 1}, {odbc, HACER_ODBC},
       {sqlserver, HACER_SQLSERVER}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    Settings s;
    s.tipobd = c.tipobd;
    s.tipobd1 = c.tipobd1;
    // The plan gets only settings and flags, so whether a table is in one of the ini lists must
    // already be settled in the flags.
    const ExecPlan plan = exec_plan(s, c.flags);
    EXPECT_EQ(plan[0].product, c.first.product);
    EXPECT_EQ(plan[0].hacer_odbc, c.first.hacer_odbc);
    EXPECT_EQ(plan[1].product, c.second.product);
    EXPECT_EQ(plan[1].hacer_odbc, c.second.hacer_odbc);
  }
}

// hacer_odbc is what the exec step recorded, and reading it wrongly would fetch from a product
// that did not run the statement. Under DB400 with ODBC second, HACER_AS400 gives as400 and
// HACER_ODBC gives odbc.
TEST(Routing, TheRowsComeFromTheProductTheStatementRanOn) {
  struct Case {
    int tipobd, tipobd1, hacer_odbc;
    Product product;
  };
  // ODBC with HACER_AS400 but no link gives none. The exec plan does not produce that pair: for a
  // marked statement without a link it records HACER_CONFIGURED.
  const Case cases[] = {
      {ODBC, NONE, HACER_CONFIGURED, odbc},       {ODBC, DB400, HACER_AS400, as400},
      {ODBC, NONE, HACER_AS400, none},            {SQLSERVER, NONE, HACER_CONFIGURED, sqlserver},
      {SQLSERVER, DB400, HACER_AS400, as400},     {DB400, NONE, HACER_CONFIGURED, as400},
      {DB400, ODBC, HACER_AS400, as400},          {DB400, ODBC, HACER_ODBC, odbc},
      {DB400, SQLSERVER, HACER_SQLSERVER, sqlserver}, {ORACLE, NONE, HACER_CONFIGURED, oracle},
      {MYSQL, NONE, HACER_CONFIGURED, none},
  };
  for (const Case& c : cases) {
    Settings s;
    s.tipobd = c.tipobd;
    s.tipobd1 = c.tipobd1;
    EXPECT_EQ(fetch_product(s, c.hacer_odbc), c.product)
        << c.tipobd << "/" << c.tipobd1 << "/" << c.hacer_odbc;
  }
}

// Dictionary and lookup share one expected product, the configured one. Translation exists only
// for ODBC and SQL Server, so Oracle and the AS/400 give none there although they answer the other
// two. Transaction control is skipped for DB400 alone, and the Oracle trace is on for ORACLE
// alone.
TEST(Routing, TheConfiguredProductAnswersDictionaryLookupAndTranslation) {
  struct Case {
    int tipobd;
    Product configured, translation;
    bool trace_oracle, skip_transaction_control;
  };
  const Case cases[] = {
      {ODBC, odbc, odbc, false, false},
      {SQLSERVER, sqlserver, sqlserver, false, false},
      {ORACLE, oracle, none, true, false},
      {DB400, as400, none, false, true},
      {MYSQL, none, none, false, false},
  };
  for (const Case& c : cases) {
    Settings s;
    s.tipobd = c.tipobd;
    // With ODBC second, a function that looked at tipobd1 would answer odbc in the DB400 case,
    // where as400 is expected.
    s.tipobd1 = c.tipobd == DB400 ? ODBC : NONE;  // the companion answers none of them
    EXPECT_EQ(diccio_product(s), c.configured) << c.tipobd;
    EXPECT_EQ(lookup_product(s), c.configured) << c.tipobd;
    EXPECT_EQ(translation_product(s), c.translation) << c.tipobd;
    EXPECT_EQ(exec_gates(s).trace_oracle, c.trace_oracle) << c.tipobd;
    EXPECT_EQ(exec_gates(s).skip_transaction_control, c.skip_transaction_control) << c.tipobd;
  }
}

// tipobd stays ODBC throughout; origen tells which product is behind the source. Only SQL Server
// and Oracle have session statements of their own, and the other sources tried get none.
TEST(Routing, ANewOdbcCursorSendsTheStatementsOfTheProductBehindTheSource) {
  struct Case {
    int origen;
    OdbcSessionStatements statements;
  };
  const Case cases[] = {{SQLSERVER, OdbcSessionStatements::sqlserver},
                        {ORACLE, OdbcSessionStatements::oracle},
                        {ODBC, OdbcSessionStatements::none},
                        {ODBC_DB2, OdbcSessionStatements::none},
                        {DB400, OdbcSessionStatements::none}};
  for (const Case& c : cases) {
    Settings s;
    s.tipobd = ODBC;
    s.origen = c.origen;
    EXPECT_EQ(odbc_session_statements(s), c.statements) << c.origen;
  }
}

// A list is worth looking up only where it can move a document to another product. DB400 asks for
// sqlserver.ini, which can move it to the second product; SQLSERVER asks for db400.ini, which can
// move it to the link. ODBC and ORACLE ask for neither.
TEST(Routing, ADocumentCallLooksUpTheListsThatCanChangeItsWay) {
  struct Case {
    int tipobd;
    bool sqlini, db400ini;
  };
  const Case cases[] = {{DB400, true, false}, {SQLSERVER, false, true}, {ODBC, false, false},
                        {ORACLE, false, false}};
  for (const Case& c : cases) {
    Settings s;
    s.tipobd = c.tipobd;
    EXPECT_EQ(document_lists(s).sqlini, c.sqlini) << c.tipobd;
    EXPECT_EQ(document_lists(s).db400ini, c.db400ini) << c.tipobd;
  }
}

// The product is chosen first, and the hint and second cursor follow from it. A second cursor is
// used on the SQL Server layer only. The table hint is also given on ODBC when origen is
// SQLSERVER.
TEST(Routing, TheWayFollowsTheProductsAndTheTableLists) {
  struct Case {
    int tipobd, tipobd1, origen;
    bool in_sqlini, in_db400ini;
    Product product;
    bool table_hint, second_cursor;
  };
  // List membership outweighs the configured product: SQLSERVER with the table in db400.ini goes
  // to as400 and loses both the hint and the second cursor. origen matters on the ODBC way only,
  // so DB400 with SQLSERVER as origen still gets no hint when its table is unlisted.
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
    // The third argument is false for a file way, and the fourth holds the key columns. ODBC with
    // Oracle behind it gives true, false, true over these three calls; the Oracle layer gives
    // true, true, false, because key columns turn its ROWID off.
    EXPECT_EQ(document_by_rowid(s, r.product, false, ""), odbc_rowid || oracle);
    EXPECT_EQ(document_by_rowid(s, r.product, true, ""), oracle);
    EXPECT_EQ(document_by_rowid(s, r.product, false, "A,B"), odbc_rowid);
  }
  // Images go through SQL Server or nowhere in these cases. SQLSERVER needs no flag, while DB400
  // with SQLSERVER second gives none until the flag is true. The same Settings object is changed
  // step by step, so the order of these lines matters.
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
