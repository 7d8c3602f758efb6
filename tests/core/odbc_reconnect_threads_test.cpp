// Pages of several threads while the server ends the process's kept ODBC connections
// again and again (the shared connection, the connections kept per cursor number): a
// statement that meets the loss fails, the later ones run on connections made again and
// read their own rows, never another's; once the server leaves them alone the pages
// read. PostgreSQL only, when KETU_PG_DSN names the test cluster (ctest's core_odbc_pg):
// its sessions are ended from a connection of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/odbc/api.h"
#include "db/odbc/odbc.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "query/statements.h"
#include "page_rows.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu {
namespace {

using testing::page_rows;
using testing::RecordingHost;
using testing::ScratchRoot;

struct Mode {
  const char* name;
  int tipodbc, icerrarcur;
};

class OdbcReconnectThreads : public ::testing::TestWithParam<Mode> {};

// The test's own connection, outside the process: it ends the process's sessions.
struct Killer {
  SQLHENV env = new_environment();
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  explicit Killer(const std::string& dsn) { connected = odbc_ok(connect(env, dbc, dsn, 5, false)); }
  ~Killer() {
    if (connected) SQLDisconnect(dbc);
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  // How many sessions of the application were ended.
  long end_sessions(const std::string& application) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!odbc_ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) return 0;
    std::string sql = "select count(pg_terminate_backend(pid)) from pg_stat_activity "
                      "where application_name = '" + application + "'";
    long ended = 0;
    SQLLEN length = 0;
    if (odbc_ok(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)) &&
        odbc_ok(SQLFetch(stmt)))
      SQLGetData(stmt, 1, SQL_C_SLONG, &ended, sizeof ended, &length);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ended;
  }
};

TEST_P(OdbcReconnectThreads, PagesGoOnWhileTheServerEndsTheConnections) {
  const Mode mode = GetParam();
  const std::string base = env_get("KETU_PG_DSN");
  if (base.empty()) GTEST_SKIP() << "no PostgreSQL test cluster (KETU_PG_DSN)";
  // The process's connections carry a name of their own, so that only they are ended;
  // a connection made again sets it again.
  const std::string application = "kreconnect" + std::to_string(std::random_device{}() % 1000000);
  const std::string dsn = base + ";ConnSettings={set application_name='" + application + "'}";
  Killer killer(base);
  ASSERT_TRUE(killer.connected);

  ScratchRoot root;
  Process p;
  constexpr int PAGES = 6, CURSORS = 40;
  testing::prepare_process(p, root.str(), 16, CURSORS);
  p.settings.tipobd = ODBC;
  p.settings.origen = ODBC;
  p.settings.tipodbc = mode.tipodbc;
  p.settings.icerrarcur = mode.icerrarcur;
  env_unset("WWW_DSNE");
  env_put("WWW_DSN", dsn);
  abrir_bd_odbc(p);

  RecordingHost setup;
  const std::string table = application;
  const std::string s0 = daxdb_sesion(p, setup);
  daxdb_exec(p, setup, s0, "0",
             "create table " + table + " as select k, 'v' || k as v from generate_series(1, 60) k");
  ASSERT_EQ(setup.globals["daxrc"], "0") << setup.globals["daxtxt"];
  daxdb_end(p, setup, s0);

  constexpr int ROUNDS = 80, QUIET_ROUNDS = 15;
  std::atomic<bool> killing{true};
  std::atomic<int> kills{0};
  std::thread server([&] {
    for (int i = 0; kills < 8 && i < 400; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      if (killer.end_sessions(application) > 0) ++kills;
    }
    killing = false;
  });
  std::atomic<int> failures{0}, quiet_failures{0}, quiet_reads{0}, wrong{0};
  std::mutex wrong_lock;
  std::string first_wrong;
  auto note_wrong = [&](const std::string& what) {
    ++wrong;
    std::lock_guard guard(wrong_lock);
    if (first_wrong.empty()) first_wrong = what;
  };
  std::vector<std::thread> pages;
  for (int t = 0; t < PAGES; ++t)
    pages.emplace_back([&, t] {
      int quiet = -1;  // rounds run since the server stopped ending sessions
      for (int i = 0; i < ROUNDS || quiet < QUIET_ROUNDS; ++i) {
        if (quiet >= 0) ++quiet;
        if (quiet < 0 && !killing) quiet = 0;
        RecordingHost host;
        const std::string s = daxdb_sesion(p, host);
        const int first = 1 + (t * 7 + i) % 50;
        std::vector<std::string> want;
        for (int k = first; k < first + 5; ++k) want.push_back(strprintf("%d|v%d|", k, k));
        std::vector<std::string> got = page_rows(
            p, host, s,
            strprintf("select k, v from %s where k between %d and %d order by k", table.c_str(),
                      first, first + 4),
            nullptr, true);
        const bool fetch_failed = !got.empty() && got.back().rfind("fetch failed", 0) == 0;
        if (fetch_failed) got.pop_back();
        if (host.globals["daxrc"] != "0") {
          ++(quiet > 0 ? quiet_failures : failures);
          if (!got.empty())
            note_wrong("failed with rows: " + host.globals["daxtxt"] + " " + got.front());
        } else if (fetch_failed) {
          // The rows before the failed fetch are the first of the page's own.
          ++(quiet > 0 ? quiet_failures : failures);
          if (got.size() > want.size() || !std::equal(got.begin(), got.end(), want.begin()))
            note_wrong("rows before a failed fetch: " + got.front());
        } else {
          if (got != want)
            note_wrong(strprintf("rows from %d: ", first) + (got.empty() ? "none" : got.front()) +
                       strprintf(" (%zu rows)", got.size()));
          if (quiet > 0) ++quiet_reads;
        }
        daxdb_end(p, host, s);
      }
    });
  for (std::thread& page : pages) page.join();
  server.join();
  std::printf("%s: %d times ended, %d statements failed meanwhile, %d after, %d reads after\n",
              mode.name, kills.load(), failures.load(), quiet_failures.load(), quiet_reads.load());
  EXPECT_GT(kills.load(), 0);
  EXPECT_GT(failures.load(), 0) << "no statement met an ended connection";
  EXPECT_EQ(wrong.load(), 0) << "a page read rows that were not its own: " << first_wrong;
  // Once the server stops, a connection ended last fails one statement more: at most one
  // a thread for the shared connection, one a cursor number for the kept ones.
  EXPECT_LE(quiet_failures.load(), mode.tipodbc == 2 ? CURSORS : PAGES);
  EXPECT_GT(quiet_reads.load(), 0);

  RecordingHost cleanup;
  const std::string s1 = daxdb_sesion(p, cleanup);
  std::string c = "0";
  for (int i = 0; i < 2; ++i) {  // a cursor number ended last fails once
    c = *daxdb_exec(p, cleanup, s1, c, "drop table " + table);
    if (cleanup.globals["daxrc"] == "0") break;
  }
  EXPECT_EQ(cleanup.globals["daxrc"], "0") << cleanup.globals["daxtxt"];
  daxdb_end(p, cleanup, s1);
  env_unset("WWW_DSN");
}

INSTANTIATE_TEST_SUITE_P(
    KeptConnections, OdbcReconnectThreads,
    ::testing::Values(Mode{"shared", 1, 0}, Mode{"kept_per_cursor", 2, 0}),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ketu
