// Document calls of several slots at once, each on its own row, through FreeTDS
// DB-Library on the TDS stand-in, a connection per cursor and one more for each store:
// every document comes back whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "db/sqlserver/call.h"
#include "document_pages.h"
#include "module/process.h"
#include "platform/environment.h"
#include "recording_host.h"

namespace ketu {
namespace {

using testing::ScratchRoot;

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
    // Its output goes nowhere: the test's own output is what the runner reads to its end.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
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
  if (!testing::make_docs(db, "image") || access("/usr/bin/python3", X_OK) != 0)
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

  testing::pages_store_and_read(p, root.str(), 4, 10);
  // The login record lives as long as a worker; this process goes on without it.
  dbloginfree(static_cast<LOGINREC*>(p.sqlserver->glogin));
  p.sqlserver->glogin = nullptr;
  handler_process = nullptr;
  for (const char* name : {"WWW_SERVIDOR", "WWW_NOMBREBD", "WWW_USERBD", "WWW_PASSWD"})
    env_unset(name);
}

}  // namespace
}  // namespace ketu
