#include "documents/sinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "module/host.h"
#include "platform/files.h"

namespace ketu {

FileSink::~FileSink() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSink::open(const std::string& path) {
  // Without blocking: a FIFO with no reader is refused at once instead of holding the call.
  // An existing file is not emptied yet: a read that fails before its first byte leaves
  // it as it was.
  const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK;
  fd_ = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
  created_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path.c_str(), flags);
  emptied_ = false;
  return fd_ >= 0;
}

bool FileSink::empty_once() {
  if (emptied_ || created_) return emptied_ = true;
  if (::ftruncate(fd_, 0) != 0) write_failed_ = true;
  emptied_ = true;
  return !write_failed_;
}

bool FileSink::write(const char* data, size_t size) {
  if (fd_ < 0 || write_failed_) return false;
  if (!empty_once()) return false;
  if (!write_whole(fd_, std::string_view(data, size))) write_failed_ = true;
  return !write_failed_;
}

bool FileSink::close() {
  if (fd_ < 0) return false;
  // A document of no bytes still replaces what the file held.
  empty_once();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return closed && !write_failed_;
}

void FileSink::discard(const std::string& path) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if ((created_ || emptied_) && !path.empty()) ::unlink(path.c_str());
  created_ = emptied_ = false;
}

bool PageSink::write(const char* data, size_t size) {
  host_.print(std::string_view(data, size));
  return !host_.output_gone();
}

}  // namespace ketu
