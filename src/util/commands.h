// External commands of a page (daxdb_system). Direct mode runs the command through
// the shell (hsystem) and waits for it. Batch mode (WWW_EXSYSTEM starting with "1")
// only writes the command into <root>/tmp/pdftk/<name>.bat, then the marker
// <name>.bat.ya, and waits up to 30 seconds for the completion file <name>.ok that
// the batch file creates when an agent (ketu-agent) has run it.
//
// The name is the call's own, pdftk_<slot>_<process number>_<pid>_<call>: every worker
// process has slot 1, and a batch that outlives its wait must never end, or remove,
// a later call's batch. A call that gives up withdraws its batch and marker, so that an
// agent never runs a command the page was told did not run.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace ketu {

class Host;
struct Process;

// The command line "CMD /C %s" was built in 6,000 bytes, so a command holds at most
// 5,992 characters; a batch line "call %s\n" was built in 15,512.
constexpr size_t MAX_COMMAND = 5992;
constexpr size_t MAX_BATCH_COMMAND = 15512 - 7;
constexpr int BATCH_WAIT_SECONDS = 30;
constexpr int BATCH_POLL_MS = 100;

// "0", "-1" or "1" (see the reference); nullopt: FALSE (a refused session argument).
std::optional<std::string> daxdb_system(Process& p, Host& host, std::string_view sesion,
                                        std::string_view command);

// Runs "/bin/sh -c command" and waits for it: at most 10 ms when wait_mode starts
// with "0", else until it ends. The process id, or 0 when it could not be started.
pid_t hsystem(Process& p, Host& host, int igene, std::string_view command,
              std::string_view wait_mode);

// The name of one batch-mode call's files: pdftk_<igene>_<iproces>_<pid>_<call>.
std::string batch_name(int igene, int iproces, pid_t pid, int call);

// The files of one call's batch under the root.
struct BatchFiles {
  std::string folder;  // <root>/tmp/pdftk
  std::string batch;   // <name>.bat
  std::string marker;  // <name>.bat.ya
  std::string done;    // <name>.ok
};
BatchFiles batch_files(std::string_view root, std::string_view name);

// The batch file's three steps as a POSIX shell script: the command in a shell of its
// own, the completion file, and the removal of the batch file and its marker (the
// last line without a line end). Paths are quoted for the shell.
std::string batch_script(const BatchFiles& files, std::string_view command);

// text as one word of the POSIX shell, in single quotes.
std::string shell_quote(std::string_view text);

}  // namespace ketu
