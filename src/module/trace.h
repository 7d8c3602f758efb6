// The trace and log files under <root>/tmp: the process trace ketu_<pid>.txt, the
// slot-allocation log asigna.txt, the database error log sql.log and the fatal-event
// log reboot.txt. Each line is appended by one open-append-close, so processes and
// threads interleave only at line boundaries. Session logs live with their slot.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace ketu {

class Trace {
 public:
  // Trace level io_test: 0 none, 1 full trace, 2 session logs only.
  std::atomic<int> io_test{1};
  // Set by the command-line tools, which share the loaders but write no file.
  bool silent = false;

  void set_root(std::string root) { root_ = std::move(root); }
  void set_pid(int pid) { pid_ = pid; }
  const std::string& root() const { return root_; }
  int pid() const { return pid_; }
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
  // REQUEST_URI when it is set.
  void error_log_entry(std::string_view lines, std::string_view request_uri) const;
  // A plain line of sql.log without header.
  void error_log_line(std::string_view text) const;

  // Writes the event to reboot.txt (best effort), then ends the process with status 1.
  [[noreturn]] void fatal_event(std::string_view text) const;
  // Writes the line to the process trace at any level, then ends the process.
  [[noreturn]] void fatal_trace(std::string_view text) const;

 private:
  std::string root_;
  int pid_ = 0;
};

// "MM/DD/YY HH:MM:SS" followed by the dashes of the headers.
std::string dated_header(int dashes);

// Ends the process with exit status 1 after flushing buffered files. The message
// goes to the server's error stream too, so that an operator sees why.
[[noreturn]] void end_process(std::string_view why);

// Shows the password entries of a connection string as "xxxxx".
std::string mask_connection_string(std::string_view text);
// The value as a trace may show it: secrets as "xxxxx".
std::string masked_value(std::string_view name, std::string_view value);

}  // namespace ketu
