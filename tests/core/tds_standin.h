// The TDS stand-in of peers/tds for the core tests that go through FreeTDS DB-Library.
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

}  // namespace ketu::testing
