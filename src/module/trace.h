// The trace and log files under <root>/tmp: the process trace ketu_<pid>.txt, the
// slot-allocation log asigna.txt, the database error log sql.log and the fatal-event
// log reboot.txt. Each line is appended by one open-append-close, so processes and
// threads interleave only at line boundaries. Session logs live with their slot.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "module/secrets.h"

namespace ketu {

class Trace {
 public:
  // Trace level io_test: 0 none, 1 full trace, 2 session logs only.
  std::atomic<int> io_test{1};
  // Set by the command-line tools, which share the loaders but write no file.
  bool silent = false;

  // The root can be replaced while pages run (a login brings DOCUMENT_ROOT), so it is
  // read and written as one value under its lock.
  void set_root(std::string root) {
    std::lock_guard guard(root_lock_);
    root_ = std::move(root);
  }
  std::string root() const {
    std::lock_guard guard(root_lock_);
    return root_;
  }
  void set_pid(int pid) { pid_ = pid; }
  int pid() const { return pid_; }
  std::string tmp_dir() const;
  std::string tmp_path(std::string_view name) const;

  // Process trace at level 1.
  void line(std::string_view text) const;
  // Process trace regardless of level (fatal start-up lines).
  void always(std::string_view text) const;
  // Slot-allocation log at level 1, or at any level.
  void asigna(std::string_view text) const;
  void asigna_always(std::string_view text) const;
  // asigna of a line formatted only when it will be written (every session writes some).
  void asignaf(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  // One entry of sql.log: the dated header, the writer's lines, and the page's
  // REQUEST_URI when it is set (its secret parameters masked).
  void error_log_entry(std::string_view lines, std::string_view request_uri) const;
  // A plain line of sql.log without header.
  void error_log_line(std::string_view text) const;

  // Writes the event to reboot.txt (best effort), then ends the process with status 1;
  // detail, when given, says on the error stream what the operator should look at.
  [[noreturn]] void fatal_event(std::string_view text, std::string_view detail = {}) const;
  // Writes the line to the process trace at any level, then ends the process; detail,
  // when given, says on the error stream what the operator should look at.
  [[noreturn]] void fatal_trace(std::string_view text, std::string_view detail = {}) const;

 private:
  mutable std::mutex root_lock_;
  std::string root_;
  int pid_ = 0;
};

// "MM/DD/YY HH:MM:SS" followed by the dashes of the headers.
std::string dated_header(int dashes);

// Ends the process with exit status 1 after flushing buffered files. The detail when
// given (the cause: directory and reason, the driver's own message, server and user),
// then the message, go to the server's error stream too, so that an operator sees why
// first. While a FailSoftly scope is active on the thread, throws a StartupFailure
// instead.
[[noreturn]] void end_process(std::string_view why, std::string_view detail = {});

// A fatal event of a start-up that must not end the process (a server's worker: its
// client would be left without an answer). cause is the operator's line, line the
// system's own.
struct StartupFailure {
  std::string cause;
  std::string line;
};

// While alive, end_process on this thread throws StartupFailure.
class FailSoftly {
 public:
  FailSoftly();
  ~FailSoftly();
  FailSoftly(const FailSoftly&) = delete;
  FailSoftly& operator=(const FailSoftly&) = delete;
};

}  // namespace ketu
