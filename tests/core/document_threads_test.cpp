// Document calls of several slots at once, each on its own row, through the real SQLite
// ODBC driver with one connection per cursor, and through FreeTDS DB-Library on the TDS
// stand-in: every document comes back whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/odbc/odbc.h"
#include "db/sqlserver/sqlserver.h"
#include "documents/documents.h"
#include "module/process.h"
#include "platform/environment.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu {
namespace {

using testing::RecordingHost;
using testing::ScratchRoot;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each page stores and reads back documents of its own sizes on its own row, kRounds
// times, all pages at once.
void pages_store_and_read(Process& p, const std::string& root, std::vector<std::string>& sessions,
                          int kPages, int kRounds) {
  std::vector<std::thread> pages;
  for (int t = 0; t < kPages; ++t)
    pages.emplace_back([&, t] {
      RecordingHost host;
      const std::string in = root + "/in" + std::to_string(t);
      const std::string out = root + "/out" + std::to_string(t);
      const std::string row = std::to_string(t + 1);
      for (int i = 0; i < kRounds; ++i) {
        std::string bytes(static_cast<size_t>(t * 5000 + i * 1777), '\0');
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 31 + t + i);
        std::ofstream(in, std::ios::binary) << bytes;
        ASSERT_EQ(daxdb_graba_grafico(p, host, {sessions[t], "docs", "DOC", row, in, ""}),
                  DocAnswer::done)
            << host.globals["daxtxt"];
        ASSERT_EQ(daxdb_lee_grafico(p, host, {sessions[t], "docs", "DOC", row, out, ""}),
                  DocAnswer::done)
            << host.globals["daxtxt"];
        ASSERT_EQ(file_bytes(out), bytes) << "page " << t << " round " << i;
      }
    });
  for (std::thread& page : pages) page.join();
}

TEST(DocumentThreads, SlotsStoreAndReadTheirOwnRowsAtOnce) {
  ScratchRoot root;
  const std::string db = root.str() + "/docs.db";
  const std::string create = "sqlite3 " + db +
                             " 'CREATE TABLE docs (IDENTI integer, DOC blob); INSERT INTO docs "
                             "VALUES (1, NULL), (2, NULL), (3, NULL), (4, NULL);'";
  if (std::system(create.c_str()) != 0) GTEST_SKIP() << "no sqlite3 client";
  Process p;
  testing::prepare_process(p, root.str(), 8, 20);
  p.settings.tipobd = ODBC;
  p.settings.origen = ODBC;
  p.settings.tipodbc = 2;  // a connection per cursor: SQLite's connections are not shared
  p.settings.icerrarcur = 1;
  env_unset("WWW_DSNE");
  env_put("WWW_DSN", "Driver=SQLite3;Database=" + db + ";Timeout=60000");
  abrir_bd_odbc(p);

  constexpr int kPages = 4, kRounds = 15;
  std::vector<std::string> sessions;
  RecordingHost setup;
  for (int t = 0; t < kPages; ++t) sessions.push_back(daxdb_sesion(p, setup));
  pages_store_and_read(p, root.str(), sessions, kPages, kRounds);
  for (const std::string& s : sessions) daxdb_end(p, setup, s);
  env_unset("WWW_DSN");
}

// The TDS stand-in of peers/tds on a free loopback port, serving an SQLite file; stopped
// when the object goes.
class TdsStandin {
 public:
  TdsStandin(const std::string& db, const std::string& port_file) {
    const std::string script = std::string(KETU_SOURCE_DIR) + "/peers/tds/standin.py";
    std::vector<std::string> args = {"/usr/bin/python3", script,    "--db",   db,
                                     "--port-file",      port_file, "--user", "ketu:pw",
                                     "--database",       "ketudb"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; pid_ > 0 && i < 200 && port_ == 0; ++i) {
      std::ifstream in(port_file);
      if (!(in >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~TdsStandin() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(DocumentThreads, SqlServerSlotsStoreAndReadTheirOwnRowsAtOnce) {
  ScratchRoot root;
  const std::string db = root.str() + "/docs.db";
  const std::string create = "sqlite3 " + db +
                             " 'CREATE TABLE docs (IDENTI integer, DOC image); INSERT INTO docs "
                             "VALUES (1, NULL), (2, NULL), (3, NULL), (4, NULL);'";
  if (std::system(create.c_str()) != 0 || access("/usr/bin/python3", X_OK) != 0)
    GTEST_SKIP() << "no sqlite3 client or python3";
  TdsStandin standin(db, root.str() + "/port");
  ASSERT_NE(standin.port(), 0) << "the TDS stand-in did not start";
  Process p;
  testing::prepare_process(p, root.str(), 8, 20);
  p.settings.tipobd = SQLSERVER;
  env_put("WWW_SERVIDOR", "127.0.0.1:" + std::to_string(standin.port()));
  env_put("WWW_NOMBREBD", "ketudb");
  env_put("WWW_USERBD", "ketu");
  env_put("WWW_PASSWD", "pw");
  abrir_bd_sql(p);

  constexpr int kPages = 4, kRounds = 10;
  std::vector<std::string> sessions;
  RecordingHost setup;
  for (int t = 0; t < kPages; ++t) sessions.push_back(daxdb_sesion(p, setup));
  pages_store_and_read(p, root.str(), sessions, kPages, kRounds);
  for (const std::string& s : sessions) daxdb_end(p, setup, s);
  for (const char* name : {"WWW_SERVIDOR", "WWW_NOMBREBD", "WWW_USERBD", "WWW_PASSWD"})
    env_unset(name);
}

}  // namespace
}  // namespace ketu
