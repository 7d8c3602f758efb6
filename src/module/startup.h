// Module start-up (minit_ketu), and the same per-process start-up again in a worker
// that a server forked after loading the module.
#pragma once

#include <array>
#include <string>

namespace ketu {

struct Process;
struct ListLoad;

// The start-up sequence, once per process, before any request.
void minit_ketu(Process& p);

// The configuration as start-up reads it (root, entorno.ini into the environment, the
// lists, the settings, the companion and WWW_TIPOBD1), without claiming a process
// number, tracing or connecting: for the command-line tools. A list over its limit ends
// the process as at start-up, unless loads is given (see cargar_sqlini).
void read_configuration(Process& p, std::array<ListLoad, 3>* loads = nullptr);

// Claims the process number (obtener_proceso); ends the process when none is free.
int obtener_proceso(Process& p);

// Arms the fork watch: a forked child notices at its first call into the module.
void watch_for_fork();

// Whether a worker that a server forked after start-up, and whose own start-up fails
// (no process number free, the database gone), stays alive and refuses its pages
// instead of ending (its clients would be left without an answer). Set for server
// SAPIs; a command that forks keeps ending as it always has.
void fail_workers_softly(bool on);

// Whether start-up has run in this process (a command's runs at its first call).
bool started();

// Called at the entry of every PHP function. Runs start-up when it has not run yet (a
// command's first call: its fatal events end the process as at module start). In a
// process forked after start-up, drops everything inherited from the parent
// (control-file lock, connections, slots) and claims a process number and connections
// of its own. False when this is a worker whose own start-up failed softly: refusal
// then says why (one line for the server's log); it tries again at most every
// WORKER_RETRY_SECONDS. Cheap when nothing forked.
bool ensure_own_process(Process& p, std::string* refusal = nullptr);
constexpr int WORKER_RETRY_SECONDS = 30;

}  // namespace ketu
