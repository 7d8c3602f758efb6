#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace ketu {

namespace {

// Says once per file and process why a file under tmp is left alone: the line that
// would have gone there is lost, and a page must not be disturbed by it.
void report_refused(const std::string& path, const char* what) {
  static std::mutex lock;
  static std::set<std::string> reported;
  {
    std::lock_guard guard(lock);
    if (!reported.insert(path).second) return;
  }
  std::fprintf(stderr, "ketu: %s %s; nothing is written to it\n", path.c_str(), what);
}

// Entries are written under an exclusive lock of the file, which every writer holds for
// one write only. A holder that keeps it longer (a stuck or hostile reader may take the
// lock too) delays a page by about a second at most; the entry is then written without
// it, as one write, which a local file system still appends whole.
void lock_for_entry(int fd) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  const timespec pause{0, 50'000};
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) return;
    ::nanosleep(&pause, nullptr);
  }
}

// A file that root made (or made before) under tmp goes to the directory's owner and
// group, so that the server's workers, which run as that user, can open it too: a
// control file held once by a root command stays claimable, a log stays writable.
void give_to_directory_owner(int fd, const std::string& path, const struct stat& file) {
  if (file.st_uid != 0 || ::geteuid() != 0) return;
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat d;
  if (::stat(dir.c_str(), &d) != 0 || (d.st_uid == 0 && d.st_gid == 0)) return;
  if (d.st_uid == file.st_uid && d.st_gid == file.st_gid) return;
  if (::fchown(fd, d.st_uid, d.st_gid) != 0)
    std::fprintf(stderr, "ketu: %s stays root's: it could not be given to %s's owner (%s)\n",
                 path.c_str(), dir.c_str(), std::strerror(errno));
}

}  // namespace

int open_tmp_file(const std::string& path, int flags, mode_t mode) {
  // O_NONBLOCK keeps a planted FIFO from holding the open; regular files ignore it.
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) {
    if (errno == ELOOP) {
      report_refused(path, "is a symbolic link");
    } else if (errno == EISDIR || errno == ENXIO) {
      report_refused(path, "is not a regular file");
      errno = EINVAL;
    }
    return -1;
  }
  struct stat st;
  const char* refusal = nullptr;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = "is not a regular file";
    error = EINVAL;
  } else if (st.st_nlink > 1) {
    // Another name of the same file: a hard link planted to reach a file elsewhere.
    refusal = "is a hard link";
    error = ELOOP;
  }
  if (error) {
    ::close(fd);
    if (refusal) report_refused(path, refusal);
    errno = error;
    return -1;
  }
  give_to_directory_owner(fd, path, st);
  return fd;
}

bool write_whole(int fd, std::string_view text) {
  const char* at = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool read_whole_at(int fd, char* buf, size_t size, off_t offset) {
  size_t got = 0;
  errno = 0;
  while (got < size) {
    const ssize_t n = pread(fd, buf + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool append_to_file(const std::string& path, std::string_view text) {
  int fd = open_tmp_file(path, O_WRONLY | O_APPEND | O_CREAT, LOG_FILE_MODE);
  if (fd < 0) return false;
  lock_for_entry(fd);
  bool written = write_whole(fd, text);
  ::close(fd);  // also gives the lock back
  return written;
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

bool LogFile::open_append(const std::string& path) {
  close();
  fd_ = open_tmp_file(path, O_WRONLY | O_APPEND | O_CREAT, LOG_FILE_MODE);
  return fd_ >= 0;
}

void LogFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

LockedFile::~LockedFile() {
  if (fd_ >= 0) ::close(fd_);
}

LockedFile::Result LockedFile::claim(const std::string& path, std::string_view content) {
  int fd = open_tmp_file(path, O_RDWR | O_CREAT, LOG_FILE_MODE);
  if (fd < 0) return Result::cannot_create;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Result::held_elsewhere;
  }
  if (::ftruncate(fd, 0) != 0 || !write_whole(fd, content)) {
    // The number is ours even if the pid line could not be written.
  }
  ::fsync(fd);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return Result::claimed;
}

void LockedFile::forget_inherited() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string directory_problem(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) {
    const int error = errno;
    return dir + (error == ENOENT ? ": missing (" : ": cannot be reached (") +
           std::strerror(error) + ")";
  }
  if (!S_ISDIR(st.st_mode)) return dir + ": not a directory";
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return dir + ": not writable (" + std::strerror(errno) + ")";
  return {};
}

}  // namespace ketu
