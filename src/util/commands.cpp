#include "util/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "module/host.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/spawn.h"
#include "platform/text.h"
#include "module/page_variables.h"

namespace ketu {

namespace {

// isystem: batch-mode calls of the process, for the trace only.
std::atomic<int> isystem{0};

int next_isystem() {
  int current = isystem.load(), next;
  do {
    next = current >= 9999998 ? 1 : current + 1;
  } while (!isystem.compare_exchange_weak(current, next));
  return next;
}

long long monotonic_seconds() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec;
}

void sleep_ms(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// A message of the command functions: to the server's error stream and the trace,
// never to the page.
void report(Process& p, Host& host, int igene, const std::string& text) {
  host.server_log(text);
  slot_log1(p, igene, text);
}

// Writes a complete file under its name: the text goes into a new file beside it,
// which then replaces the old one, so that an agent never reads half a batch file,
// and a link planted under the name is replaced, never followed.
bool write_whole_file(const std::string& path, std::string_view text) {
  const std::string fresh = path + ".new";
  ::unlink(fresh.c_str());
  int fd = open_tmp_file(fresh, O_WRONLY | O_CREAT | O_EXCL, LOG_FILE_MODE);
  if (fd < 0) return false;
  bool ok = write_whole(fd, text);
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(fresh.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(fresh.c_str());
  return ok;
}

bool path_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool file_readable(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The root as the agent, running in a directory of its own, must see it.
std::string absolute_root(std::string_view root) {
  if (!root.empty() && root[0] == '/') return std::string(root);
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return std::string(root);
  return join_path(cwd, root);
}

// A command the shell would not run as the page gave it is refused whole: one over its
// line's limit, or one with a zero byte (everything after it would be dropped).
bool refused_command(Process& p, Host& host, int igene, std::string_view command, size_t most,
                     const char* line) {
  if (command.size() > most) {
    report(p, host, igene,
           strprintf("daxdb_system. Orden demasiado larga%s (%zu caracteres, maximo %zu)\n", line,
                     command.size(), most));
    return true;
  }
  if (command.find('\0') != std::string_view::npos) {
    report(p, host, igene, "daxdb_system. Orden con un byte nulo: no se ejecuta\n");
    return true;
  }
  return false;
}

std::string run_batch(Process& p, Host& host, int igene, std::string_view command,
                      const std::string& exsystem) {
  slot_log1(p, igene, "daxdb_system dentro if\n");
  int call = next_isystem();
  slot_log1f(p, igene, "daxdb_system. exsystem=%s isystem=%d\n", exsystem.c_str(), call);
  if (refused_command(p, host, igene, command, MAX_BATCH_COMMAND, " para el fichero de lotes"))
    return "1";
  // A name no file has: one left by a call of an earlier process that had this pid is
  // never taken over.
  const std::string root = absolute_root(p.trace.root());
  BatchFiles files;
  for (int attempt = 0;; ++attempt) {
    files = batch_files(root, batch_name(igene, p.iproces, ::getpid(), call));
    if (!path_exists(files.batch) && !path_exists(files.marker) && !path_exists(files.done)) break;
    if (attempt == 100) {
      report(p, host, igene, strprintf("Imposible abrir: %s\n", files.batch.c_str()));
      return "1";
    }
    call = next_isystem();
  }
  slot_log1f(p, igene, "daxdb_system. genera=[%s]\n", files.batch.c_str());
  if (!write_whole_file(files.batch, batch_script(files, command))) {
    report(p, host, igene, strprintf("Imposible abrir: %s\n", files.batch.c_str()));
    return "1";
  }
  slot_log1f(p, igene, "daxdb_system. genera=[%s]\n", files.marker.c_str());
  if (!write_whole_file(files.marker, "h\n")) {
    report(p, host, igene, strprintf("Imposible abrir: %s\n", files.marker.c_str()));
    return "1";
  }
  const long long t0 = monotonic_seconds();
  long long elapsed = t0;  // the first trace line shows t0 itself
  int result = 0;
  for (;;) {
    slot_log1f(p, igene, "daxdb_system. tiempo: %lld [%s]\n", elapsed, files.done.c_str());
    if (file_readable(files.done)) {
      result = 0;
      slot_log1f(p, igene, "daxdb_system. Sale existe ok [%s]\n", files.done.c_str());
      break;
    }
    sleep_ms(BATCH_POLL_MS);
    const long long now = monotonic_seconds();
    elapsed = now - t0;
    slot_log1f(p, igene, "Espera (%lld) %lld - %lld \n", elapsed, now, t0);
    if (elapsed > BATCH_WAIT_SECONDS) {
      result = -1;
      slot_log1f(p, igene, "daxdb_system. Sale por time-out\n");
      // Withdrawn: an agent that comes later finds nothing to run. A batch it is running
      // already goes on, and its completion file ends no other call.
      ::unlink(files.marker.c_str());
      ::unlink(files.batch.c_str());
      break;
    }
  }
  ::unlink(files.done.c_str());
  return std::to_string(result);
}

}  // namespace

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

std::string batch_name(int igene, int iproces, pid_t pid, int call) {
  return strprintf("pdftk_%d_%d_%ld_%d", igene, iproces, static_cast<long>(pid), call);
}

BatchFiles batch_files(std::string_view root, std::string_view name) {
  BatchFiles f;
  f.folder = join_path(join_path(root, "tmp"), "pdftk");
  f.batch = join_path(f.folder, std::string(name) + ".bat");
  f.marker = f.batch + ".ya";
  f.done = join_path(f.folder, std::string(name) + ".ok");
  return f;
}

std::string batch_script(const BatchFiles& files, std::string_view command) {
  std::string script = "/bin/sh -c " + shell_quote(command) + "\n";
  script += "echo 'h' > " + shell_quote(files.done) + "\n";
  script += "rm -f -- " + shell_quote(files.batch) + "*";
  return script;
}

pid_t hsystem(Process& p, Host& host, int igene, std::string_view command,
              std::string_view wait_mode) {
  const std::string sente(command), stiempo(wait_mode);
  slot_log1f(p, igene, "hsystem. stiempo=[%s] sente=[%s]\n", stiempo.c_str(), sente.c_str());
  slot_log1f(p, igene, "hsystem. ejecuta=[/bin/sh -c %s]\n", sente.c_str());
  Spawned child = spawn_shell(sente);
  if (!child.pid) {
    report(p, host, igene, strprintf("lanza_system -> Error Lanza:%s\n", sente.c_str()));
    errno = child.error;
    return 0;
  }
  slot_log1f(p, igene, "hsystem. lanzado stiempo=[%s] sente=[%s]\n", stiempo.c_str(),
             sente.c_str());
  const bool short_wait = !stiempo.empty() && stiempo[0] == '0';
  if (!wait_child(child.pid, short_wait ? 10 : -1)) reap_later(child.pid);
  slot_log1f(p, igene, "hsystem. tras espera stiempo=[%s] sente=[%s]\n", stiempo.c_str(),
             sente.c_str());
  slot_log1f(p, igene, "hsystem. Finaliza\n");
  return child.pid;
}

std::optional<std::string> daxdb_system(Process& p, Host& host, std::string_view sesion,
                                        std::string_view command) {
  auto decoded = decode_session(p, host, sesion, "daxdb_system");
  if (!decoded) return std::nullopt;
  const int igene = *decoded;
  const std::string sente(command);
  slot_log1f(p, igene, "daxdb_system inicio [%s] \n", sente.c_str());
  std::string exsystem = env_get("WWW_EXSYSTEM");
  if (exsystem.empty()) exsystem = busca_entorno(p, igene, "WWW_EXSYSTEM");
  slot_log1f(p, igene, "daxdb_system exsystem=[%s] \n", exsystem.c_str());
  if (!exsystem.empty() && exsystem[0] == '1') return run_batch(p, host, igene, command, exsystem);

  slot_log1(p, igene, "daxdb_system dentro else\n");
  slot_log1f(p, igene, "daxdb_system [%s] \n", sente.c_str());
  if (refused_command(p, host, igene, command, MAX_COMMAND, "")) return "1";
  pid_t pid = hsystem(p, host, igene, command, "1");
  const int error = pid ? 0 : errno;
  slot_log1f(p, igene, "daxdb_system ejecutado rc=%d errno=%d _doserrno=%d [%s] \n", 0, error,
             error, sente.c_str());
  return "0";
}

}  // namespace ketu
