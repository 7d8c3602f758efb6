// Starting programs: posix_spawn with standard input from /dev/null, no descriptor of
// ours inherited (not the page's output, not the control-file lock, not a database
// socket), the caller's environment as daxdb_putenv left it and the current directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ketu {

struct SpawnOptions {
  // Standard output: the caller's own (tools), or /dev/null (the module, whose
  // standard output may be the page).
  bool keep_stdout = false;
  // A process group of its own, so that the program and its children can be stopped
  // together.
  bool own_group = false;
};

struct Spawned {
  pid_t pid = 0;  // 0 when the program could not be started
  int error = 0;  // the reason, an errno value
};

// Starts argv[0] (a path) with the arguments; standard error stays the caller's (the
// server's error stream).
Spawned spawn_program(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Starts "/bin/sh -c command".
Spawned spawn_shell(const std::string& command, const SpawnOptions& options = {});

// Waits for the child: without limit when wait_ms < 0, else for at most wait_ms
// milliseconds. True when it has ended (its wait status in *status, when given); a
// child that is not ours any more (ECHILD) counts as ended with status 0.
bool wait_child(pid_t pid, int wait_ms, int* status = nullptr);

// Leaves a child that is still running to a thread of its own that reaps it when it
// ends, so that it never stays behind as a zombie.
void reap_later(pid_t pid);

}  // namespace ketu
