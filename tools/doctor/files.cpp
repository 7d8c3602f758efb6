// The root, tmp/ and the files the web server's user must be able to write.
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

#include "platform/environment.h"

#include "doctor/doctor.h"

namespace doctor {

// ---- root and tmp/ ---------------------------------------------------------------

void check_directories(Report& r, const std::string& root) {
  r.section("Root and tmp/");
  // Looks at the variable itself, since root has already been through read_root. A value of
  // exactly MAX_ROOT characters raises no warning.
  if (ketu::env_get("WWW_ROOT").size() > ketu::MAX_ROOT)
    r.say(L::warning, strprintf("WWW_ROOT is longer than %d characters: the module cuts it to %s",
                                static_cast<int>(ketu::MAX_ROOT), shown_text(root).c_str()));
  // Only a warning: the checks go on, with a relative root resolved from the doctor's own working
  // directory.
  if (root.empty() || root[0] != '/')
    r.say(L::warning, "the root " + shown_text(root) +
                          " is not an absolute path: each worker would resolve it from its own "
                          "working directory");
  struct stat st;
  // stat follows links, so a root that is a link to a directory passes.
  if (::stat(root.c_str(), &st) != 0) {
    r.say(L::error, "the root " + root + " cannot be reached: " + std::strerror(errno));
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    r.say(L::error, "the root " + root + " is not a directory");
    return;
  }
  r.say(L::ok, "the root " + root + " is a directory");

  const std::string config = ketu::join_path(root, "config");
  if (::stat(config.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    r.say(L::warning, config + " is missing: no entorno.ini and no table lists are read");

  const std::string tmp = ketu::join_path(root, "tmp");
  // lstat describes the link itself, where stat would describe its target. The error_code form of
  // read_symlink returns an empty path on failure and does not throw.
  if (::lstat(tmp.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    r.say(L::warning, tmp + " is a symbolic link to " +
                          std::filesystem::read_symlink(tmp, ec).string() +
                          ": make sure it is the site's own directory");
  }
  // Start-up's own test, so that the doctor names the reason a worker would give.
  if (const std::string why = ketu::directory_problem(tmp); !why.empty()) {
    // Tells a tmp/ that is no directory, after which nothing is left to check, from one that
    // exists but cannot be used, whose mode and entries are still examined. The call also refills
    // st, which lstat may have left describing a link.
    const bool directory = ::stat(tmp.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    r.say(L::error, why + (directory ? " for uid " + std::to_string(::geteuid()) : "") +
                        ": every PHP process that loads the module ends at start-up with "
                        "\"Superado numero MPID, asignacion procesos.\"");
    if (!directory) return;
  } else if (::stat(tmp.c_str(), &st) == 0) {
    r.say(L::ok, tmp + " is a writable directory (owner uid " + std::to_string(st.st_uid) +
                     ", mode " + mode_text(st.st_mode) + ")" +
                     (::geteuid() == 0 ? "; checked as root: the web server's user must be "
                                         "able to write it too"
                                       : ""));
  }
  // Relies on st describing the directory, as the stat calls above left it. Mode 0777 has this bit
  // and 0750 does not; a sticky 1777 is warned about as well.
  if (st.st_mode & S_IWOTH)
    r.say(L::warning, tmp + " is writable by every user of the machine (mode " +
                          mode_text(st.st_mode) +
                          "): anyone could plant files or links among the logs; give it to "
                          "the web server's user alone (chmod 0750 or 0700)");

  // A link under tmp/ is never the module's own: someone planted it.
  std::error_code ec;
  int links = 0;
  // Paths are gathered and sorted first because a directory iterator gives no fixed order;
  // findings then come out in the same order on each run.
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(tmp, ec))
    entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  for (const std::filesystem::path& entry : entries) {
    const std::string name = "tmp/" + entry.filename().string();
    struct stat est;
    // Live workers may delete a file between the listing and this call, so an entry that has gone
    // is passed over in silence.
    if (::lstat(entry.c_str(), &est) != 0) continue;
    // Hard links are looked for among regular files only, since directories commonly have a link
    // count above 1. A plain file with one name counts 1; a count of 2 means that a second name
    // exists somewhere on the same filesystem.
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
  if (!links && !ec) r.say(L::ok, "no link planted under tmp/");
}

// ---- the web server's user and tmp/'s files ------------------------------------------

struct ServerUser {
  std::string name;
  uid_t uid = 0;
  // Includes the primary group, because getgrouplist adds the gid it is given to its result.
  std::vector<gid_t> groups;
};

// Candidates in order: the name asked for, tmp/'s owner unless that is root, then www-data when
// running as root or else the doctor's own user. Returns nullopt if the account does not exist.
std::optional<ServerUser> server_user(const std::string& wanted, const std::string& tmp) {
  std::string name = wanted;
  if (name.empty()) {
    struct stat st;
    if (::stat(tmp.c_str(), &st) == 0 && st.st_uid != 0) {
      // The name is copied into a string because the getpw calls share static storage, which the
      // later getpwnam may overwrite.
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
  int n = 64;
  u.groups.resize(static_cast<size_t>(n));
  // n goes in as the room available and comes back as the number of groups. For a user in 70
  // groups the first call fails and sets n to 70, and the second call fits.
  if (::getgrouplist(pw->pw_name, pw->pw_gid, u.groups.data(), &n) < 0) {
    u.groups.resize(static_cast<size_t>(n));
    ::getgrouplist(pw->pw_name, pw->pw_gid, u.groups.data(), &n);
  }
  // Cuts 64 slots down to, say, 3 real groups. The unused slots hold 0, which would otherwise make
  // the user look like a member of group 0.
  u.groups.resize(static_cast<size_t>(std::max(n, 0)));
  return u;
}

// Follows the system's rule that the first matching class decides: with mode 0466 the owner is
// refused although group and others may write. Only mode bits are weighed, not access control
// lists or a read-only mount.
bool can_write(const ServerUser& u, const struct stat& st) {
  if (u.uid == 0) return true;
  if (st.st_uid == u.uid) return st.st_mode & S_IWUSR;
  if (std::find(u.groups.begin(), u.groups.end(), st.st_gid) != u.groups.end())
    return st.st_mode & S_IWGRP;
  return st.st_mode & S_IWOTH;
}

std::string owner_text(const struct stat& st) {
  // An id without an account or group entry is printed as its number. Both pointers can be held
  // together since users and groups have separate static storage.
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
  // Returns before the section title is printed; main has already run check_directories, which is
  // where tmp/ itself is judged.
  if (::stat(tmp.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  r.section("tmp/ and the web server's user");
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
  // Does not end the check, so the files inside are still listed against the same user.
  if (!can_write(*user, st))
    r.say(L::error, tmp + " (" + owner_text(st) + ") is not writable by " + user->name +
                        ": its workers cannot claim a process number (chown " + user->name +
                        ": " + tmp + ")");
  std::vector<std::string> refused;
  std::error_code ec;
  // Neither directory is walked recursively. If pdftk does not exist, the iterator built with ec
  // is simply empty.
  for (const std::string& dir : {tmp, ketu::join_path(tmp, "pdftk")}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      struct stat est;
      // Links and directories are skipped; lstat keeps a link from being judged by its target's
      // mode.
      if (::lstat(entry.path().c_str(), &est) != 0 || !S_ISREG(est.st_mode)) continue;
      if (!can_write(*user, est))
        refused.push_back(std::filesystem::relative(entry.path(), root, ec).string() + " (" +
                          owner_text(est) + ")");
    }
  }
  // Sorted before the cut to ten, so the names shown do not depend on directory order.
  std::sort(refused.begin(), refused.end());
  if (refused.empty()) {
    r.say(L::ok, "every file under tmp/ is writable by " + user->name);
    return;
  }
  std::string list;
  // With 13 files refused, ten are named and " and 3 more" follows, while the warning still opens
  // with the full 13.
  for (size_t i = 0; i < refused.size() && i < 10; ++i) list += (i ? ", " : "") + refused[i];
  if (refused.size() > 10) list += strprintf(" and %zu more", refused.size() - 10);
  r.say(L::warning,
        strprintf("%zu file(s) under tmp/ that %s cannot write: %s. A control file iis_N.ctl "
                  "among them is a process number its workers can never claim, a log loses "
                  "their lines: chown %s: them (files the module creates as root are given "
                  "tmp/'s owner)",
                  refused.size(), user->name.c_str(), list.c_str(), user->name.c_str()));
}

}  // namespace doctor
