// File services for what the module writes under <root>/tmp, a directory that other
// accounts may be able to write into. Every file there is opened without following a
// link, only as a regular file with one name, and created with a mode that does not
// widen access; a file found to be a link or not a regular file is left alone, its text
// is lost, and the refusal is said once on the server's error stream. Log entries go
// out as one append each, whatever their size, so writers of several processes
// interleave only at entry boundaries. Also the exclusive lock that holds a process
// number.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace ketu {

// Logs and control files: the server's account writes, its group (the operators who
// read the logs) reads, nobody else.
constexpr mode_t LOG_FILE_MODE = 0640;
// Unscrambled scripts: only the server's account.
constexpr mode_t PRIVATE_FILE_MODE = 0600;

// Opens the file under tmp with flags (O_WRONLY or O_RDWR, with O_APPEND, O_CREAT or
// O_EXCL as wanted; O_NOFOLLOW and O_CLOEXEC are added; a file is truncated only once
// it is known to be safe, by the caller). Returns the descriptor, or -1 with errno set:
// ELOOP for a symbolic or hard link, EINVAL for anything but a regular file (both said
// once on the error stream), or the open's own.
int open_tmp_file(const std::string& path, int flags, mode_t mode);

// Writes all of text at the descriptor, continuing after short writes and signals.
bool write_whole(int fd, std::string_view text);

// Reads exactly size bytes of the file at offset into buf, continuing after short reads
// and signals; false when the file ends sooner (errno 0) or a read fails (errno set).
bool read_whole_at(int fd, char* buf, size_t size, off_t offset);

// Appends text to the file as one entry: opened as above (created LOG_FILE_MODE),
// written under an exclusive lock of the file, closed. False when it cannot be opened
// (the text is then lost).
bool append_to_file(const std::string& path, std::string_view text);

// Joins a directory and a name with the platform's separator.
std::string join_path(std::string_view dir, std::string_view name);

// A log kept open by its owner (a slot's session log): opened like the files above,
// each append one write of the whole text.
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile() { close(); }

  // False with errno set when the file cannot be opened or is refused.
  bool open_append(const std::string& path);
  bool append(std::string_view text) const { return fd_ >= 0 && write_whole(fd_, text); }
  void close();
  bool is_open() const { return fd_ >= 0; }
  int handle() const { return fd_; }

 private:
  int fd_ = -1;
};

// An open file held under an exclusive advisory lock for as long as the object lives.
class LockedFile {
 public:
  LockedFile() = default;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  ~LockedFile();

  enum class Result { claimed, held_elsewhere, cannot_create };
  // Opens (creating) the file, takes the lock without waiting, truncates it and
  // writes content. held_elsewhere: another open of the file holds the lock.
  // cannot_create: errno says why (as for open_tmp_file).
  Result claim(const std::string& path, std::string_view content);

  // After fork: drops the descriptor inherited from the parent without touching the
  // parent's lock (closing our copy leaves the parent's open file description held).
  void forget_inherited();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Why files cannot be created in the directory, in plain words with the system's
// reason ("missing", "not a directory", "not writable"); "" when it looks usable.
std::string directory_problem(const std::string& dir);

}  // namespace ketu
