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

#include "db/as400/link.h"
#include "db/database_name.h"
#include "db/odbc/odbc.h"
#include "db/odbc/statement_cache.h"
#include "db/oracle/logon.h"
#include "db/oracle/oci7.h"
#include "db/password.h"
#include "db/sqlserver/sqlserver.h"
#include "module/config_files.h"
#include "module/directives.h"
#include "module/process.h"
#include "module/secrets.h"
#include "module/startup.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"
#include "query/rewrite.h"
#include "session/scramble.h"

namespace {

using ketu::strprintf;

// Printed whole on stdout for --help and on stderr after an unknown argument. The default paths it
// names are repeated as literals in main (the --php-ini defaults too), so changing a default means
// changing both places.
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
enum class ReadBy {
  // check_entorno_line draws no finding from this kind. The other two kinds make it add a note or
  // a warning to an entorno.ini line that sets such a name.
  this_build,
  later_layer,  // a product layer that is not available yet
  slot_ini,     // a session's INI file (config/daxbase.ini...), never the environment
};
// One row of the table below. Since read_by has a default, a row needs a second member only when
// the environment is not where this build reads the setting.
struct KnownSetting {
  const char* name;
  ReadBy read_by = ReadBy::this_build;
};
// Names are stored in upper case, and the lower-case test in check_entorno_line depends on that:
// it upper-cases the name it read and looks it up here. Names of more than 18 characters belong in
// the table too, because the check for names cut by the name columns compares against them.
constexpr KnownSetting kSettings[] = {
    {"WWW_ROOT"},
    {"WWW_TEST"},
    {"MERKO_"},
    {"WWW_TIPOBD"},
    {"WWW_TIPOBD1"},
    {"WWW_ORIGEN"},
    {"WWW_TIPO_ODBC"},
    {"WWW_CERRARCUR"},
    {"WWW_RENE"},
    {"WWW_GLOBAL"},
    {"WWW_GLOBAL1"},
    {"WWW_EBCDIC"},
    {"WWW_CURSOR"},
    {"WWW_ISOLATION"},
    {"WWW_ANSITOOEM"},
    {"WWW_DATEFORMAT"},
    {"WWW_DSN"},
    {"WWW_DSNE"},
    {"WWW_PASSWDE"},
    {"WWW_SERVIDOR"},
    {"WWW_NOMBREBD"},
    {"WWW_USERBD"},
    {"WWW_PASSWD"},
    {"WWW_MAXPROCS"},
    {"KETU_TDS_TIMEOUT"},
    {"WWW_DESARROLLO"},
    {"FREETDSCONF"},  // read by FreeTDS itself when a connection is opened
    {"WWW_ORA_NLS"},
    {"DAXINI"},
    {"DAXPERFIL"},
    {"KETU_LOADER_MASK"},
    {"KETU_PASSWORD_MASK"},
    {"KETU_SCRAMBLE_PLAIN"},
    {"KETU_SCRAMBLE_CODED"},
    {"WWW_IWINDOWS"},
    {"WWW_IDOMAIN"},
    {"ADMIN"},
    {"KETU_SLOT_IDLE_SECONDS"},
    {"KETU_SESSION_BINDING"},
    {"KETU_STATEMENT_CACHE"},
    {"WWW_ENCRIP_BD", ReadBy::slot_ini},
    {"WWW_ENCRIP_PASS", ReadBy::slot_ini},
    {"WWW_TNS", ReadBy::later_layer},
    {"WWW_EXSYSTEM"},
    // The AS/400 link.
    {"WWW_SERVAS"},
    {"WWW_SERVPORT"},
    {"WWW_MULTIAS"},
    {"WWW_COMPRI"},
    {"WWW_LIBL"},
    {"WWW_BUFSIZE"},
    {"WWW_THTIMEOUT"},
    {"WWW_LANG"},
    {"KETU_LINK_SHIFT"},
    {"KETU_LINK_TIMEOUT"},
};

// The comparison is exact, so "www_dsn" is not found while "WWW_DSN" is. The pointer refers to the
// constant table and stays valid for the whole run; nullptr means the name may be a variable of
// the site's own, which is no fault.
const KnownSetting* known_setting(std::string_view name) {
  for (const KnownSetting& s : kSettings)
    if (name == s.name) return &s;
  return nullptr;
}

// Findings, printed as they come, each tagged with its weight; secrets that must never
// be printed are replaced wherever they would appear, as a second line of defence
// behind the module's own masking.
class Report {
 public:
  // The order matters: say uses the value as an index into its tags.
  enum Level { ok, note, warning, error };

  // Titles are printed as given, without scrubbing and without counting, so a value that could
  // hold a secret has no place in one.
  void section(const std::string& title) { std::printf("\n%s\n", title.c_str()); }

  // Only warnings and errors are counted, so ok and note lines leave the exit status alone. The
  // text is scrubbed as it is printed, which means a secret must be handed to keep_secret before
  // the first line that could contain it.
  void say(Level level, const std::string& text) {
    // In the order of Level, each padded to seven characters so that the texts line up in one
    // column.
    static const char* const tags[] = {"ok     ", "note   ", "warning", "error  "};
    if (level == warning) ++warnings_;
    if (level == error) ++errors_;
    std::printf("  %s  %s\n", tags[level], scrub(text).c_str());
  }

  // A line of the report that carries no weight (an entorno.ini line as read).
  void show(const std::string& text) { std::printf("  %s\n", scrub(text).c_str()); }

  // A value that must not be printed (a password, in any of its forms).
  void keep_secret(const std::string& secret) {
    // The length test does two jobs. An empty secret, from an unset setting, would match at
    // position 0 on every search and keep scrub looping. A secret of one to three characters would
    // also match inside ordinary words and garble the report.
    if (secret.size() >= 4) secrets_.push_back(secret);
  }

  // Gives main its exit status. Errors outrank warnings: 1 error and 5 warnings give 2, 5 warnings
  // alone give 1, and notes alone give 0.
  int finish() {
    std::printf("\n%d error%s, %d warning%s.\n", errors_, errors_ == 1 ? "" : "s", warnings_,
                warnings_ == 1 ? "" : "s");
    return errors_ ? 2 : warnings_ ? 1 : 0;
  }

 private:
  // Works on its own copy and replaces each occurrence of each kept secret. With "hola1234" kept,
  // "PWD=hola1234;" prints as "PWD=xxxxx;". The replacement has a fixed width, so it does not tell
  // the secret's length either.
  std::string scrub(std::string text) const {
    for (const std::string& s : secrets_)
      for (size_t at; (at = text.find(s)) != std::string::npos;)
        text.replace(at, s.size(), "xxxxx");
    return text;
  }

  // Filled before the checks print, by main from the environment and entorno.ini, and topped up by
  // the connection checks with strings they build themselves.
  std::vector<std::string> secrets_;
  int warnings_ = 0, errors_ = 0;
};

using L = Report::Level;

// The secret values of a connection string, as the module masks them, for the report's
// secret list. Returns whether it found one.
bool keep_connection_secrets(Report& r, std::string_view dsn) {
  // The result lets main tell that an entorno.ini value carries a password inside a connection
  // string, even when the variable's name does not look secret.
  const std::vector<std::string> secrets = ketu::connection_string_secrets(dsn);
  for (const std::string& secret : secrets) r.keep_secret(secret);
  return !secrets.empty();
}

// Puts quotes round a value so that leading and trailing blanks can be seen, and spells out
// control characters: a, tab, b, carriage return comes out as 'a<TAB>b<0D>'. Bytes from 0x80 up
// pass unchanged, so accented letters stay readable.
std::string shown_text(std::string_view text) {
  std::string out = "'";
  // The bytes must be unsigned: where char is signed, a byte such as 0xE9 would be negative, fall
  // under 0x20 and be printed as a control code.
  for (unsigned char c : text) {
    if (c == '\t')
      out += "<TAB>";
    else if (c < 0x20 || c == 0x7f)
      out += strprintf("<%02X>", c);
    else
      out += static_cast<char>(c);
  }
  return out + "'";
}

// The mask drops the file type and keeps the permission, set-id and sticky bits, so a regular
// file's 0100640 is shown as 0640.
std::string mode_text(mode_t mode) {
  return strprintf("%04o", static_cast<unsigned>(mode & 07777));
}

// ---- root and tmp/ ---------------------------------------------------------------

void check_directories(Report& r, const std::string& root) {
  // Works from the outside in and stops where the rest would make no sense: with no root there is
  // no tmp/ to look at. The root it gets is the one read_root returned, so the paths built here
  // are those the later checks use.
  r.section("Root and tmp/");
  // The raw environment value is measured, not root, because root has already been cut and could
  // not show that it was too long.
  if (ketu::env_get("WWW_ROOT").size() > ketu::MAX_ROOT)
    r.say(L::warning, strprintf("WWW_ROOT is longer than %d characters: the module cuts it to %s",
                                static_cast<int>(ketu::MAX_ROOT), shown_text(root).c_str()));
  if (root.empty() || root[0] != '/')
    r.say(L::warning, "the root " + shown_text(root) +
                          " is not an absolute path: each worker would resolve it from its own "
                          "working directory");
  // stat follows links, so a root that is a symbolic link to a directory passes. The same buffer
  // is filled again for config and tmp/ below.
  struct stat st;
  if (::stat(root.c_str(), &st) != 0) {
    r.say(L::error, "the root " + root + " cannot be reached: " + std::strerror(errno));
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    r.say(L::error, "the root " + root + " is not a directory");
    return;
  }
  r.say(L::ok, "the root " + root + " is a directory");

  // Only a warning, since a worker can start without these files; check_entorno and check_lists
  // say later what the absence of each one means.
  const std::string config = ketu::join_path(root, "config");
  if (::stat(config.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    r.say(L::warning, config + " is missing: no entorno.ini and no table lists are read");

  const std::string tmp = ketu::join_path(root, "tmp");
  // lstat looks at the name itself, which is the only way to see that tmp/ is a link. The stat
  // calls that follow look through the link at the directory it leads to.
  if (::lstat(tmp.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    r.say(L::warning, tmp + " is a symbolic link to " +
                          std::filesystem::read_symlink(tmp, ec).string() +
                          ": make sure it is the site's own directory");
  }
  // Start-up's own test, so that the doctor names the reason a worker would give.
  if (const std::string why = ketu::directory_problem(tmp); !why.empty()) {
    // This second stat tells two failures apart. A tmp/ that is missing or no directory ends the
    // check below, while one that exists but cannot be written goes on to the mode and link tests.
    // It also refills st, which the lstat above may have left describing a link.
    const bool directory = ::stat(tmp.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    r.say(L::error, why + (directory ? " for uid " + std::to_string(::geteuid()) : "") +
                        ": every PHP process that loads the module ends at start-up with "
                        "\"Superado numero MPID, asignacion procesos.\"");
    if (!directory) return;
  } else if (::stat(tmp.c_str(), &st) == 0) {
    // For root the write test passes whatever the mode says, so it proves nothing about the web
    // server's user. The line says so, and check_tmp_files does the comparison with that user.
    r.say(L::ok, tmp + " is a writable directory (owner uid " + std::to_string(st.st_uid) +
                     ", mode " + mode_text(st.st_mode) + ")" +
                     (::geteuid() == 0 ? "; checked as root: the web server's user must be "
                                         "able to write it too"
                                       : ""));
  }
  // st describes the directory itself here, on either path that reaches this line, and not a link
  // that leads to it.
  if (st.st_mode & S_IWOTH)
    r.say(L::warning, tmp + " is writable by every user of the machine (mode " +
                          mode_text(st.st_mode) +
                          "): anyone could plant files or links among the logs; give it to "
                          "the web server's user alone (chmod 0750 or 0700)");

  // A link under tmp/ is never the module's own: someone planted it.
  std::error_code ec;
  int links = 0;
  // Names are collected first and sorted afterwards, because a directory is read in no particular
  // order and two runs should give reports that can be compared.
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(tmp, ec))
    entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  for (const std::filesystem::path& entry : entries) {
    const std::string name = "tmp/" + entry.filename().string();
    struct stat est;
    // Live workers may remove a file between the listing and this look at it; such an entry is
    // passed over in silence.
    if (::lstat(entry.c_str(), &est) != 0) continue;
    // Links are looked for with lstat data, since stat would describe the target. The hard-link
    // test is limited to regular files because a directory normally has more than one link of its
    // own ("." and the ".." of its subdirectories).
    if (S_ISLNK(est.st_mode)) {
      ++links;
      r.say(L::error, name + " is a symbolic link (to " +
                          std::filesystem::read_symlink(entry, ec).string() +
                          "): the module never makes one; remove it and find out who planted it");
    } else if (S_ISREG(est.st_mode) && est.st_nlink > 1) {
      ++links;
      r.say(L::error, name + " has " + std::to_string(est.st_nlink) +
                          " names (a hard link): the module never makes one; remove it and "
                          "find out who planted it");
    }
  }
  if (ec) r.say(L::warning, "the entries of " + tmp + " cannot be listed: " + ec.message());
  // Said only when the listing ended without an error, so that a tmp/ that could not be read is
  // not reported as free of links.
  if (!links && !ec) r.say(L::ok, "no link planted under tmp/");
}

// ---- the web server's user and tmp/'s files ------------------------------------------

struct ServerUser {
  std::string name;
  uid_t uid = 0;
  // Includes the primary group, which getgrouplist adds to the supplementary ones, so can_write
  // needs to look in one place only.
  std::vector<gid_t> groups;
};

// Settles whose permissions are compared with tmp/. The order is the --user name, then tmp/'s
// owner unless that is root, then www-data when the doctor runs as root, and last the user running
// the doctor. The result is empty when the name chosen is not in the user database.
std::optional<ServerUser> server_user(const std::string& wanted, const std::string& tmp) {
  std::string name = wanted;
  if (name.empty()) {
    struct stat st;
    // A tmp/ owned by root says nothing about who the workers are, so root is not taken as the
    // answer and the search goes on.
    if (::stat(tmp.c_str(), &st) == 0 && st.st_uid != 0) {
      if (const passwd* pw = ::getpwuid(st.st_uid)) name = pw->pw_name;
    }
    if (name.empty()) name = ::geteuid() == 0 ? "www-data" : "";
    if (name.empty()) {
      if (const passwd* pw = ::getpwuid(::geteuid())) name = pw->pw_name;
    }
  }
  const passwd* pw = ::getpwnam(name.c_str());
  if (!pw) return std::nullopt;
  ServerUser u{name, pw->pw_uid, {}};
  // On input n is the room in the array, on output the number of groups. A user in 70 groups makes
  // the first call fail and set n to 70, so the array is enlarged and the call repeated.
  int n = 64;
  u.groups.resize(static_cast<size_t>(n));
  if (::getgrouplist(pw->pw_name, pw->pw_gid, u.groups.data(), &n) < 0) {
    u.groups.resize(static_cast<size_t>(n));
    ::getgrouplist(pw->pw_name, pw->pw_gid, u.groups.data(), &n);
  }
  // Drops the unused tail. Left in place, its zeros would read as membership of group 0, and files
  // writable by root's group would look writable by this user.
  u.groups.resize(static_cast<size_t>(std::max(n, 0)));
  return u;
}

// Follows the system's rule that the first class that fits decides, without falling through to the
// next. An owner facing mode 0466 is refused although the group and everyone else may write. Only
// the mode bits are considered, and uid 0 passes without looking at them.
bool can_write(const ServerUser& u, const struct stat& st) {
  if (u.uid == 0) return true;
  if (st.st_uid == u.uid) return st.st_mode & S_IWUSR;
  if (std::find(u.groups.begin(), u.groups.end(), st.st_gid) != u.groups.end())
    return st.st_mode & S_IWGRP;
  return st.st_mode & S_IWOTH;
}

// Falls back on the numbers when an id has no name on this machine, for instance "1005:www-data
// 0640" for a file whose owner's account was deleted.
std::string owner_text(const struct stat& st) {
  const passwd* pw = ::getpwuid(st.st_uid);
  const group* gr = ::getgrgid(st.st_gid);
  return (pw ? std::string(pw->pw_name) : std::to_string(st.st_uid)) + ":" +
         (gr ? std::string(gr->gr_name) : std::to_string(st.st_gid)) + " " + mode_text(st.st_mode);
}

// Files under tmp/ that the server's workers could not open: a control file held by
// nobody they can become is a process number lost to the pool, a log they cannot write
// loses its lines.
void check_tmp_files(Report& r, const std::string& root, const std::string& wanted_user) {
  const std::string tmp = ketu::join_path(root, "tmp");
  struct stat st;
  // Silent on purpose: check_directories has already reported a tmp/ that is missing or is not a
  // directory.
  if (::stat(tmp.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  r.section("tmp/ and the web server's user");
  // All three conditions are needed. A --user name settles the matter, an owner other than root is
  // a usable guess, and a doctor not running as root can fall back on its own user.
  if (wanted_user.empty() && st.st_uid == 0 && ::geteuid() == 0) {
    // Nothing tells whose the workers are: a root-owned tmp/ suits only a root server.
    r.say(L::note, tmp + " is root's and the doctor runs as root: give the web server's user "
                         "with --user NAME to check tmp/ and its files against it");
    return;
  }
  auto user = server_user(wanted_user, tmp);
  if (!user) {
    r.say(L::warning, "no user " + shown_text(wanted_user.empty() ? "www-data" : wanted_user) +
                          " on this machine: tell the doctor the web server's with --user NAME");
    return;
  }
  // Creating a file takes write permission on the directory, whatever the modes of the files in
  // it, so this test stands apart from the one on each file below.
  if (!can_write(*user, st))
    r.say(L::error, tmp + " (" + owner_text(st) + ") is not writable by " + user->name +
                        ": its workers cannot claim a process number (chown " + user->name +
                        ": " + tmp + ")");
  std::vector<std::string> refused;
  std::error_code ec;
  // Looks at tmp/ and tmp/pdftk without going deeper. When pdftk does not exist the error goes
  // into ec, the iterator starts at its end and the loop adds nothing.
  for (const std::string& dir : {tmp, ketu::join_path(tmp, "pdftk")}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      struct stat est;
      // Only regular files count. Symbolic links were already reported by check_directories, and
      // judging one by its own mode would say nothing about its target.
      if (::lstat(entry.path().c_str(), &est) != 0 || !S_ISREG(est.st_mode)) continue;
      // The path is shown relative to the root with owner and mode, for example "tmp/iis_3.ctl
      // (root:root 0644)", which tells the administrator what chown has to change.
      if (!can_write(*user, est))
        refused.push_back(std::filesystem::relative(entry.path(), root, ec).string() + " (" +
                          owner_text(est) + ")");
    }
  }
  std::sort(refused.begin(), refused.end());
  if (refused.empty()) {
    r.say(L::ok, "every file under tmp/ is writable by " + user->name);
    return;
  }
  std::string list;
  // Names at most ten files so that the finding stays readable: 13 refused files give ten names
  // and " and 3 more". The full number still opens the message.
  for (size_t i = 0; i < refused.size() && i < 10; ++i) list += (i ? ", " : "") + refused[i];
  if (refused.size() > 10) list += strprintf(" and %zu more", refused.size() - 10);
  r.say(L::warning,
        strprintf("%zu file(s) under tmp/ that %s cannot write: %s. A control file iis_N.ctl "
                  "among them is a process number its workers can never claim, a log loses "
                  "their lines: chown %s: them (files the module creates as root are given "
                  "tmp/'s owner)",
                  refused.size(), user->name.c_str(), list.c_str(), user->name.c_str()));
}

// ---- php.ini directives ----------------------------------------------------------------

// A ketu.* line of an ini file: name and value, the value unquoted; nullopt for any
// other line.
std::optional<std::pair<std::string, std::string>> directive_line(std::string line) {
  // A line commented out with ';' fails here, because "ketu." must be the first thing after the
  // leading blanks.
  const size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line.compare(at, 5, "ketu.") != 0) return std::nullopt;
  const size_t eq = line.find('=', at);
  if (eq == std::string::npos) return std::nullopt;
  std::string name = line.substr(at, eq - at);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  std::string value = line.substr(eq + 1);
  const size_t v = value.find_first_not_of(" \t");
  value = v == std::string::npos ? "" : value.substr(v);
  // A quoted value keeps everything up to the closing quote, semicolons included: "/srv/a;b" ;
  // nota gives /srv/a;b. Two quotes with nothing between them give an empty value, because close
  // is 1 and the length becomes 0. Without a closing quote the rest of the line is taken.
  if (!value.empty() && value[0] == '"') {
    const size_t close = value.find('"', 1);
    value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    // Unquoted, a ';' starts a comment: /srv/a ; nota is cut to "/srv/a " and the loop below then
    // strips the blank. It strips a carriage return as well, which getline leaves behind in files
    // with Windows line ends.
    if (const size_t semi = value.find(';'); semi != std::string::npos) value.resize(semi);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
  }
  return std::pair{name, value};
}

// Reads the ketu.* directives as PHP would (files in order, a later line wins) and gives
// them to the settings, before anything else is read: ketu.root decides the root.
// Returns what it found, for the report.
std::vector<std::string> read_directives(const std::vector<std::string>& paths) {
  // The order of this list decides which value wins: paths in the order given, and within a
  // directory by name. That follows PHP, which scans its conf.d alphabetically. A path that does
  // not exist is left out without a word, so the defaults do no harm on a machine without php-fpm.
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      std::vector<std::string> in_dir;
      for (const auto& e : std::filesystem::directory_iterator(path, ec))
        if (e.path().extension() == ".ini") in_dir.push_back(e.path().string());
      std::sort(in_dir.begin(), in_dir.end());
      files.insert(files.end(), in_dir.begin(), in_dir.end());
    } else if (std::filesystem::exists(path, ec)) {
      files.push_back(path);
    }
  }
  std::vector<std::string> found;
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      auto d = directive_line(line);
      if (!d) continue;
      // A secret directive is masked here and not left to the report, because these strings are
      // built before main has given the report any secret to look for.
      if (const ketu::Directive* known = ketu::find_directive(d->first)) {
        // Each line sets the directive as it is met, so that a later file or line overrides an
        // earlier one.
        ketu::set_directive_value(*known, d->second);
        found.push_back(file + ": " + d->first + " = \"" +
                        (known->secret ? std::string("xxxxx") : d->second) + "\"");
      } else {
        found.push_back(file + ": " + d->first + " is no directive of the module (PHP ignores it)");
      }
    }
  }
  return found;
}

void check_directives(Report& r, const std::vector<std::string>& found) {
  r.section("php.ini directives");
  if (found.empty()) r.say(L::ok, "no ketu.* directive set: the settings' defaults stand");
  // The weight is chosen by looking for the words " is no directive" that read_directives wrote,
  // so the two texts must be changed together; otherwise an unknown directive would be listed as
  // ok.
  for (const std::string& f : found)
    r.say(f.find(" is no directive") != std::string::npos ? L::warning : L::ok, f);
  if (auto why = ketu::directive_problem())
    r.say(L::error, *why + ": start-up would stop at once");
  r.say(L::note, "a directive gives a setting its default: the environment and entorno.ini win "
                 "over it");
}

// ---- workers against the 99 process numbers -----------------------------------------

// The value of "name = value" lines of an ini-like file (the last one wins); -1 when none.
long long config_number(const std::string& path, const std::string& name, bool apache) {
  // Reads both formats. For php-fpm the name must be followed by '=', as in "pm.max_children =
  // 50". For Apache it must be followed by a blank, as in "MaxRequestWorkers 150". Either way a
  // longer name that merely starts the same is not taken. A file that cannot be opened gives -1,
  // like one without the setting.
  std::ifstream in(path);
  std::string line;
  long long value = -1;
  while (std::getline(in, line)) {
    size_t at = line.find_first_not_of(" \t");
    // ';' starts a comment in php-fpm's files and '#' in Apache's; both are skipped in either
    // format.
    if (at == std::string::npos || line[at] == ';' || line[at] == '#') continue;
    if (line.compare(at, name.size(), name) != 0) continue;
    size_t v = at + name.size();
    if (!apache) {
      v = line.find_first_not_of(" \t", v);
      if (v == std::string::npos || line[v] != '=') continue;
      ++v;
    } else if (v < line.size() && line[v] != ' ' && line[v] != '\t') {
      continue;
    }
    v = line.find_first_not_of(" \t", v);
    if (v == std::string::npos) continue;
    // atoll stops at the first character that is no digit, so text after the number does no harm.
    // The loop goes on, and a later line replaces this value.
    value = std::atoll(line.c_str() + v);
  }
  return value;
}

// Whether an "extension=" line of DIR/php.ini or DIR/conf.d/*.ini loads this module.
bool php_config_loads_module(const std::string& dir) {
  // php.ini and the conf.d files are searched alike, and their order does not matter because one
  // match is enough. Files that do not exist open as failed streams and yield no lines.
  std::vector<std::filesystem::path> files{std::filesystem::path(dir) / "php.ini"};
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dir) / "conf.d", ec))
    if (entry.path().extension() == ".ini") files.push_back(entry.path());
  for (const auto& f : files) {
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line)) {
      size_t at = line.find_first_not_of(" \t");
      if (at == std::string::npos || line.compare(at, 9, "extension") != 0) continue;
      size_t eq = line.find_first_not_of(" \t", at + 9);
      // Demanding '=' right after the word and its blanks keeps out extension_dir, which begins
      // with the same nine letters.
      if (eq == std::string::npos || line[eq] != '=') continue;
      std::string value = line.substr(eq + 1);
      // Strips blanks and quotes from both ends, and filename then drops a directory, so
      // "ketu.so", ketu and a full path ending in /ketu.so all match below. An empty value comes
      // out empty and matches nothing.
      value.erase(0, value.find_first_not_of(" \t\"'"));
      value.erase(value.find_last_not_of(" \t\r\"'") + 1);
      const std::string name = std::filesystem::path(value).filename().string();
      if (name == "ketu.so" || name == "ketu") return true;
    }
  }
  return false;
}

// Compares the worker limits with the 99 process numbers one root has. The pools are added up
// because they are taken to share this root. One number more is reckoned for the php-fpm master or
// the Apache parent, since it loads the module as well.
void check_workers(Report& r, const std::string& pools, const std::string& apache_mpm,
                   const std::string& apache_php) {
  r.section("Workers and process numbers");
  bool found = false;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(pools, ec))
    if (entry.path().extension() == ".conf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  long long total = 0;
  for (const auto& f : files) {
    const long long n = config_number(f.string(), "pm.max_children", false);
    // -1 means the file sets no pm.max_children; it must not be added to the total.
    if (n < 0) continue;
    found = true;
    total += n;
    // The + 1 is the master: 98 children still fit into 99 numbers, 99 children do not.
    r.say(n + 1 > ketu::MPID ? L::error : L::ok,
          strprintf("php-fpm pool %s: pm.max_children = %lld%s", f.string().c_str(), n,
                    n + 1 > ketu::MPID ? "" : " (with the master, within the 99 process numbers)"));
  }
  // Pools that fit one by one may not fit together. Two pools of 60 pass the test above with 61
  // each, but their 120 workers and the master need 121 numbers.
  if (found && total + 1 > ketu::MPID)
    r.say(L::error,
          strprintf("php-fpm: %lld workers and the master may hold %lld process numbers, more than "
                    "the %d a root has: the workers past them answer every page with 503 (and a "
                    "line in the server's log) until a number is free; set pm.max_children to %d "
                    "or less in all, or give each pool a root of its own",
                    total, total + 1, ketu::MPID, ketu::MPID - 1));
  const long long apache = config_number(apache_mpm, "MaxRequestWorkers", true);
  // The number alone proves nothing, because prefork settings are often present on machines where
  // php-fpm serves the pages. So it counts as a problem only if Apache's own PHP configuration
  // loads the module.
  if (apache >= 0 && !php_config_loads_module(apache_php)) {
    // Debian's mod_php package enables prefork with 150 workers for every site of the
    // machine; they take numbers only where Apache's own PHP loads the module.
    found = true;
    r.say(L::note, strprintf("Apache prefork: MaxRequestWorkers %lld (%s), but Apache's PHP (%s) "
                             "does not load the module: its children take no process number",
                             apache, apache_mpm.c_str(), apache_php.c_str()));
  } else if (apache >= 0) {
    found = true;
    if (apache + 1 > ketu::MPID)
      r.say(L::error, strprintf("Apache prefork: MaxRequestWorkers %lld (%s): with the parent, more "
                                "processes than the %d process numbers; the children past them "
                                "answer every page with 503; set it to %d or less",
                                apache, apache_mpm.c_str(), ketu::MPID, ketu::MPID - 1));
    else
      r.say(L::ok, strprintf("Apache prefork: MaxRequestWorkers %lld, within the 99 process numbers",
                             apache));
  }
  // Reached when neither server gave a number, so the reader learns the rule to apply by hand
  // instead of finding the section empty.
  if (!found)
    r.say(L::note, "no php-fpm pool (" + pools + ") nor Apache prefork settings (" + apache_mpm +
                       ") found: keep the server's worker count, with its parent, at 99 or less");
}

// ---- entorno.ini -------------------------------------------------------------------

// The visible name of an entorno line: its first word, so that text that slid into the
// name columns (a value placed too early, or after '=') is never printed.
std::string first_word(std::string_view field) {
  // With "WWW_PASSWD secreta" only WWW_PASSWD comes back. A field that starts with a blank, a tab
  // or '=' gives an empty word, which the callers test for. Without any separator end is npos and
  // the whole field is returned.
  size_t end = field.find_first_of(" \t=");
  return std::string(field.substr(0, end));
}

bool has_lower_case(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// What was wrong with one line, if anything; the caller has printed the line.
void check_entorno_line(Report& r, int number, std::string_view line,
                        std::map<std::string, int>& defined) {
  // All the tests below work on columns: text is the line without its trailing blanks and field
  // its first 18 columns at most. They are views into the caller's line, so whatever must outlive
  // the call has to be copied.
  const std::string_view text = ketu::trim_right_blanks(line);
  const std::string_view field = text.substr(0, ketu::ENTORNO_NAME_COLUMNS);
  const std::string word = first_word(field);
  const std::string at = strprintf("line %d", number);
  // The module's own parser decides whether the line defines something. The messages use its
  // answer to say what the line does as written, not merely that it looks odd.
  const auto var = ketu::parse_entorno_line(line);

  if (text.find('\t') != std::string_view::npos)
    r.say(L::warning,
          at + " (" + word +
              "): holds a tab; tabs are not blanks: the name is columns 1-18 exactly as "
              "written and the value starts at column 19, so pad with blanks" +
              (var ? "; as written it defines a variable whose name holds the tab and what "
                     "follows it"
                   : "; as written the line defines nothing"));

  if (field.find('=') != std::string_view::npos)
    r.say(L::warning, at + " (" + word +
                          "): '=' does not separate name and value: the name is columns 1-18 "
                          "and the value starts at column 19");

  const std::string_view name_field = ketu::trim_right_blanks(field);
  // Trailing blanks are gone from name_field, so a blank found here lies between two pieces of
  // text and is not padding. "WWW_DSN DSN=ventas" has its blank at index 7 and the next character
  // at index 8, which the message reports as column 9.
  const size_t inner_blank = name_field.find(' ');
  if (inner_blank != std::string_view::npos && !word.empty()) {
    r.say(L::warning,
          strprintf(
              "%s (%s): the value starts at column %d, before column 19; columns 1-18 "
              "are the name, so this line %s",
              at.c_str(), word.c_str(),
              static_cast<int>(name_field.find_first_not_of(' ', inner_blank)) + 1,
              var ? "defines a variable whose name holds part of the value" : "defines nothing"));
  } else if (word.empty() && !text.empty()) {
    r.say(L::warning, at + ": starts with a blank: the name must start in column 1" +
                          (var ? "; as written it defines a variable whose name starts with "
                                 "a blank"
                               : "; the line defines nothing"));
  } else if (text.size() > ketu::ENTORNO_NAME_COLUMNS && text[ketu::ENTORNO_NAME_COLUMNS] == ' ' &&
             var) {
    // Index 18 is column 19, where the value begins. A blank there is kept as part of the value,
    // so a password or a name would be compared with that blank in front.
    r.say(L::warning,
          strprintf("%s (%s): the value starts after column 19; the blanks before it are part "
                    "of the value",
                    at.c_str(), word.c_str()));
  }

  // A setting name the 18 columns cut short, e.g. KETU_SCRAMBLE_PLAIN.
  if (text.size() >= ketu::ENTORNO_NAME_COLUMNS && inner_blank == std::string_view::npos)
    for (const KnownSetting& s : kSettings)
      if (std::strlen(s.name) > ketu::ENTORNO_NAME_COLUMNS &&
          std::string_view(s.name).starts_with(field))
        r.say(L::warning, strprintf("%s: %s is longer than the 18 name columns; it cannot be "
                                    "set in entorno.ini, only in the server's environment",
                                    at.c_str(), s.name));

  // A line that defines nothing ends here, so it never enters defined. The note is given only when
  // no finding above has already explained the line: no blank inside the name, no tab and no '='.
  if (!var) {
    if (!word.empty() && inner_blank == std::string_view::npos &&
        text.find_first_of("\t=") == std::string_view::npos)
      r.say(L::note, at + " (" + word + "): has no value from column 19: it defines nothing");
    return;
  }
  const std::string upper = ketu::to_upper(var->name);
  // A variable of the site's own in lower case passes unremarked; the warning comes only when its
  // upper-case form is a setting the module knows, as with www_dsn.
  if (var->name != upper && known_setting(upper))
    r.say(L::warning,
          at + ": names are case-sensitive: the module reads " + upper + ", not " + var->name);
  if (var->name == "WWW_ROOT")
    r.say(L::warning, at + ": WWW_ROOT has no effect here: the root is read before "
                           "entorno.ini, from the server's environment");
  // s stays in scope for the else branch, where it may be null because the name is not in the
  // table; hence the second test of s.
  if (const KnownSetting* s = known_setting(var->name); s && s->read_by == ReadBy::later_layer)
    r.say(L::note, at + ": " + var->name + " is read by a product layer not available yet");
  else if (s && s->read_by == ReadBy::slot_ini)
    r.say(L::warning, at + ": " + var->name +
                          " has no effect here: it is read from the session's INI file "
                          "(config/daxbase.ini, or the one DAXINI/DAXPERFIL name)");
  if (auto earlier = defined.find(var->name); earlier != defined.end())
    r.say(L::note, strprintf("%s: %s again: replaces the value of line %d", at.c_str(),
                             var->name.c_str(), earlier->second));
  defined[var->name] = number;
}

// Prints the file as the module understands it, each line followed by what is wrong with it.
// holds_password comes from main, which has read the file once already to collect its secrets.
void check_entorno(Report& r, const ketu::Process& p, bool holds_password) {
  const std::string path = ketu::config_path(p, "entorno.ini");
  r.section("entorno.ini (" + path + ")");
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    // One finding at most: a file everybody can write is the graver case and hides the remark on
    // reading. Being readable by everybody matters only if main found a password in the file.
    if (st.st_mode & S_IWOTH)
      r.say(L::warning, "entorno.ini is writable by every user (mode " + mode_text(st.st_mode) +
                            "): anyone could change the site's settings");
    else if (holds_password && (st.st_mode & S_IROTH))
      r.say(L::warning, "entorno.ini holds a password and is readable by every user (mode " +
                            mode_text(st.st_mode) +
                            "): make it readable by the web server's group alone (chmod 0640)");
  }
  std::map<std::string, int> defined;
  int number = 0;
  const bool opened = ketu::for_each_config_line(path, [&](std::string_view line) {
    // Counted before any line is skipped, so the numbers agree with those an editor shows.
    ++number;
    const std::string_view text = ketu::trim_right_blanks(line);
    // Blank lines and those starting with '#' or '$' are neither shown nor checked.
    if (text.empty() || text[0] == '#' || text[0] == '$') return true;
    const auto var = ketu::parse_entorno_line(line);
    const std::string word = first_word(text.substr(0, ketu::ENTORNO_NAME_COLUMNS));
    if (var) {
      // As the process trace shows it: a name that holds part of its value gives way at
      // the blank, tab or '=' and the rest is masked by the name before it.
      const ketu::ShownVariable shown = ketu::shown_variable(var->name, var->value);
      // A clean name is one the module left as it was and that holds no blank, tab or '='.
      // Anything else is printed in quotes with its control characters spelled out, and "..." is
      // added when the name was shortened.
      const bool clean =
          shown.name == var->name && shown.name.find_first_of(" \t=") == std::string::npos;
      const bool cut = shown.name.size() < var->name.size();
      r.show(strprintf("line %-4d %s%s = %s", number,
                       clean ? shown.name.c_str() : shown_text(shown.name).c_str(),
                       cut ? "..." : "", shown_text(shown.value).c_str()));
    } else if (word.size() == text.size())
      r.show(strprintf("line %-4d %s (no value)", number, word.c_str()));
    else
      r.show(strprintf("line %-4d %s ... (not shown, see below)", number, word.c_str()));
    // Called after the line has been shown, so its findings stand directly beneath it. The lines
    // that hide their text with "see below" refer to these.
    check_entorno_line(r, number, line, defined);
    return true;
  });
  if (!opened)
    r.say(L::warning, path +
                          " cannot be read: start-up goes on with the server's environment and "
                          "the trace level stays 1 (full trace), so every page writes traces "
                          "under tmp/");
}

// ---- settings ----------------------------------------------------------------------

const char* product_name(int code) {
  // Indexed by the module's product codes, so the order is fixed: 1 is SQLSERVER, the code an
  // unset or unknown WWW_TIPOBD gets. A code outside 0 to 9 gives "?" instead of reading past the
  // array.
  static const char* const names[] = {"none",        "SQLSERVER",  "ORACLE",   "MYSQL",
                                      "AS400",       "ODBC",       "ODBC_DB2", "ODBC_PROGRESS",
                                      "ODBC_ACCESS", "ODBC_ORACLE"};
  return code >= 0 && code <= 9 ? names[code] : "?";
}

// A product name setting as the module compares it: exact and upper case.
void check_product_name(Report& r, const char* setting, bool only_as400) {
  const std::string value = ketu::env_get(setting);
  // An empty setting is no misspelling. check_settings and check_odbc_source say what an unset
  // WWW_TIPOBD or WWW_ORIGEN leads to.
  if (value.empty()) return;
  const auto code = ketu::tipo_code(value);
  // The second product is held to a narrower rule than the other two: even a valid product name is
  // reported unless it is one of the two AS/400 names.
  if (only_as400) {
    if (value != "AS400" && value != "DB400")
      r.say(L::warning, std::string(setting) + " is " + shown_text(value) +
                            ": only AS400 or DB400 (exact, upper case) have an effect");
    return;
  }
  if (code) return;
  // Looks for the name that was probably meant. " oracle " names no product, but without its
  // blanks and in upper case it does, so the message ends with "write ORACLE". A value made of
  // blanks alone is erased entirely.
  std::string trimmed(ketu::trim_right_blanks(value));
  trimmed.erase(0, trimmed.find_first_not_of(' ') == std::string::npos
                       ? trimmed.size()
                       : trimmed.find_first_not_of(' '));
  const auto near = ketu::tipo_code(ketu::to_upper(trimmed));
  r.say(L::warning, std::string(setting) + " is " + shown_text(value) +
                        ", which names no product: names are compared exactly, in upper case, "
                        "so it counts as SQLSERVER (1)" +
                        (near ? std::string("; write ") + product_name(*near) : ""));
}

// What WWW_ORIGEN, the product behind an ODBC source, makes of every cursor and of the
// statements that name MERKO_ tables.
void check_odbc_source(Report& r, const ketu::Settings& s) {
  r.say(L::ok, strprintf("product behind the ODBC source: %s (%d) (WWW_ORIGEN)",
                         product_name(s.origen), s.origen));
  if (ketu::env_get("WWW_ORIGEN").empty())
    r.say(L::warning,
          "WWW_ORIGEN is not set, so the source counts as SQL Server: every new cursor sends "
          "\"set dateformat\" (and \"use\" when WWW_NOMBREBD is set), which fail into "
          "sql.log on any other product; set WWW_ORIGEN to the product behind the source "
          "(ODBC for SQLite, PostgreSQL and the like), or to SQLSERVER if it is one");
  // The remaining advice concerns the rewriting of MERKO_ statements into the AS/400 dialect,
  // which does not arise for these two sources.
  if (s.origen == ketu::SQLSERVER || s.origen == ketu::ORACLE) return;
  const std::string merko = ketu::env_get("MERKO_");
  // A prefix the module refuses counts as none, because statements then keep MERKO_; only a usable
  // one ends the check here.
  if (!merko.empty() && !ketu::refuse_prefix_value(merko)) return;
  // The AS/400 dialect is what a DB2 source speaks; anywhere else it breaks statements.
  const bool db2 = s.origen == ketu::ODBC_DB2 || s.origen == ketu::DB400;
  r.say(db2 ? L::note : L::warning,
        strprintf("WWW_ORIGEN %s without a MERKO_ mapping: statements that name a MERKO_ "
                  "table are rewritten in the AS/400 dialect (TOP n becomes FETCH FIRST n "
                  "ROWS only, IDENTI becomes RRN(table), + between strings ||, MERKO_ is "
                  "dropped)%s",
                  product_name(s.origen),
                  db2 ? ""
                      : "; set MERKO_ to the prefix the tables have here (main. on "
                        "SQLite, the schema and a dot elsewhere); build/ketu-rewrite "
                        "shows what a statement becomes"));
}

// How FreeTDS finds the server WWW_SERVIDOR names.
std::string server_text(const std::string& servidor) {
  // A colon marks a host with its port, such as dbserver:1433. Without one the name depends on
  // FreeTDS's own configuration, so the text names the files that are searched, with FREETDSCONF
  // taking their place when it is set.
  if (servidor.find(':') != std::string::npos) return "host:port, taken as it is";
  const std::string conf = ketu::env_get("FREETDSCONF");
  return "a name FreeTDS looks up as [" + servidor + "] in " +
         (conf.empty() ? std::string("~/.freetds.conf, then /etc/freetds/freetds.conf")
                       : conf + " (FREETDSCONF)") +
         ", else takes as an address or host name on its default port";
}

// The SQL Server login of start-up, read as the layer reads it.
// The Oracle logon's settings, as Abrir_bd reads them.
void check_oracle(Report& r) {
  // Uses the module's own reading of the settings, the same call check_oracle_connection makes, so
  // that what is described here is what is tried there. An '=' in WWW_TNS decides between a data
  // source name and a whole connection string; only the latter is masked for display.
  const ketu::OracleLogon l = ketu::oracle_logon_settings();
  if (l.tns.empty())
    r.say(L::error,
          "WWW_TNS is empty while the product is Oracle: the logon names no data source, so "
          "every worker ends at start-up (\"Abrir_bd. Conexion ORACLE incorrecta.\"); set it to "
          "the data source of the Oracle ODBC driver, or to a whole connection string");
  else if (l.tns.find('=') == std::string::npos)
    r.say(L::ok, "data source " + shown_text(l.tns) +
                     " (WWW_TNS): the logon connects to DSN=" + shown_text(l.tns));
  else
    r.say(L::ok, "connection string (WWW_TNS): " + shown_text(ketu::mask_connection_string(l.tns)));
  if (l.user.empty())
    r.say(L::warning, "WWW_NOMBREBD is empty: the logon gives the driver no user (UID=)");
  else
    r.say(L::ok, "user " + shown_text(l.user) + " (WWW_NOMBREBD)" +
                     (l.password.empty() ? ", no password (WWW_PASSWD empty)"
                                         : ", password from WWW_PASSWD"));
  const std::string nls = ketu::env_get("WWW_ORA_NLS");
  if (!nls.empty())
    r.say(L::note, "every cursor opening also sends " + shown_text(nls) + " (WWW_ORA_NLS)");
  if (ketu::leading_number(ketu::env_get("WWW_DESARROLLO")) == 1)
    r.say(L::warning,
          "WWW_DESARROLLO 1: every failed Oracle call is printed into the page with its "
          "statement; development only");
  if (!ketu::env_get("WWW_ANSITOOEM").empty() && ketu::env_get("WWW_ANSITOOEM")[0] == '1')
    r.say(L::note, "WWW_ANSITOOEM 1: fetched values are turned into code page 850");
}

// The logon of Abrir_bd tried and dropped again.
void check_oracle_connection(Report& r, bool connect) {
  const ketu::OracleLogon l = ketu::oracle_logon_settings();
  // The settings were already judged in check_oracle, so skipping the trial loses only the answer
  // of the database itself.
  if (!connect) {
    r.say(L::note, "trial logon skipped (--no-connect)");
    return;
  }
  ketu::Lda lda;
  const int rc = ketu::olog(&lda, l.user.c_str(), l.password.c_str(), l.tns.c_str());
  const std::string who = shown_text(ketu::oracle_connect_string(l, false));
  if (rc != 0) {
    // The reason is fetched while lda still describes the failed call. It is masked because a
    // driver may repeat parts of the connection string, and its line breaks become blanks so that
    // the finding stays on one line.
    char reason[1024];
    ketu::oerhms(&lda, reason, sizeof reason);
    std::string why = ketu::mask_connection_string(reason);
    for (char& c : why)
      if (c == '\n' || c == '\r') c = ' ';
    r.say(L::error, strprintf("the logon with %s failed (rc %d): %s; every worker ends at start-up",
                              who.c_str(), rc, why.c_str()));
  } else {
    r.say(L::ok, "logged on with " + who + ", and logged off again");
    // Both this question and the next are put while the logon is open; they describe how cursors
    // of a real worker would behave on it.
    r.say(L::ok,
          ketu::olog_is_oracle(&lda)
              ? std::string("the database is Oracle's: cursors send its alter session statements")
              : std::string("the database is not Oracle's: cursors send none of Oracle's alter "
                            "session statements (WWW_ORA_NLS only)"));
    r.say(L::ok, ketu::olog_serialized(&lda)
                     ? "calls on the logon run one at a time (its driver, or KETU_ODBC_SERIALIZE)"
                     : "fetches on the logon run at once from several threads (psqlODBC, or "
                       "KETU_ODBC_SERIALIZE 0)");
  }
  // Runs after a failed logon as well as after a good one, so nothing the trial opened outlives
  // the check.
  ketu::ologof(&lda);
}

void check_sqlserver(Report& r, const ketu::Settings& s) {
  const ketu::SqlServerLogin l = ketu::sqlserver_login_settings();
  // SQL Server is also what an unset or misspelt WWW_TIPOBD turns into. The addition tells the
  // reader that the site may never have chosen the product whose settings are reported as missing.
  const char* by_default = ketu::env_get("WWW_TIPOBD").empty() ? " (WWW_TIPOBD unset)"
                           : ketu::tipo_code(ketu::env_get("WWW_TIPOBD"))
                               ? ""
                               : " (WWW_TIPOBD names no product)";
  // The last branch dereferences what use_database_statement returned, which is allowed only
  // because the branch before it has ruled out an empty result.
  if (l.nombrebd.empty())
    r.say(L::error,
          strprintf("WWW_NOMBREBD is empty while the product is SQL Server%s: every PHP process "
                    "that loads the module ends at start-up with exit status 1 (\"abrir_bd_sql. "
                    "Definir correctamente SERVIDOR, NOMBREBD. Reboot iis.\"); set WWW_NOMBREBD to "
                    "the database, or WWW_TIPOBD to the product the site uses",
                    by_default));
  else if (!ketu::use_database_statement(l.nombrebd))
    r.say(L::error, "WWW_NOMBREBD " + shown_text(l.nombrebd) +
                        " can be no SQL Server name (over 128 characters, or a control "
                        "character): start-up ends every process");
  else
    r.say(L::ok, "database " + shown_text(l.nombrebd) + " (WWW_NOMBREBD), sent as \"" +
                     *ketu::use_database_statement(l.nombrebd) + "\"");
  const std::string timeout = ketu::env_get("KETU_TDS_TIMEOUT");
  // An unusable value shows itself by falling back on the default. For "abc" the result is 120
  // while the text itself does not read as 120, so a warning is given; a literal "120" also gives
  // 120 but passes.
  const int seconds = ketu::tds_timeout_seconds();
  if (!timeout.empty() && seconds == ketu::DEFAULT_TDS_TIMEOUT &&
      ketu::leading_number(timeout) != ketu::DEFAULT_TDS_TIMEOUT)
    r.say(L::warning, "KETU_TDS_TIMEOUT " + shown_text(timeout) +
                          " is not a number of seconds: the default, 120, holds");
  else if (seconds == 0)
    r.say(L::warning,
          "KETU_TDS_TIMEOUT 0: the module sets no time-out; unless freetds.conf sets "
          "\"timeout\" and \"connect timeout\", a silent server holds a worker for ever");
  else
    r.say(L::ok, strprintf("a login or a wait for the server ends after %d s (KETU_TDS_TIMEOUT)",
                           seconds));
  if (l.servidor.empty())
    r.say(L::warning,
          "WWW_SERVIDOR is empty: dbopen is given no server name, so FreeTDS "
          "falls back on its own default; name the server or host:port");
  else
    r.say(L::ok,
          "server " + shown_text(l.servidor) + " (WWW_SERVIDOR): " + server_text(l.servidor));
  // Tested in the order of precedence: a scrambled password wins over a plain one, and the note
  // below says so when both are set.
  const bool scrambled = !ketu::env_get("WWW_PASSWDE").empty();
  const bool plain = !ketu::env_get("WWW_PASSWD").empty();
  r.say(L::ok, "login " + shown_text(l.user) +
                   (ketu::env_get("WWW_USERBD").empty() ? " (WWW_USERBD unset: the default)"
                                                        : " (WWW_USERBD)") +
                   (scrambled ? ", password from WWW_PASSWDE (unscrambled)"
                    : plain   ? ", password from WWW_PASSWD"
                              : ", no password"));
  if (scrambled && plain)
    r.say(L::note, "WWW_PASSWDE and WWW_PASSWD are both set: WWW_PASSWDE is used");
  const std::string maxprocs = ketu::env_get("WWW_MAXPROCS");
  // The same test for a fallback as with the time-out: 1000 in force is suspicious only if the
  // text does not itself say 1000, so a value of 0 is reported and "1000" is not.
  if (!maxprocs.empty() && l.maxprocs == 1000 && ketu::leading_number(maxprocs) != 1000)
    r.say(L::warning, "WWW_MAXPROCS " + shown_text(maxprocs) +
                          " is not a number from 1 to 1000000: the process opens at most 1000 "
                          "connections");
  if (ketu::leading_number(ketu::env_get("WWW_DESARROLLO")) == 1)
    r.say(L::warning,
          "WWW_DESARROLLO 1: every server message is also printed into the page, "
          "with the statement that caused it; leave it unset in production");
  if (s.ansitooem)
    r.say(L::note, "WWW_ANSITOOEM 1: values are turned from Windows-1252 into code page 850");
}

// ---- the AS/400 link ---------------------------------------------------------------

bool link_in_use(const ketu::Settings& s) {
  // The AS/400 may be the main product or the second one beside another. Both check_settings and
  // check_connection ask here, so the link is described and tried under the same condition.
  return s.tipobd == ketu::DB400 || s.tipobd1 == ketu::DB400;
}

// A whole number with nothing after it, as a setting the link reads is best written.
bool plain_number(std::string_view text) {
  // Stricter than leading_number, which takes the number at the front and ignores the rest: "30"
  // passes, while "30s", "-5", " 5" and an empty text do not.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The link's settings as a session reads them when it first opens its connection.
void check_link(Report& r, const ketu::Process& p) {
  const ketu::Settings& s = p.settings;
  const std::string servas = ketu::env_get("WWW_SERVAS");
  const std::string servport = ketu::env_get("WWW_SERVPORT");
  const long long base = ketu::leading_number(servport);
  // Any number other than 0 turns it on. It decides whether slots ask the listener for a port or
  // work theirs out from the base port.
  const bool multias = ketu::leading_number(ketu::env_get("WWW_MULTIAS")) != 0;
  if (servas.empty())
    r.say(L::error,
          "WWW_SERVAS is empty: no session can open its link to the AS/400, so no "
          "statement over it runs");
  else
    r.say(L::ok, "the AS/400 listener is " + shown_text(servas) + " (WWW_SERVAS)");
  // The range must be settled first, because the port arithmetic in the last branch starts from
  // base.
  if (base < 1 || base > 65535) {
    r.say(L::error, "WWW_SERVPORT " + shown_text(servport) +
                        " is not a port (1-65535): no session can open its link");
  } else if (multias) {
    r.say(L::ok, strprintf("each session asks the listener on port %lld for its port "
                           "(WWW_MULTIAS)",
                           base));
  } else {
    // The port of the last slot the link can serve. Base 5000 with 20 slots gives 5000 + 20 - 1 =
    // 5019. Base 65530 with 20 slots gives 65549, past the highest port, so the later slots could
    // never connect and the line becomes an error.
    const long long last = base + std::min(s.nglobal, ketu::MSLOT400 - 1) - 1;
    r.say(last > 65535 ? L::error : L::ok,
          strprintf("session slot N connects to port %lld + N - 1 (WWW_SERVPORT; WWW_MULTIAS "
                    "unset or 0)%s",
                    base,
                    last > 65535 ? ": the last slots' ports pass 65535 and never connect" : ""));
  }
  if (s.nglobal > ketu::MSLOT400 - 1)
    r.say(L::warning,
          strprintf("%d session slots (WWW_GLOBAL), but the link serves slots 1 to %d: statements "
                    "of sessions in later slots answer -9998 \"Sesion (N) fuera del enlace con el "
                    "ISERIES\"; set WWW_GLOBAL to %d or less",
                    s.nglobal, ketu::MSLOT400 - 1, ketu::MSLOT400 - 1));
  const std::string lang = ketu::env_get("WWW_LANG");
  // The language setting is the extension of the file name. A missing file is no fault, as the
  // built-in tables take its place, so the line stays ok and only says which is used.
  const std::string table = ketu::config_path(p, "ebcdic." + lang);
  r.say(L::ok,
        strprintf(
            "%s (WWW_EBCDIC %d); translation file %s%s",
            s.ebcdic == 1 ? "frames are translated to and from EBCDIC"
                          : "frames are sent untranslated",
            s.ebcdic, table.c_str(),
            access(table.c_str(), R_OK) == 0 ? "" : " not found: the built-in tables are used"));

  const std::string shift = ketu::env_get("KETU_LINK_SHIFT");
  // byte_setting returns its second argument when the text is unusable, so asking with 0 and then
  // with 1 exposes a bad value. "zz" answers 0 and 1 and is reported; "0" answers 0 both times and
  // "1" answers 1 both times, so neither is.
  const unsigned char byte = ketu::byte_setting("KETU_LINK_SHIFT", ketu::DEFAULT_LINK_SHIFT);
  if (!shift.empty() && ketu::byte_setting("KETU_LINK_SHIFT", 0) == 0 &&
      ketu::byte_setting("KETU_LINK_SHIFT", 1) == 1)
    r.say(L::warning,
          "KETU_LINK_SHIFT " + shown_text(shift) +
              " is not a byte (0-255, decimal or 0x..): the built-in shift 0x2B is used");
  else
    r.say(L::ok, strprintf("byte shift 0x%02X for compressed frames (KETU_LINK_SHIFT%s)", byte,
                           shift.empty() ? " unset: the built-in value" : ""));

  const std::string timeout = ketu::env_get("KETU_LINK_TIMEOUT");
  const long long seconds = ketu::leading_number(timeout);
  // The limit in force: 100000 is held to 86400, one day, while zero, a negative number or no
  // number gives 0, which stands for waiting without limit.
  const long long used = seconds > 0 ? std::min<long long>(seconds, 86400) : 0;
  const std::string effect =
      used > 0 ? strprintf("a reply not there within %lld s closes the link", used)
               : std::string("replies are awaited without limit");
  // Unset is only a note, while a value that is not what it seems is a warning. Each message
  // includes the effect worked out above, so "30s" is reported together with the 30 seconds it
  // really gives.
  if (timeout.empty())
    r.say(L::note, "KETU_LINK_TIMEOUT unset: " + effect +
                       " (a listener that stops answering holds the page)");
  else if (!plain_number(timeout) || seconds < 1 || seconds > 86400)
    r.say(L::warning, "KETU_LINK_TIMEOUT " + shown_text(timeout) +
                          " is not a whole number of seconds from 1 to 86400: " + effect);
  else
    r.say(L::ok, effect + " (KETU_LINK_TIMEOUT)");

  // Numbers the link reads like atoi: a value with anything else in it is not what it looks.
  auto warn_not_number = [&](const char* name, long long max, const char* before,
                             const char* after) {
    const std::string text = ketu::env_get(name);
    // Silent for a setting left out or written as plain digits. For anything else the number at
    // the front is held to the range 0 to max, so "4k" for WWW_BUFSIZE is reported as batches of 4
    // bytes.
    if (text.empty() || plain_number(text)) return;
    const long long used = std::clamp<long long>(ketu::leading_number(text), 0, max);
    r.say(L::warning, std::string(name) + " " + shown_text(text) + " is not a number: " + before +
                          std::to_string(used) + after);
  };
  warn_not_number("WWW_BUFSIZE", 99999, "the listener is asked for batches of ", " bytes");
  warn_not_number("WWW_THTIMEOUT", 60000, "daxdb_ping pauses ",
                  " ms when the slot's link state is not 0");
  r.say(L::note,
        "documents over the link are not in this build: the document functions answer \"1\" "
        "(\"Ninguna conexion puede ...\") for tables kept on the AS/400");
}

// A TCP connection to the listener's port, closed at once: no frame is exchanged.
void check_link_connection(Report& r, bool connect) {
  // Tries the base port alone; the ports worked out for later slots are not tested. A listener
  // that answers there shows that name, route and port are right, not that a session would
  // succeed.
  const std::string servas = ketu::env_get("WWW_SERVAS");
  const long long port = ketu::leading_number(ketu::env_get("WWW_SERVPORT"));
  // Tested before --no-connect. It is only a note because check_link has already reported the
  // unusable setting as an error.
  if (servas.empty() || port < 1 || port > 65535) {
    r.say(L::note, "no connection test of the AS/400 link: WWW_SERVAS or WWW_SERVPORT unusable");
    return;
  }
  const std::string where = strprintf("%s:%lld", servas.c_str(), port);
  if (!connect) {
    r.say(L::note, "connection test of the AS/400 link skipped (--no-connect)");
    return;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;  // the link speaks IPv4, as the module resolves it
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Nothing has to be freed on this way out; from here on found is owned by this function until
  // freeaddrinfo.
  if (int rc = getaddrinfo(servas.c_str(), std::to_string(port).c_str(), &hints, &found);
      rc != 0 || !found) {
    r.say(L::error, "the AS/400 listener " + shown_text(servas) + " is not found (" +
                        gai_strerror(rc) + "): no session can open its link");
    return;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Holds the outcome of every step that follows: 0 for a connection, otherwise the errno to
  // report. A socket that could not be made skips the attempt and goes straight to the message.
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    // Without this, connect would block for as long as the system's own limit when a host does not
    // answer. Non-blocking, it returns EINPROGRESS and the poll below sets the limit.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    // A connection made at once, as can happen on the same machine, returns 0 and leaves error at
    // 0.
    if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        pollfd pfd{fd, POLLOUT, 0};
        socklen_t length = sizeof error;
        // Waits five seconds at most. The socket also becomes writable when the attempt fails, so
        // poll alone does not mean success; SO_ERROR holds the real result and replaces
        // EINPROGRESS with 0 or with the reason.
        if (::poll(&pfd, 1, 5000) <= 0)
          error = ETIMEDOUT;
        else
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      }
    }
    ::close(fd);
  }
  // Released only now, because connect reads the address from it.
  freeaddrinfo(found);
  if (error != 0)
    r.say(L::error, "the AS/400 listener at " + where + " cannot be reached (" +
                        std::strerror(error) + "): statements over the link fail until it answers");
  else
    r.say(L::ok, "the AS/400 listener at " + where +
                     " accepts connections (connected and closed; no frame exchanged)");
}

// Describes what the settings came to after start-up's reading, mostly from p.settings. The raw
// environment text is consulted where the settings alone could not show that a value was misspelt,
// cut or ignored.
void check_settings(Report& r, const ketu::Process& p, bool entorno_read) {
  const ketu::Settings& s = p.settings;
  r.section("Settings in force");
  const int level = p.io_test();
  r.say(level == 0 ? L::ok : L::warning,
        strprintf("trace level %d (WWW_TEST %s)%s", level,
                  shown_text(ketu::env_get("WWW_TEST")).c_str(),
                  level == 1   ? ": full trace; every call writes under tmp/; use 0 in production"
                  : level == 2 ? ": a session log per session under tmp/; use 0 in production"
                               : ""));
  if (!entorno_read) r.say(L::note, "without entorno.ini the level stays 1");

  // These come before the product line below, because a misspelt name has already become SQLSERVER
  // in p.settings and only the text shows it.
  check_product_name(r, "WWW_TIPOBD", false);
  check_product_name(r, "WWW_ORIGEN", false);
  check_product_name(r, "WWW_TIPOBD1", true);
  if (ketu::env_get("WWW_TIPOBD").empty())
    r.say(L::warning,
          "WWW_TIPOBD is not set: the product is SQLSERVER (1), which logs in at start-up");
  // Has to name the same products as the message below it and the branches of check_connection; a
  // product added to the build needs all three.
  const bool available = s.tipobd == ketu::ODBC || s.tipobd == ketu::SQLSERVER ||
                         s.tipobd == ketu::DB400 || s.tipobd == ketu::ORACLE;
  r.say(available ? L::ok : L::error,
        strprintf("product %s (%d)%s", product_name(s.tipobd), s.tipobd,
                  available ? ""
                            : ": not available in this build (only ODBC, SQLSERVER, ORACLE and "
                              "AS400/DB400 are); no statement can run"));
  if (s.tipobd1 == ketu::DB400)
    r.say(L::ok,
          "second product: the AS/400 link (WWW_TIPOBD1); statements that name a MERKO_ "
          "table are rewritten in its dialect and sent over it");
  else if (s.tipobd1 != ketu::NONE)
    r.say(L::note, strprintf("second product %s (%d)", product_name(s.tipobd1), s.tipobd1));
  if (s.tipobd == ketu::ODBC) check_odbc_source(r, s);
  if (s.tipobd == ketu::SQLSERVER) check_sqlserver(r, s);
  if (s.tipobd == ketu::ORACLE) check_oracle(r);
  // Asked apart from the main product, since the link may serve beside any of them as the second
  // one.
  if (link_in_use(s)) check_link(r, p);
  for (const char* name : {"DAXINI", "DAXPERFIL"}) {
    const std::string value = ketu::env_get(name);
    // Only the form of the name is judged here; whether the file exists under config/ is not
    // looked at.
    if (!value.empty() && !ketu::plain_file_name(value))
      r.say(L::error, std::string(name) + " " + shown_text(value) +
                          " is not a plain file name of config/ (it holds '/', '\\' or "
                          "'..'): sessions refuse it and read no INI file");
  }

  // The slot count is shown beside the text it came from, so that a value cut to the maximum of
  // 400 can be recognised.
  if (s.nglobal < 1)
    r.say(L::error, "WWW_GLOBAL " + shown_text(s.www_global) +
                        " gives no session slots: every daxdb_sesion answers \"-1\"");
  else
    r.say(
        L::ok,
        strprintf("%d session slots (WWW_GLOBAL %s)%s", s.nglobal, shown_text(s.www_global).c_str(),
                  ketu::leading_number(s.www_global) > ketu::MGLOBAL ? ", cut to 400" : ""));
  const std::string cursor_text = ketu::env_get("WWW_CURSOR");
  // Number 0 is not handed out, so the usable range is one short of the setting: WWW_CURSOR 200
  // gives cursors 1 to 199, and 1 gives none at all.
  if (s.ncursor < 2)
    r.say(L::error, "WWW_CURSOR " + shown_text(cursor_text) +
                        " leaves no usable cursor (numbers run from 1 to WWW_CURSOR - 1): every "
                        "daxdb_exec answers \"0\"");
  else
    r.say(L::ok, strprintf("cursor numbers 1 to %d", s.ncursor - 1));

  if (s.tipobd == ketu::ODBC) {
    if (s.tipodbc == 2)
      r.say(L::ok, strprintf("one ODBC connection per cursor (WWW_TIPO_ODBC 2), WWW_CERRARCUR %d",
                             s.icerrarcur));
    else
      r.say(L::ok, "one ODBC connection for the whole process (WWW_TIPO_ODBC not 2)");
    // In the per-cursor mode a connection is made either at start-up or when a cursor opens,
    // depending on this value. With anything but 0 or 1 neither place makes it.
    if (s.tipodbc == 2 && s.icerrarcur != 0 && s.icerrarcur != 1)
      r.say(L::error, strprintf("WWW_CERRARCUR %d in the per-cursor mode makes no connection, "
                                "neither at start-up nor when a cursor opens: every statement "
                                "fails",
                                s.icerrarcur));
  }

  const std::string merko = ketu::env_get("MERKO_");
  // A refused prefix is a warning because statements then go to the database with MERKO_ still in
  // them. An empty setting is no finding here; check_odbc_source deals with it where it matters.
  if (auto why = ketu::refuse_prefix_value(merko))
    r.say(L::warning, "MERKO_ " + shown_text(merko) + " is refused, statements keep MERKO_: " +
                          std::string(ketu::trim_right_blanks(*why)));
  else if (!merko.empty())
    r.say(L::ok, "MERKO_ prefix becomes " + shown_text(merko));
  if (ketu::env_get("WWW_ISOLATION").size() > ketu::MAX_ISOLATION)
    r.say(L::warning, "WWW_ISOLATION is longer than 127 characters: it is cut");
  if (ketu::env_get("WWW_DATEFORMAT").size() > ketu::MAX_DATEFORMAT)
    r.say(L::warning, "WWW_DATEFORMAT is longer than 31 characters: it is cut");

  const std::string idle = ketu::env_get("KETU_SLOT_IDLE_SECONDS");
  // Three cases: a positive number is in force, a text that gave none is reported, and an unset
  // variable is passed over.
  if (s.slot_idle_seconds > 0)
    r.say(L::ok, strprintf("with no slot free, a slot whose last call is %d s old is taken "
                           "back (KETU_SLOT_IDLE_SECONDS)",
                           s.slot_idle_seconds));
  else if (!idle.empty())
    r.say(L::warning, "KETU_SLOT_IDLE_SECONDS " + shown_text(idle) +
                          " is not a positive number of seconds: slots are never taken back");

  if (s.session_binding)
    r.say(L::note,
          "sessions are bound to their browser (KETU_SESSION_BINDING): a session opened for "
          "an HTTP request, and its cursors, answer only requests that bring its ketu_client "
          "cookie (the browser must accept cookies, and the first session of a browser must "
          "open before the page's output starts)");
  else
    r.say(L::warning,
          "KETU_SESSION_BINDING 0: sessions are bound to nobody; any request that names a "
          "session number uses that session, its user and its cursors' rows");

  const std::string kept = ketu::env_get("KETU_STATEMENT_CACHE");
  if (!kept.empty()) {
    // A value counts as understood when the capacity in force, written back as text, equals what
    // was set. "50" does; 20000 lies outside the range and does not come back as itself, so the
    // warning names the capacity really used.
    const size_t n = ketu::statement_cache_capacity();
    if (n == 0)
      r.say(L::note, "KETU_STATEMENT_CACHE 0: statements are never kept prepared (ODBC connections, Oracle logon)");
    else if (std::to_string(n) == kept)
      r.say(L::ok, strprintf("each ODBC connection and the Oracle logon keep up to %zu statements "
                             "prepared (KETU_STATEMENT_CACHE)", n));
    else
      r.say(L::warning, "KETU_STATEMENT_CACHE " + shown_text(kept) + " is not a number from 0 to "
                            "10000: each ODBC connection and the Oracle logon keep up to " + std::to_string(n) +
                            " statements prepared");
  }

  if (ketu::env_get("WWW_IWINDOWS") == "1") {
    // ADMIN takes precedence, so the account authenticated by the web server is not used even
    // though WWW_IWINDOWS is 1.
    if (ketu::env_get("ADMIN").starts_with('1'))
      r.say(L::note, "ADMIN 1: logins check user and password; WWW_IWINDOWS has no effect");
    else
      r.say(L::note,
            "WWW_IWINDOWS 1: daxdb_valida_usuario takes the account the web server "
            "authenticated (LOGON_USER, else REMOTE_USER, else USERNAME) and checks no "
            "password: the web server must authenticate every request that reaches a login");
  }

  // The values of the system's own: a setting that is not usable leaves the built-in one.
  for (const char* mask : {"KETU_LOADER_MASK", "KETU_PASSWORD_MASK"}) {
    // The same double question as for KETU_LINK_SHIFT: only an unusable text answers with both
    // fallbacks, 0 and then 1.
    const std::string text = ketu::env_get(mask);
    if (!text.empty() && ketu::byte_setting(mask, 0) == 0 && ketu::byte_setting(mask, 1) == 1)
      r.say(L::warning, std::string(mask) + " " + shown_text(text) +
                            " is not a byte (0-255, decimal or 0x..): the built-in value is used");
  }
  const std::string plain = ketu::env_get("KETU_SCRAMBLE_PLAIN");
  const std::string coded = ketu::env_get("KETU_SCRAMBLE_CODED");
  // Finds out whether the pair was accepted by comparing the alphabet in force with the text set.
  // With only the plain half given, coded is empty and differs from the built-in one, so that case
  // is reported too.
  if ((!plain.empty() || !coded.empty()) && ketu::scramble_alphabets().coded != coded)
    r.say(L::warning,
          "KETU_SCRAMBLE_PLAIN/KETU_SCRAMBLE_CODED are not two 64-character alphabets (the coded "
          "one without repeats): the built-in pair is used");
}

// ---- lists -------------------------------------------------------------------------

void check_lists(Report& r, const ketu::Process& p, const std::array<ketu::ListLoad, 3>& loads) {
  // Three arrays run side by side here and must keep the order of LIST_FILES and of loads: sqlini,
  // db400ini, daxbase. Each file is read again to find the line behind an odd entry, which the
  // loaded list does not keep.
  r.section("Table lists");
  const ketu::TableList* lists[3] = {&p.sqlini, &p.db400ini, &p.daxbase};
  const char* used_when[3] = {"used only when WWW_TIPOBD is AS400",
                              "used only when WWW_TIPOBD is SQLSERVER", ""};
  const bool used[3] = {p.settings.tipobd == ketu::DB400, p.settings.tipobd == ketu::SQLSERVER,
                        true};
  for (int k = 0; k < 3; ++k) {
    const ketu::ListFile& f = ketu::LIST_FILES[k];
    const std::string path = ketu::config_path(p, f.file);
    // A missing list is normal and nothing more can be said about it, so its lines are not read.
    if (!loads[k].opened) {
      r.say(L::ok, std::string(f.file) + ": absent");
      continue;
    }
    if (loads[k].over_limit) {
      r.say(L::error,
            strprintf("%s holds more than %d names: start-up ends every worker", f.file, f.limit));
    } else {
      // last is the index of the last entry, not a count: 0 means one name, and -1 prints as 0
      // names.
      r.say(L::ok, strprintf("%s: %d name%s (at most %d)", f.file, lists[k]->last + 1,
                             lists[k]->last == 0 ? "" : "s", f.limit));
    }
    // A list the present product does not use is still checked line by line, so its faults are
    // known before the product is changed.
    if (!used[k]) r.say(L::note, std::string(f.file) + " is " + used_when[k]);
    int number = 0;
    ketu::for_each_config_line(path, [&](std::string_view line) {
      ++number;
      const auto entry = ketu::parse_list_line(line, f.kind);
      if (!entry) return true;
      const std::string at = strprintf("%s line %d", f.file, number);
      bool control = false, high = false;
      for (unsigned char c : *entry) {
        if (c < 0x20 || c == 0x7f) control = true;
        if (c >= 0x80) high = true;
      }
      // One finding for each name at most from this pair: a control character means the name can
      // never match, which makes a remark about its letters pointless.
      if (control)
        r.say(L::warning, at + ": the name " + shown_text(*entry) +
                              " holds a tab or a control character (only blanks end a name): "
                              "it can never match a table");
      else if (high)
        r.say(L::warning, at + ": the name " + shown_text(*entry) +
                              " holds letters outside ASCII, which are not upper-cased: it "
                              "matches only a statement that writes them exactly so");
      // Takes the name out of the line as it was written, to compare it with the entry the module
      // made of it: "  clientes nota" gives "clientes". In a line of blanks alone start is npos,
      // which substr would answer with an exception, so 0 is used and the name comes out empty.
      const size_t start = line.find_first_not_of(' ');
      const std::string_view raw = line.substr(start == std::string_view::npos ? 0 : start);
      const std::string_view written = raw.substr(0, raw.find_first_of(" \r\n"));
      if (written.size() > ketu::MAX_LIST_ENTRY)
        r.say(L::warning,
              at + ": the name is longer than 29 characters and is cut to " + shown_text(*entry));
      else if (f.kind == ketu::ListKind::daxbase && has_lower_case(written) && !control)
        r.say(L::note, at + ": " + shown_text(written) + " is kept as " + shown_text(*entry) +
                           "; daxdb_daxbase compares exactly, so pages must ask for " +
                           shown_text(*entry));
      if (f.kind == ketu::ListKind::daxbase && entry->empty())
        r.say(L::note, at + ": an empty line adds an empty entry");
      return true;
    });
  }
}

// ---- connection --------------------------------------------------------------------

// The start-up login tried: the same login record, then "use <database>".
void check_sqlserver_connection(Report& r, bool connect) {
  const ketu::SqlServerLogin l = ketu::sqlserver_login_settings();
  // Kept here in the form the login uses, before FreeTDS has a chance to send back a message that
  // could contain it.
  r.keep_secret(l.password);
  // Tested before --no-connect, because a real start-up would not reach the connection at all;
  // check_sqlserver has already given the error.
  if (l.nombrebd.empty()) {
    r.say(L::note, "no trial connection: without WWW_NOMBREBD start-up ends before it connects");
    return;
  }
  const std::string who = shown_text(l.user) + " on " + shown_text(l.servidor);
  if (!connect) {
    r.say(L::note, "trial connection skipped (--no-connect)");
    return;
  }
  ketu::SqlServerTrial t = ketu::try_sqlserver_connection(l);
  // Messages may come in several lines; as blanks they keep the finding on one line of the report.
  for (char& c : t.message)
    if (c == '\n' || c == '\r') c = ' ';
  const std::string says = t.message.empty() ? std::string() : "; FreeTDS says: " + t.message;
  // Two steps can fail. Without a login a worker ends. With a login but a failed "use" it goes on,
  // and this is still an error because statements would then run in the wrong database.
  if (!t.connected)
    r.say(L::error, "the login as " + who + " failed" +
                        (t.message.empty() ? ", with no message from FreeTDS" : ": " + t.message) +
                        "; every worker ends at start-up");
  else if (!t.database)
    r.say(L::error, "logged in as " + who + ", but \"use " + l.nombrebd + "\" failed" + says +
                        ": start-up goes on, and every cursor's statements run in the login's "
                        "default database");
  else
    r.say(L::ok,
          "connected as " + who + ", \"use " + l.nombrebd + "\" answered, and disconnected again");
}

void check_connection(Report& r, const ketu::Process& p, bool connect) {
  r.section("Connection");
  const ketu::Settings& s = p.settings;
  // Has no return after it: the link is tried in addition to the main product, whose own trial
  // follows.
  if (link_in_use(s)) check_link_connection(r, connect);
  if (s.tipobd == ketu::SQLSERVER) {
    check_sqlserver_connection(r, connect);
    return;
  }
  if (s.tipobd == ketu::ORACLE) {
    check_oracle_connection(r, connect);
    return;
  }
  // An ODBC connection is also tried when the AS/400 is the main product, provided ODBC is the
  // second one and the sqlini list was loaded.
  const bool odbc = s.tipobd == ketu::ODBC ||
                    (s.tipobd == ketu::DB400 && s.tipobd1 == ketu::ODBC && !p.sqlini.absent());
  if (!odbc) {
    // The link was tried above and there is nothing else to connect to.
    if (s.tipobd == ketu::DB400) return;
    r.say(L::note,
          strprintf("no connection test: %s has no layer in this build", product_name(s.tipobd)));
    return;
  }
  const bool per_cursor = s.tipodbc == 2;
  const std::string dsne = ketu::env_get("WWW_DSNE");
  std::string dsn;
  if (per_cursor) {
    // The string as a cursor would use it, with the password already in place of the "PWD=X;"
    // placeholder. Its secrets are therefore given to the report before anything else is said.
    dsn = ketu::per_cursor_dsn();
    keep_connection_secrets(r, dsn);
    if (!dsne.empty()) {
      if (dsne.find("PWD=X;") == std::string::npos)
        r.say(L::note, "WWW_DSNE has no \"PWD=X;\" placeholder: it is used unchanged");
      else if (ketu::env_get("WWW_PASSWDE").empty())
        r.say(L::warning, "WWW_PASSWDE is empty: the placeholder becomes \"PWD=;\"");
    }
  } else {
    dsn = ketu::env_get("WWW_DSN");
    if (!dsne.empty())
      r.say(L::note, "WWW_DSNE is only read in the per-cursor mode (WWW_TIPO_ODBC 2)");
  }
  // Names the variable the string came from, for the messages: WWW_DSNE only if the mode is per
  // cursor and it is set, otherwise WWW_DSN.
  const char* which = per_cursor && !dsne.empty() ? "WWW_DSNE" : "WWW_DSN";
  if (dsn.empty()) {
    r.say(L::error, std::string(which) + " is empty: " +
                        (per_cursor ? "the first cursor of every worker fails to connect"
                                    : "the start-up connection fails and every worker ends"));
    return;
  }
  // For display only; the trial below connects with the unmasked dsn.
  const std::string shown = ketu::mask_connection_string(dsn);
  r.say(L::ok, std::string("connection string (") + which + "): " + shown_text(shown));
  if (!connect) {
    r.say(L::note, "trial connection skipped (--no-connect)");
    return;
  }
  ketu::OdbcTrial t = ketu::try_odbc_connection(dsn, per_cursor);
  for (char& c : t.message)
    if (c == '\n' || c == '\r') c = ' ';
  // Empty when the driver said nothing. The text is masked since a driver may repeat the
  // connection string in its message. It is also used after a success, because ODBC drivers can
  // attach information to a connection that worked.
  const std::string driver =
      t.message.empty() ? std::string()
                        : strprintf(" [%s] %s (native %ld)", t.state.c_str(),
                                    ketu::mask_connection_string(t.message).c_str(), t.native);
  if (t.ok) {
    r.say(L::ok, "connected, and disconnected again" +
                     (driver.empty() ? std::string() : "; the driver says" + driver));
  } else {
    r.say(L::error, std::string("the connection failed") +
                        (driver.empty() ? ", with no message from the driver" : ":" + driver) +
                        (per_cursor ? "; a worker ends at its first cursor"
                                    : "; every worker ends at start-up"));
  }
}

}  // namespace

// The order of the steps matters: arguments, then directives, then the root, then the
// configuration, then the secrets, and only then the checks, which print. Each step reads what the
// one before it left in the environment or in p.
int main(int argc, char** argv) {
  bool connect = true;
  std::vector<std::string> php_ini;
  std::string user, pools = "/etc/php/8.2/fpm/pool.d",
                    apache_mpm = "/etc/apache2/mods-enabled/mpm_prefork.conf",
                    apache_php = "/etc/php/8.2/apache2";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that takes a value matches only if an argument follows. A --root at the very end
    // therefore falls through to the unknown-argument branch and ends with 64.
    if (arg == "--root" && i + 1 < argc) {
      // Handed over through the environment, where read_root looks, so --root replaces any
      // WWW_ROOT the shell had and wins over a ketu.root directive.
      ketu::env_put("WWW_ROOT", argv[++i]);
    } else if (arg.starts_with("--root=")) {
      ketu::env_put("WWW_ROOT", arg.substr(7));
    } else if (arg == "--no-connect") {
      connect = false;
    } else if (arg == "--php-ini" && i + 1 < argc) {
      // May be repeated, and the order is kept because a later file wins. Giving it once is enough
      // to drop the default paths altogether.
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
    // Called once, after read_configuration, so the environment holds entorno.ini's values by then
    // as well as the server's own.
    for (const char* name : {"WWW_PASSWD", "WWW_PASSWDE"}) r.keep_secret(ketu::env_get(name));
    // The unscrambled password is kept beside the scrambled one, because a driver's message would
    // contain the form that was sent.
    r.keep_secret(ketu::descifra_clave(ketu::env_get("WWW_PASSWDE")));
    keep_connection_secrets(r, ketu::env_get("WWW_DSN"));
    keep_connection_secrets(r, ketu::env_get("WWW_DSNE"));
  };

  if (php_ini.empty()) php_ini = {"/etc/php/8.2/fpm/php.ini", "/etc/php/8.2/fpm/conf.d"};
  // Has to run before read_root, since ketu.root may decide the root, and before
  // read_configuration, since directives supply the defaults of the settings.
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

  // Filled by read_configuration while it loads the table lists and passed on to check_lists,
  // which needs to know whether each file was opened and whether it held too many names.
  std::array<ketu::ListLoad, 3> loads;
  // entorno.ini's lines are read into the environment first, as at start-up; the
  // secrets it holds are known before anything is printed.
  ketu::read_configuration(p, &loads);
  keep_setting_secrets();
  bool entorno_password = false;
  // Goes through the lines once more because the environment holds only the last value of each
  // name. A password on a line that a later one replaces, or under a misspelt name, is no longer
  // there, yet check_entorno shows that line.
  ketu::for_each_config_line(ketu::config_path(p, "entorno.ini"), [&](std::string_view line) {
    if (auto var = ketu::parse_entorno_line(line)) {
      // Only the first word is judged, so a name that has swallowed part of its value, as in a
      // line padded with too few blanks, is still recognised as secret.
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
  // Only the return value is wanted, whether the file could be opened; the callback does nothing
  // with the line it is given.
  const bool entorno_read = ketu::for_each_config_line(ketu::config_path(p, "entorno.ini"),
                                                       [](std::string_view) { return false; });
  check_entorno(r, p, entorno_password);
  check_settings(r, p, entorno_read);
  check_lists(r, p, loads);
  // Near the end because it may wait on a server: the findings from files and settings are already
  // printed when a connection hangs or times out.
  check_connection(r, p, connect);
  check_workers(r, pools, apache_mpm, apache_php);
  return r.finish();
}
