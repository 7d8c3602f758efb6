// When start-up runs, from the SAPI's name and the command line of the process.
//
// A server (php-fpm, Apache's module, the built-in server, php-cgi, an embedding host)
// runs it at module start, before it forks workers or starts request threads, so that
// every worker inherits what it read. A command (php, phpdbg) runs it at its first call
// of a module function: `php -m`, `php -v`, composer or a cron script that never calls
// the module are not touched by it. A server started only to check its configuration
// or print what it is (php-fpm -t, apache2 -t, -v, -m, -i...) serves no page and does
// not run it at all (it would start at a first call, which never comes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ketu {

enum class StartupMoment { module_start, first_call, configuration_check };

StartupMoment startup_moment(std::string_view sapi, const std::vector<std::string>& args);

// How the moment is shown (php --ri ketu).
const char* startup_moment_text(StartupMoment m);

// This process's command line (/proc/self/cmdline), program name first.
std::vector<std::string> own_command_line();

}  // namespace ketu
