// Module start-up (minit_ketu), and the same per-process start-up again in a worker
// that a server forked after loading the module.
#pragma once

#include <array>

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
// Called at the entry of every PHP function: in a process forked after start-up, drops
// everything inherited from the parent (control-file lock, connections, slots) and
// claims a process number and connections of its own. Cheap when nothing forked.
void ensure_own_process(Process& p);

}  // namespace ketu
