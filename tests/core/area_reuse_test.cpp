// A cursor that wrote much (many columns, values of 5,000 bytes, numbers, a document
// column) leaves its work area all zeros once its session ends: the release clears only
// what the product layer recorded it wrote, so what it did not record would stay for the
// next cursor. The Oracle product on SQLite always, on PostgreSQL when KETU_PG_DSN names
// the test cluster (ctest's core_oracle_pg); SQL Server on the TDS stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "db/cursor_table.h"
#include "db/oracle/oracle.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "query/statements.h"
#include "oracle_logons.h"
#include "page_rows.h"
#include "recording_host.h"
#include "session/variables.h"
#include "tds_standin.h"

namespace ketu {
namespace {

using testing::page_rows;
using testing::RecordingHost;
using testing::ScratchRoot;
using testing::SqlServerOnStandin;

using Logon = testing::OracleLogon;

// The first byte that is not zero in an area taken as the next cursor's, or -1.
long first_written_byte(const WorkArea* area) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(area);
  const auto* end = bytes + sizeof(WorkArea);
  const auto* hit = std::find_if(bytes, end, [](unsigned char b) { return b != 0; });
  return hit == end ? -1 : static_cast<long>(hit - bytes);
}

// A table of a number, a document and TEXTS texts, all but the first 5,000 bytes long,
// read whole by a cursor of one session; its released area is the next one taken, all
// zeros; a narrower cursor of the next session on the same entry reads its own column.
// head: what the product shows of the number and the document.
void wide_then_narrow(Process& p, const char* long_text, const char* document,
                      const std::string& head) {
  RecordingHost host;
  const std::string table = "area" + std::to_string(std::random_device{}() % 1000000);
  constexpr int TEXTS = 40;
  std::string create =
      strprintf("create table %s (n integer, f numeric(14,2), d %s", table.c_str(), document);
  for (int i = 0; i < TEXTS; ++i) create += strprintf(", v%d %s", i, long_text);
  create += ")";
  std::string s = daxdb_sesion(p, host);
  daxdb_exec(p, host, s, "0", create);
  ASSERT_EQ(host.globals["daxrc"], "0") << host.globals["daxtxt"];
  const std::string c = *daxdb_exec(
      p, host, s, "0",
      strprintf("insert into %s (n, f, v0) values (7, 123456789.25, 'short')", table.c_str()));
  ASSERT_EQ(host.globals["daxrc"], "0") << host.globals["daxtxt"];
  for (int i = 1; i < TEXTS; ++i) {
    const std::string value(5000 - i, static_cast<char>('a' + i % 26));
    daxdb_exec(p, host, s, c,
               strprintf("update %s set v%d = '%s'", table.c_str(), i, value.c_str()));
    ASSERT_EQ(host.globals["daxrc"], "0") << host.globals["daxtxt"];
  }
  daxdb_end(p, host, s);

  // The wide cursor: every value read, the long ones whole.
  s = daxdb_sesion(p, host);
  std::string wide_cursor;
  const auto wide = page_rows(p, host, s, "select * from " + table, &wide_cursor);
  std::string expected = head + "short|";
  for (int i = 1; i < TEXTS; ++i)
    (expected += std::string(5000 - i, static_cast<char>('a' + i % 26))) += "|";
  ASSERT_EQ(wide.size(), 1u);
  // Compared by size and first difference: the row is 195,000 bytes.
  const auto diff = std::mismatch(wide[0].begin(), wide[0].end(), expected.begin(), expected.end());
  EXPECT_TRUE(wide[0] == expected)
      << "got " << wide[0].size() << " bytes, expected " << expected.size()
      << ", first difference at " << (diff.first - wide[0].begin()) << ": "
      << wide[0].substr(static_cast<size_t>(diff.first - wide[0].begin()), 40);
  [[maybe_unused]] const WorkArea* used = p.cursor[std::stoi(wide_cursor)].area;
  daxdb_end(p, host, s);

  WorkArea* next = allocate_area();
  ASSERT_NE(next, nullptr);
#if !defined(__SANITIZE_ADDRESS__)  // areas come from its allocator there
  EXPECT_EQ(next, used) << "the released area is the next one taken";
#endif
  EXPECT_EQ(first_written_byte(next), -1);
  free_area(next);

  // A narrower cursor on the same entry reads its own columns only.
  s = daxdb_sesion(p, host);
  std::string narrow_cursor;
  EXPECT_EQ(page_rows(p, host, s, "select n from " + table, &narrow_cursor),
            std::vector<std::string>{"7|"});
  EXPECT_EQ(narrow_cursor, wide_cursor);
  daxdb_exec(p, host, s, "0", "drop table " + table);
  daxdb_end(p, host, s);
}

TEST(OracleAreaReuse, ReleasedWideCursorLeavesNothing) {
  ScratchRoot root;
  for (const Logon& l : testing::oracle_logons(root.str())) {
    SCOPED_TRACE(l.name);
    Process p;
    if (!testing::open_oracle_process(p, root.str(), l)) continue;
    wide_then_narrow(p, l.long_text, l.document, "7|123456789.25||");
    ologof(&p.oracle->lda);
  }
  env_unset("WWW_TNS");
}

TEST(SqlServerAreaReuse, ReleasedWideCursorLeavesNothing) {
  ScratchRoot root;
  const std::string db = root.str() + "/t.db";
  if (std::system(("sqlite3 " + db + " 'create table x (k integer)'").c_str()) != 0 ||
      access("/usr/bin/python3", X_OK) != 0)
    GTEST_SKIP() << "no sqlite3 client or python3";
  SqlServerOnStandin server(root.str(), db, 16, 40);
  ASSERT_TRUE(server.started()) << "the TDS stand-in did not start";
  wide_then_narrow(server.p, "text", "image",
                   "7|123456789.25|Error. Campo [d] tipo imagen. Leer con dax_lee_grafico.|");
}

}  // namespace
}  // namespace ketu
