#include "documents/sinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "module/host.h"
#include "platform/files.h"

namespace ketu {

FileSink::~FileSink() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSink::open(const std::string& path) {
  // Without blocking: a FIFO with no reader is refused at once instead of holding the call.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  opened_ = fd_ >= 0;
  return opened_;
}

bool FileSink::write(const char* data, size_t size) {
  if (fd_ < 0 || write_failed_) return false;
  if (!write_whole(fd_, std::string_view(data, size))) write_failed_ = true;
  return !write_failed_;
}

bool FileSink::close() {
  if (fd_ < 0) return false;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return closed && !write_failed_;
}

void FileSink::discard(const std::string& path) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (opened_ && !path.empty()) ::unlink(path.c_str());
  opened_ = false;
}

bool PageSink::write(const char* data, size_t size) {
  host_.print(std::string_view(data, size));
  return !host_.output_gone();
}

}  // namespace ketu
