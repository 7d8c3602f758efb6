#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ketu {

bool append_to_file(const std::string& path, std::string_view text) {
  FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return false;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
  std::fclose(file);
  return true;
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

LockedFile::~LockedFile() {
  if (fd_ >= 0) ::close(fd_);
}

LockedFile::Result LockedFile::claim(const std::string& path, std::string_view content) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Result::cannot_create;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Result::held_elsewhere;
  }
  if (::ftruncate(fd, 0) != 0 || ::write(fd, content.data(), content.size()) < 0) {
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

}  // namespace ketu
