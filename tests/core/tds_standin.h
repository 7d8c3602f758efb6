// The TDS stand-in of peers/tds for the core tests that go through FreeTDS DB-Library,
// and a process of the SQL Server product logged in to it.
#pragma once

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
#include "module/process.h"
#include "platform/environment.h"
#include "recording_host.h"

namespace ketu::testing {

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

// A process of the SQL Server product on a stand-in serving the SQLite file db, opened
// as start-up opens it (nglobal slots, ncursor cursors). Check started() first: when the
// stand-in did not come up, nothing is opened (the login would end the test process).
// The login record, the message handlers' process and the settings go with the object.
struct SqlServerOnStandin {
  SqlServerOnStandin(const std::string& root, const std::string& db, int nglobal, int ncursor)
      : standin(db, root + "/port") {
    if (!started()) return;
    prepare_process(p, root, nglobal, ncursor);
    p.settings.tipobd = SQLSERVER;
    env_put("WWW_SERVIDOR", "127.0.0.1:" + std::to_string(standin.port()));
    env_put("WWW_NOMBREBD", "ketudb");
    env_put("WWW_USERBD", "ketu");
    env_put("WWW_PASSWD", "pw");
    abrir_bd_sql(p);
  }
  ~SqlServerOnStandin() {
    if (!started()) return;
    // The login record lives as long as a worker; the test process goes on without it.
    dbloginfree(static_cast<LOGINREC*>(p.sqlserver->glogin));
    p.sqlserver->glogin = nullptr;
    handler_process = nullptr;
    for (const char* name : {"WWW_SERVIDOR", "WWW_NOMBREBD", "WWW_USERBD", "WWW_PASSWD"})
      env_unset(name);
  }
  SqlServerOnStandin(const SqlServerOnStandin&) = delete;
  SqlServerOnStandin& operator=(const SqlServerOnStandin&) = delete;

  bool started() const { return standin.port() != 0; }

  TdsStandin standin;  // made before the process and stopped after it
  Process p;
};

}  // namespace ketu::testing
