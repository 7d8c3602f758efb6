// ketu-doctor: reads a site's configuration the way a worker's start-up reads it (the
// root, entorno.ini into the environment, the table lists, the settings) and says in
// plain words what it found and what would go wrong: the root and tmp/, each
// entorno.ini line, the settings in force, the lists, and a trial connection to the
// configured product.
//
//   ketu-doctor [--root DIR] [--no-connect] [--user NAME] [--php-ini PATH]...
//               [--fpm-pools DIR] [--apache-mpm FILE] [--apache-php DIR]
//
// It only reads: it takes no process number, writes nothing under tmp/ and leaves
// every control file alone, so it is safe to run beside live workers. Exit status:
// 0 nothing to report, 1 warnings, 2 errors (a worker would end, or pages could not
// work), 64 a usage error.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "module/password.h"
#include "module/startup.h"
#include "platform/environment.h"

#include "doctor/doctor.h"

namespace doctor {
namespace {

constexpr const char* kUsage =
    "usage: ketu-doctor [--root DIR] [--no-connect] [--user NAME] [--php-ini PATH]...\n"
    "                   [--fpm-pools DIR] [--apache-mpm FILE] [--apache-php DIR]\n"
    "  --root DIR         check the site at DIR (else WWW_ROOT, else the default root)\n"
    "  --no-connect       skip the trial connection to the database\n"
    "  --user NAME        the web server's user (else tmp/'s owner, else www-data)\n"
    "  --php-ini PATH     an ini file, or a directory of them, to read ketu.* directives\n"
    "                     from (default: php-fpm's php.ini and conf.d)\n"
    "  --fpm-pools DIR    php-fpm's pool files (default /etc/php/8.2/fpm/pool.d)\n"
    "  --apache-mpm FILE  Apache's prefork settings (default\n"
    "                     /etc/apache2/mods-enabled/mpm_prefork.conf)\n"
    "  --apache-php DIR   Apache's PHP configuration, php.ini and conf.d (default\n"
    "                     /etc/php/8.2/apache2): its workers count only if it loads ketu\n";

// The settings ketu reads today, so that a misspelt or lower-case name, or one too long
// for the 18 name columns of entorno.ini, can be told apart from a site's own variable.
// Later layers add their settings here.

}  // namespace
}  // namespace doctor

using namespace doctor;

int main(int argc, char** argv) {
  bool connect = true;
  std::vector<std::string> php_ini;
  std::string user, pools = "/etc/php/8.2/fpm/pool.d",
                    apache_mpm = "/etc/apache2/mods-enabled/mpm_prefork.conf",
                    apache_php = "/etc/php/8.2/apache2";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      ketu::env_put("WWW_ROOT", argv[++i]);
    } else if (arg.starts_with("--root=")) {
      ketu::env_put("WWW_ROOT", arg.substr(7));
    } else if (arg == "--no-connect") {
      connect = false;
    } else if (arg == "--php-ini" && i + 1 < argc) {
      php_ini.push_back(argv[++i]);
    } else if (arg == "--user" && i + 1 < argc) {
      user = argv[++i];
    } else if (arg == "--fpm-pools" && i + 1 < argc) {
      pools = argv[++i];
    } else if (arg == "--apache-mpm" && i + 1 < argc) {
      apache_mpm = argv[++i];
    } else if (arg == "--apache-php" && i + 1 < argc) {
      apache_php = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "ketu-doctor: unknown argument %s\n%s", arg.c_str(), kUsage);
      return 64;
    }
  }

  Report r;
  // Secrets from the server's environment, before entorno.ini can add its own.
  auto keep_setting_secrets = [&] {
    for (const char* name : {"WWW_PASSWD", "WWW_PASSWDE"}) r.keep_secret(ketu::env_get(name));
    r.keep_secret(ketu::descifra_clave(ketu::env_get("WWW_PASSWDE")));
    keep_connection_secrets(r, ketu::env_get("WWW_DSN"));
    keep_connection_secrets(r, ketu::env_get("WWW_DSNE"));
  };

  if (php_ini.empty()) php_ini = {"/etc/php/8.2/fpm/php.ini", "/etc/php/8.2/fpm/conf.d"};
  const std::vector<std::string> directives_found = read_directives(php_ini);
  auto process = std::make_unique<ketu::Process>();
  ketu::Process& p = *process;
  const std::string root = ketu::read_root();
  std::printf(
      "ketu-doctor: the site at %s, read as a worker's start-up reads it.\n"
      "Read-only: no process number is taken and nothing is written under tmp/.\n"
      "Settings come from this shell's environment and entorno.ini; a web server may "
      "give its workers another environment.\n",
      root.c_str());

  std::array<ketu::ListLoad, 3> loads;
  // entorno.ini's lines are read into the environment first, as at start-up; the
  // secrets it holds are known before anything is printed.
  ketu::read_configuration(p, &loads);
  keep_setting_secrets();
  bool entorno_password = false;
  ketu::for_each_config_line(ketu::config_path(p, "entorno.ini"), [&](std::string_view line) {
    if (auto var = ketu::parse_entorno_line(line)) {
      if (ketu::is_secret_name(first_word(var->name))) {
        r.keep_secret(var->value);
        entorno_password = true;
      }
      if (keep_connection_secrets(r, var->value)) entorno_password = true;
    }
    return true;
  });

  check_directives(r, directives_found);
  check_directories(r, root);
  check_tmp_files(r, root, user);
  const bool entorno_read = ketu::for_each_config_line(ketu::config_path(p, "entorno.ini"),
                                                       [](std::string_view) { return false; });
  check_entorno(r, p, entorno_password);
  check_settings(r, p, entorno_read);
  check_lists(r, p, loads);
  check_connection(r, p, connect);
  check_workers(r, pools, apache_mpm, apache_php);
  return r.finish();
}
