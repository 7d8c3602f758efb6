#include "module/startup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "db/cursors.h"
#include "db/product.h"
#include "db/routing.h"
#include "module/config_files.h"
#include "module/directives.h"
#include "module/prefix_value.h"
#include "module/process.h"
#include "module/status.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

namespace {

std::atomic<bool> started_flag{false};

// Why no process number could be claimed, for the operator: tmp itself, the first
// control file that could not be created, or every number held.
std::string claim_failure(const Process& p, const std::string& first_failed, int error) {
  std::string why = directory_problem(p.trace.tmp_dir());
  if (!why.empty()) return why;
  if (!first_failed.empty()) return first_failed + ": " + std::strerror(error);
  return strprintf("every process number 1..%d is held by another process (%s)", MPID,
                   p.trace.tmp_path("iis_N.ctl").c_str());
}

}  // namespace

int obtener_proceso(Process& p) {
  std::lock_guard guard(p.process_number_lock);
  std::string first_failed;
  int error = 0;
  for (int i = 1; i <= MPID; ++i) {
    const std::string path = p.trace.tmp_path(strprintf("iis_%d.ctl", i));
    switch (p.control_file.claim(path, strprintf("pid: %d\n", p.pid))) {
      case LockedFile::Result::claimed:
        p.iproces = i;
        return i;
      case LockedFile::Result::held_elsewhere:
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        break;
      case LockedFile::Result::cannot_create:
        if (first_failed.empty()) {
          error = errno;
          first_failed = path;
        }
        break;
    }
  }
  p.trace.fatal_trace("Superado numero MPID, asignacion procesos.\n",
                      claim_failure(p, first_failed, error));
}

namespace {

// Every slot free; files a forked child inherited with its slots are closed (they are
// its own copies: the parent's stay open).
void init_general(Process& p) {
  for (int i = 0; i <= p.settings.nglobal; ++i) {
    General& g = p.general[i];
    if (g.search_file) std::fclose(g.search_file);
    g.reset();
  }
  p.igeneral = 0;
}

void trace_process_line(Process& p) {
  p.trace.line(
      strprintf("minit_ketu ---- [%s] --- pid[%d] --- iproces[%d] --- nglobal[%d]-------------\n",
                p.trace.root().c_str(), p.pid, p.iproces, p.settings.nglobal));
}

void open_product(Process& p, Product product) {
  if (product == Product::sqlserver) p.trace.line("Va a abrir sqlserver\n");
  if (product == Product::oracle) p.trace.line("Va a abrir ORACLE\n");
  if (const ProductLayer* l = layer(product); l && l->open_process) l->open_process(p);
}

// Steps 18 and 19: every product routing names for start-up, in its order.
void open_startup_products(Process& p) {
  for (Product product : startup_products(p)) open_product(p, product);
}

// A worker forked after start-up opens its own connection again; the AS/400 link's
// settings and tables are the parent's, and its slots connect when they first need to.
void open_worker_connection(Process& p) {
  open_product(p, startup_product(p));
}

// In a forked child, every product drops the handles of its parent.
void forget_inherited_handles(Process& p) {
  forget_inherited_in_products(p);
}

}  // namespace

void minit_ketu(Process& p) {
  // A php.ini value the module cannot take stops start-up before it touches anything.
  if (auto why = directive_problem()) end_process(*why);
  keep_startup_directive_values();
  p.trace.io_test = 1;
  p.iproces = -1;
  p.pid = getpid();
  p.trace.set_pid(p.pid);
  p.trace.set_root(read_root());
  for (int c = 0; c < 256; ++c)
    p.tabla_ansi_oem[c] = p.tabla_oem_ansi[c] = static_cast<unsigned char>(c);
  p.sqlini.last = p.db400ini.last = p.daxbase.last = -1;
  p.trace.line("minit_ketu. inicio ejecuci\xA2n asistida\n");
  status_process_started();
  obtener_proceso(p);
  cargar_entorno_startup(p);
  cargar_sqlini(p);
  read_database_settings(p.settings);
  Settings& s = p.settings;
  p.trace.line(strprintf("nglobal=%d   www_global=(%s) tipobd=(%d) [%s]  tipodbc=[%d] irene=(%d)\n",
                         s.nglobal, s.www_global.c_str(), s.tipobd, s.www_tipobd.c_str(), s.tipodbc,
                         s.irene));
  init_general(p);
  trace_process_line(p);
  read_cursor_setting(s);
  init_cursor_table(p);
  read_session_settings(s);
  choose_companion(s);
  if (auto why = refuse_prefix_value(s.merko)) {
    // A prefix value that the prefix mapping would find again never stops: run without it.
    p.trace.always(*why);
    s.merko.clear();
  }
  open_startup_products(p);
  p.trace.line("minit_ketu ---- finalizado --------");
  // What a worker forked from here reads when its server empties its environment.
  env_keep_startup_values();
  started_flag.store(true, std::memory_order_release);
}

void read_configuration(Process& p, std::array<ListLoad, 3>* loads) {
  p.trace.set_root(read_root());
  p.trace.set_pid(getpid());
  p.trace.silent = true;  // the tools write no file under tmp
  cargar_entorno_startup(p);
  cargar_sqlini(p, loads);
  read_database_settings(p.settings);
  read_cursor_setting(p.settings);
  read_session_settings(p.settings);
  choose_companion(p.settings);
  if (refuse_prefix_value(p.settings.merko)) p.settings.merko.clear();
}

namespace {
std::atomic<bool> forked{false};
std::atomic<bool> soft_workers{false};
// Set while this worker's own start-up has failed; the reason and the time of the last
// try are guarded by restart_lock.
std::atomic<bool> worker_failed{false};
std::mutex restart_lock;
std::string worker_failure;
std::chrono::steady_clock::time_point worker_last_try;

// The worker's own start-up, after a fork or again after a failure. Runs under
// restart_lock.
void start_worker(Process& p, bool just_forked) {
  worker_last_try = std::chrono::steady_clock::now();
  if (just_forked) {
    p.pid = getpid();
    p.trace.set_pid(p.pid);
    p.control_file.forget_inherited();
    p.iproces = -1;
    status_process_started();
    p.trace.line(strprintf("minit_ketu ---- proceso hijo pid[%d] ---- nuevo iproces\n", p.pid));
  }
  // What a failed try opened is dropped like the parent's handles.
  forget_inherited_handles(p);
  std::optional<FailSoftly> soft;
  if (soft_workers.load()) soft.emplace();
  try {
    // A pool's php_admin_value reaches the worker only now.
    if (auto why = directive_problem()) end_process(*why);
    if (just_forked)
      for (const std::string& line : startup_directives_changed()) {
        p.trace.always(line + "\n");
        std::fprintf(stderr, "ketu: %s\n", line.c_str());
      }
    if (!p.control_file.held()) obtener_proceso(p);
    init_general(p);
    init_cursor_table(p);
    open_worker_connection(p);
    trace_process_line(p);
    worker_failed.store(false, std::memory_order_release);
  } catch (const StartupFailure& f) {
    worker_failure = f.cause.empty() ? f.line : f.cause + " -- " + f.line;
    worker_failed.store(true, std::memory_order_release);
    std::fprintf(stderr,
                 "ketu: %s\nketu: %s\nketu: worker pid %d could not start: it answers every page "
                 "with 503 and tries again in %d s\n",
                 f.cause.c_str(), f.line.c_str(), static_cast<int>(getpid()), WORKER_RETRY_SECONDS);
    std::fflush(stderr);
  }
}

}  // namespace

void watch_for_fork() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork(nullptr, nullptr, [] { forked.store(true); }); });
}

void fail_workers_softly(bool on) {
  soft_workers.store(on);
}

bool started() {
  return started_flag.load(std::memory_order_acquire);
}

bool ensure_own_process(Process& p, std::string* refusal) {
  if (!forked.load(std::memory_order_acquire) && !worker_failed.load(std::memory_order_acquire) &&
      started_flag.load(std::memory_order_acquire))
    return true;
  // The first call of the process's threads makes it ready; the others wait here until
  // it is done (the flags change only then), never using what was inherited.
  std::lock_guard guard(restart_lock);
  if (!started_flag.load(std::memory_order_relaxed)) {
    // A command's start-up at its first call: one process of its own, nothing to drop.
    minit_ketu(p);
    forked.store(false, std::memory_order_release);
    return true;
  }
  if (forked.load(std::memory_order_relaxed)) {
    start_worker(p, true);
    forked.store(false, std::memory_order_release);
  } else if (worker_failed.load(std::memory_order_relaxed) &&
             std::chrono::steady_clock::now() - worker_last_try >=
                 std::chrono::seconds(WORKER_RETRY_SECONDS)) {
    start_worker(p, false);
  }
  if (!worker_failed.load(std::memory_order_relaxed)) return true;
  if (refusal) *refusal = worker_failure;
  return false;
}

}  // namespace ketu
