/*
 * Starts child programs through posix_spawn and collects their exit. spawn_shell goes through
 * spawn_program, which lets SpawnSetup describe the child's descriptors, signals and process
 * group, then passes copies of the arguments and environment. A returned pid still has to be
 * reaped: by wait_child, or by reap_later, which runs the same unlimited wait on a detached
 * thread, also after a timed wait gave up.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/environment.h"

namespace ketu {

namespace {

// posix_spawn's objects, released on every path.
class SpawnSetup {
 public:
  // Each init result is kept apart, so that the destructor destroys just the objects that were
  // really set up.
  SpawnSetup() {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    attr_ok_ = posix_spawnattr_init(&attr_) == 0;
  }
  ~SpawnSetup() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
    if (attr_ok_) posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int prepare(const SpawnOptions& options) {
    if (!ok_ || !attr_ok_) return ENOMEM;
    // The child performs these actions in the order they are added. The first failing call leaves
    // its error in rc and the later ones are skipped.
    int rc = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0 && !options.keep_stdout)
      rc = posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    // Every other descriptor is closed, whether or not it was opened close-on-exec.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    // An attribute takes effect only when its flag is set here; group 0 below means a new group
    // numbered like the child's pid.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.own_group) {
      flags |= POSIX_SPAWN_SETPGROUP;
      if (rc == 0) rc = posix_spawnattr_setpgroup(&attr_, 0);
    }
    // The program starts with no signal blocked and the usual dispositions, whatever
    // the server set for its own threads.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr_, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr_, &all);
    if (rc == 0) rc = posix_spawnattr_setflags(&attr_, flags);
    return rc;
  }

  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attr() { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
  bool ok_ = false;
  bool attr_ok_ = false;
};

// The result borrows the strings' buffers, so items must outlive it unchanged. The closing null is
// the end mark that posix_spawn expects.
std::vector<char*> pointers(std::vector<std::string>& items) {
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (std::string& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Spawned spawn_program(const std::vector<std::string>& argv_in, const SpawnOptions& options) {
  Spawned result;
  if (argv_in.empty()) {
    result.error = EINVAL;
    return result;
  }
  SpawnSetup setup;
  if (int rc = setup.prepare(options)) {
    result.error = rc;
    return result;
  }
  std::vector<std::string> argv = argv_in;
  std::vector<std::string> env = env_snapshot();
  std::vector<char*> argv_p = pointers(argv), env_p = pointers(env);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, and does not search PATH for
  // argv_p[0].
  int rc =
      ::posix_spawn(&pid, argv_p[0], setup.actions(), setup.attr(), argv_p.data(), env_p.data());
  if (rc != 0) {
    result.error = rc;
    return result;
  }
  result.pid = pid;
  return result;
}

Spawned spawn_shell(const std::string& command, const SpawnOptions& options) {
  return spawn_program({"/bin/sh", "-c", command}, options);
}

bool wait_child(pid_t pid, int wait_ms, int* status) {
  int st = 0;
  if (wait_ms < 0) {
    pid_t got;
    do {
      got = ::waitpid(pid, &st, 0);
    } while (got < 0 && errno == EINTR);
    if (status) *status = got == pid ? st : 0;
    return true;
  }
  // The limit counts sleeps of one millisecond, not clock time. With wait_ms 0 the child is
  // checked once; with 3 it is checked up to four times, with three sleeps between.
  for (int waited = 0;; ++waited) {
    pid_t got = ::waitpid(pid, &st, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) {
      if (status) *status = got == pid ? st : 0;
      return true;
    }
    if (waited >= wait_ms) return false;
    struct timespec one_ms = {0, 1000000};
    ::nanosleep(&one_ms, nullptr);
  }
}

void reap_later(pid_t pid) {
  std::thread([pid] { wait_child(pid, -1); }).detach();
}

}  // namespace ketu
