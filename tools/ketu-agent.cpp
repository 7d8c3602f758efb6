// ketu-agent: runs the batch files that daxdb_system writes in batch mode.
//
//   ketu-agent [--root DIR] [--log FILE] [--poll MS]
//
// It watches <root>/tmp/pdftk (root: --root, else WWW_ROOT, else /var/www/html) and runs
// <name>.bat with /bin/sh once its marker <name>.bat.ya exists, one batch at a time per
// name, from the root directory, with standard input from /dev/null. A name is "pdftk_"
// and numbers joined by "_": the module names each call's files
// pdftk_<slot>_<process number>_<pid>_<call> (pdftk_N of older modules is run too). The
// batch file's own last steps write <name>.ok, which ends the page's wait, and remove
// the batch file and its marker. A batch that ends without removing its marker is not
// run again: the agent removes that marker. A completion file that no page has taken
// within STALE_SECONDS (a batch that outlived its page's wait) is removed. Only batch
// files that are regular files owned by the agent's own user and not writable by others
// are run; run the agent as the web server's user. Every run is logged (standard error,
// or --log FILE) with how it ended.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/spawn.h"
#include "platform/text.h"

namespace {

// A page waits 30 seconds for its completion file and removes it within a poll.
constexpr long STALE_SECONDS = 300;
constexpr double SWEEP_SECONDS = 30;

volatile sig_atomic_t stop_requested = 0;
void on_stop(int) {
  stop_requested = 1;
}

FILE* log_file = stderr;

void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_line(const char* format, ...) {
  char stamp[32];
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  va_list args;
  va_start(args, format);
  std::string text = ketu::vstrprintf(format, args);
  va_end(args);
  std::fprintf(log_file, "%s ketu-agent: %s\n", stamp, text.c_str());
  std::fflush(log_file);
}

double seconds_now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The marker a run started from: a marker still there with the same identity after
// the run means the batch never reached its last step.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  time_t mtime = 0;
  long mtime_ns = 0;
  bool operator<(const Identity& o) const {
    return std::tie(dev, ino, mtime, mtime_ns) < std::tie(o.dev, o.ino, o.mtime, o.mtime_ns);
  }
  bool operator==(const Identity& o) const {
    return dev == o.dev && ino == o.ino && mtime == o.mtime && mtime_ns == o.mtime_ns;
  }
};

bool identity_of(const std::string& path, Identity& id) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  return true;
}

struct Run {
  pid_t pid;
  std::string batch;
  std::string marker;
  Identity marker_id;
  double started;
};

class Agent {
 public:
  Agent(std::string root, int poll_ms)
      : root_(std::move(root)),
        folder_(ketu::join_path(ketu::join_path(root_, "tmp"), "pdftk")),
        poll_ms_(poll_ms) {}

  int run() {
    if (chdir(root_.c_str()) != 0)
      log_line("cannot enter %s (%s); batches run from %s", root_.c_str(), strerror(errno),
               "the current directory");
    log_line("watching %s (user %d)", folder_.c_str(), static_cast<int>(geteuid()));
    while (!stop_requested) {
      ensure_watch();
      reap();
      scan();
      wait_for_change();
    }
    stop_runs();
    log_line("stopped");
    return 0;
  }

 private:
  // The folder, created when the root's tmp exists, and its change notifications.
  void ensure_watch() {
    if (watch_fd_ >= 0) return;
    struct stat st;
    if (stat(folder_.c_str(), &st) != 0) {
      if (mkdir(folder_.c_str(), 0755) == 0) {
        log_line("created %s", folder_.c_str());
      } else if (!missing_logged_) {
        log_line("waiting for %s (%s)", folder_.c_str(), strerror(errno));
        missing_logged_ = true;
        return;
      } else {
        return;
      }
    }
    missing_logged_ = false;
    if (notify_fd_ < 0) notify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_fd_ >= 0)
      watch_fd_ = inotify_add_watch(
          notify_fd_, folder_.c_str(),
          IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
  }

  void wait_for_change() {
    if (notify_fd_ < 0 || watch_fd_ < 0) {
      poll(nullptr, 0, poll_ms_);
      return;
    }
    struct pollfd pfd = {notify_fd_, POLLIN, 0};
    if (poll(&pfd, 1, poll_ms_) > 0) {
      alignas(struct inotify_event) char buffer[4096];
      ssize_t n;
      while ((n = read(notify_fd_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
          auto* event = reinterpret_cast<struct inotify_event*>(buffer + at);
          if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) watch_fd_ = -1;
          at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
      }
    }
  }

  void scan() {
    DIR* dir = opendir(folder_.c_str());
    if (!dir) return;
    const bool sweep = seconds_now() - last_sweep_ >= SWEEP_SECONDS;
    if (sweep) last_sweep_ = seconds_now();
    while (struct dirent* entry = readdir(dir)) {
      if (sweep && batch_stem(entry->d_name, ".ok").size() > 0) remove_if_stale(entry->d_name);
      const std::string stem = batch_stem(entry->d_name, ".bat.ya");
      if (stem.empty() || runs_.count(stem)) continue;
      start(stem);
    }
    closedir(dir);
  }

  // The <name> of "<name><suffix>" when name is "pdftk_" and numbers joined by "_",
  // else "".
  static std::string batch_stem(const char* file, const char* suffix) {
    const size_t length = std::strlen(file), tail = std::strlen(suffix);
    if (length <= 6 + tail || length > 120 || std::strncmp(file, "pdftk_", 6) != 0 ||
        std::strcmp(file + length - tail, suffix) != 0)
      return "";
    const std::string stem(file, length - tail);
    bool digit_before = false;
    for (size_t i = 6; i < stem.size(); ++i) {
      const char c = stem[i];
      if (c >= '0' && c <= '9') {
        digit_before = true;
      } else if (c == '_' && digit_before) {
        digit_before = false;
      } else {
        return "";
      }
    }
    return digit_before ? stem : "";
  }

  // A completion file older than any page waits for: its batch outlived the wait.
  void remove_if_stale(const char* file) {
    const std::string path = ketu::join_path(folder_, file);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - st.st_mtim.tv_sec < STALE_SECONDS) return;
    if (unlink(path.c_str()) == 0)
      log_line("removed %s: no page waits for it (its batch outlived the wait)", path.c_str());
  }

  void start(const std::string& stem) {
    const std::string batch = ketu::join_path(folder_, stem + ".bat");
    const std::string marker = batch + ".ya";
    Identity marker_id;
    struct stat st;
    // A marker is seen as soon as it is created, before its writer has put its line in:
    // its identity (its time among it) is taken once it holds it, or the batch would
    // not know its marker again at its end and would run a second time.
    if (lstat(marker.c_str(), &st) != 0 || st.st_size == 0) return;
    if (!identity_of(marker, marker_id)) return;
    if (lstat(batch.c_str(), &st) != 0) return;  // the marker came first: wait for its batch
    std::string why;
    if (!S_ISREG(st.st_mode))
      why = "not a regular file";
    else if (st.st_uid != geteuid())
      why = ketu::strprintf("owned by user %d, not by the agent's user %d",
                            static_cast<int>(st.st_uid), static_cast<int>(geteuid()));
    else if (st.st_mode & S_IWOTH)
      why = "writable by any user";
    if (!why.empty()) {
      if (refused_.insert(marker_id).second) log_line("refused %s: %s", batch.c_str(), why.c_str());
      return;
    }
    ketu::SpawnOptions options;
    options.keep_stdout = true;
    options.own_group = true;
    ketu::Spawned child = ketu::spawn_program({"/bin/sh", batch}, options);
    if (!child.pid) {
      log_line("cannot run %s: %s", batch.c_str(), strerror(child.error));
      return;
    }
    runs_[stem] = {child.pid, batch, marker, marker_id, seconds_now()};
    log_line("run %s (pid %d): %s", batch.c_str(), static_cast<int>(child.pid),
             first_line(batch).c_str());
  }

  static std::string first_line(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (line.size() > 300) line = line.substr(0, 300) + "...";
    return line;
  }

  void reap() {
    for (auto it = runs_.begin(); it != runs_.end();) {
      int status = 0;
      pid_t got = waitpid(it->second.pid, &status, WNOHANG);
      if (got == 0 || (got < 0 && errno == EINTR)) {
        ++it;
        continue;
      }
      finished(it->second, got == it->second.pid ? status : 0);
      it = runs_.erase(it);
    }
  }

  void finished(const Run& run, int status) {
    std::string how = WIFEXITED(status) ? ketu::strprintf("exit status %d", WEXITSTATUS(status))
                      : WIFSIGNALED(status)
                          ? ketu::strprintf("killed by signal %d", WTERMSIG(status))
                          : std::string("ended");
    log_line("%s ended: %s after %.2f s", run.batch.c_str(), how.c_str(),
             seconds_now() - run.started);
    Identity now;
    if (identity_of(run.marker, now) && now == run.marker_id) {
      unlink(run.marker.c_str());
      log_line("%s did not remove its marker; removed so that it does not run again",
               run.batch.c_str());
    }
  }

  // Running batches are stopped with their children, politely first.
  void stop_runs() {
    for (auto& [stem, run] : runs_) kill(-run.pid, SIGTERM);
    for (int i = 0; i < 50 && !runs_.empty(); ++i) {
      reap();
      if (!runs_.empty()) poll(nullptr, 0, 100);
    }
    for (auto& [stem, run] : runs_) kill(-run.pid, SIGKILL);
    while (!runs_.empty()) {
      reap();
      if (!runs_.empty()) poll(nullptr, 0, 20);
    }
  }

  std::string root_, folder_;
  int poll_ms_;
  int notify_fd_ = -1, watch_fd_ = -1;
  bool missing_logged_ = false;
  std::map<std::string, Run> runs_;  // by name: one run at a time per name
  double last_sweep_ = -SWEEP_SECONDS;  // the first scan sweeps
  std::set<Identity> refused_;
};

int usage() {
  std::fprintf(stderr, "uso: ketu-agent [--root DIR] [--log FILE] [--poll MS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = ketu::env_get("WWW_ROOT");
  if (root.empty()) root = "/var/www/html";
  std::string log_path;
  int poll_ms = 200;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    if (arg == "--root")
      root = argv[++i];
    else if (arg == "--log")
      log_path = argv[++i];
    else if (arg == "--poll")
      poll_ms = std::atoi(argv[++i]);
    else
      return usage();
  }
  if (poll_ms < 10) poll_ms = 10;
  if (!log_path.empty()) {
    int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0 || !(log_file = fdopen(fd, "a"))) {
      std::fprintf(stderr, "ketu-agent: cannot open %s: %s\n", log_path.c_str(), strerror(errno));
      return 1;
    }
  }
  struct sigaction sa = {};
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return Agent(root, poll_ms).run();
}
