// Pages of several threads on the Oracle product's one logon: statements that fail (and
// are rolled back) beside statements that are committed never undo another page's
// work, and every page reads its own rows. On SQLite always, on PostgreSQL when
// KETU_PG_DSN names the test cluster (ctest's core_oracle_pg).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/oracle/oracle.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "query/statements.h"
#include "oracle_logons.h"
#include "page_rows.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu {
namespace {

using testing::page_rows;
using testing::RecordingHost;
using testing::ScratchRoot;

using Logon = testing::OracleLogon;

TEST(OracleThreads, FailuresBesideCommitsLoseNothing) {
  ScratchRoot root;
  for (const Logon& l : testing::oracle_logons(root.str())) {
    SCOPED_TRACE(l.name);
    Process p;
    if (!testing::open_oracle_process(p, root.str(), l)) continue;
    RecordingHost setup;
    const std::string table = "othr" + std::to_string(std::random_device{}() % 1000000);
    const std::string s0 = daxdb_sesion(p, setup);
    daxdb_exec(p, setup, s0, "0", "create table " + table + " (k integer, t varchar(20))");
    ASSERT_EQ(setup.globals["daxrc"], "0") << setup.globals["daxtxt"];

    constexpr int WRITERS = 4, FAILERS = 2, ROUNDS = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> pages;
    for (int t = 0; t < WRITERS + FAILERS; ++t)
      pages.emplace_back([&, t] {
        RecordingHost host;
        const std::string s = daxdb_sesion(p, host);
        std::string c = "0";
        for (int i = 0; i < ROUNDS; ++i) {
          const bool fails = t >= WRITERS;
          const std::string sql = fails ? "insert into no_such_table_here values (1)"
                                        : strprintf("insert into %s values (%d, 'p%d')",
                                                    table.c_str(), t * 1000 + i, t);
          c = *daxdb_exec(p, host, s, c, sql);
          if ((host.globals["daxrc"] == "0") == fails) ++wrong;
          if (!fails && i % 10 == 9) {
            // The page reads back what it wrote so far, on a cursor of its own.
            const auto mine = page_rows(
                p, host, s, strprintf("select k from %s where t = 'p%d'", table.c_str(), t));
            if (mine.size() != static_cast<size_t>(i + 1)) ++wrong;
          }
        }
        daxdb_end(p, host, s);
      });
    for (std::thread& page : pages) page.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(page_rows(p, setup, s0, "select k from " + table).size(),
              static_cast<size_t>(WRITERS * ROUNDS));
    daxdb_exec(p, setup, s0, "0", "drop table " + table);
    daxdb_end(p, setup, s0);
    ologof(&p.oracle->lda);
  }
  env_unset("WWW_TNS");
}

// The server ends the logon's connection again and again while pages of several threads
// run on it: a statement that meets the loss fails, the next ones log on again; what a
// page was told is stored is there, nothing else; once the server leaves it alone every
// statement runs. PostgreSQL only (the logon's sessions are ended by another one).
TEST(OracleThreads, PagesGoOnWhenTheServerEndsTheLogon) {
  ScratchRoot root;
  for (const Logon& l : testing::oracle_logons(root.str())) {
    if (std::string(l.name) != "postgresql") continue;
    Lda killer;
    if (olog(&killer, l.user.c_str(), l.password.c_str(), l.tns.c_str()) != 0) {
      ologof(&killer);
      continue;
    }
    Process p;
    if (!testing::open_oracle_process(p, root.str(), l)) continue;
    RecordingHost setup;
    const std::string table = "olost" + std::to_string(std::random_device{}() % 1000000);
    const std::string s0 = daxdb_sesion(p, setup);
    daxdb_exec(p, setup, s0, "0", "create table " + table + " (k integer, t varchar(20))");
    ASSERT_EQ(setup.globals["daxrc"], "0") << setup.globals["daxtxt"];

    constexpr int PAGES = 6, ROUNDS = 60, QUIET_ROUNDS = 10;
    std::atomic<bool> killing{true};
    std::atomic<int> kills{0};
    // Ends every session of the database whose last statement named the table: the
    // logon's connections, whichever is current.
    std::thread server([&] {
      Cda cda{};
      ASSERT_EQ(oopen(&cda, &killer), 0);
      const std::string sql = strprintf(
          "select cast(count(pg_terminate_backend(pid)) as integer) from pg_stat_activity "
          "where query like '%%%s%%' and pid <> pg_backend_pid()",
          table.c_str());
      // Only a session that was ended counts: one caught just after its commit shows
      // "COMMIT" as its last statement and is missed, so try until eight were ended.
      for (int i = 0; kills < 8 && i < 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int32_t ended = 0;
        int16_t ind = 0;
        long len = 0;
        uint16_t code = 0;
        if (oparse(&cda, sql.c_str()) == 0 &&
            odefin(&cda, 1, &ended, 4, oci::INTEGER_EXT, -1, &ind, &len, &code) == 0 &&
            oexec(&cda) == 0 && ofetch(&cda) == 0 && ended > 0)
          ++kills;
        oparse(&cda, "rollback");
        oexec(&cda);
      }
      oclose(&cda);
      killing = false;
    });
    std::atomic<int> quiet_failures{0}, failures{0};
    std::vector<int> stored(PAGES, 0);
    std::vector<std::thread> pages;
    for (int t = 0; t < PAGES; ++t)
      pages.emplace_back([&, t] {
        RecordingHost host;
        const std::string s = daxdb_sesion(p, host);
        std::string c = "0";
        int quiet = -1;  // rounds run since the server stopped ending sessions
        for (int i = 0; i < ROUNDS || quiet < QUIET_ROUNDS; ++i) {
          if (quiet >= 0) ++quiet;
          if (quiet < 0 && !killing) quiet = 0;
          c = *daxdb_exec(p, host, s, c,
                          strprintf("insert into %s values (%d, 'p%d')", table.c_str(), i, t));
          if (host.globals["daxrc"] == "0")
            ++stored[t];
          else
            ++(quiet > 0 ? quiet_failures : failures);
          page_rows(p, host, s, strprintf("select k from %s where t = 'p%d'", table.c_str(), t));
        }
        daxdb_end(p, host, s);
      });
    for (std::thread& page : pages) page.join();
    server.join();
    EXPECT_GT(kills.load(), 0);
    EXPECT_GT(failures.load(), 0) << "no statement met an ended connection";
    // The first statement of a thread after the last kill may still meet it.
    EXPECT_LE(quiet_failures.load(), PAGES);
    for (int t = 0; t < PAGES; ++t)
      EXPECT_EQ(
          page_rows(p, setup, s0, strprintf("select k from %s where t = 'p%d'", table.c_str(), t))
              .size(),
          static_cast<size_t>(stored[t]))
          << "page " << t;
    daxdb_exec(p, setup, s0, "0", "drop table " + table);
    if (setup.globals["daxrc"] != "0") daxdb_exec(p, setup, s0, "0", "drop table " + table);
    EXPECT_EQ(setup.globals["daxrc"], "0") << setup.globals["daxtxt"];
    daxdb_end(p, setup, s0);
    ologof(&p.oracle->lda);
    ologof(&killer);
  }
  env_unset("WWW_TNS");
}

}  // namespace
}  // namespace ketu
