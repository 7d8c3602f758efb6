#include "platform/absent_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace ketu {
namespace {

struct DirectoryState {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
  bool operator==(const DirectoryState& o) const {
    return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

bool directory_state(const std::string& path, DirectoryState& out) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.mtime = st.st_mtim;
  out.ctime = st.st_ctim;
  return true;
}

constexpr size_t MAX_REMEMBERED = 64;
std::mutex memo_lock;
std::unordered_map<std::string, DirectoryState>& memo() {
  static auto* m = new std::unordered_map<std::string, DirectoryState>;  // lives with the process
  return *m;
}

}  // namespace

bool read_unless_absent(const std::string& path, const std::function<bool()>& open_and_read) {
  DirectoryState before;
  if (!directory_state(path, before)) return open_and_read();
  {
    std::lock_guard guard(memo_lock);
    auto it = memo().find(path);
    if (it != memo().end()) {
      if (it->second == before) return false;
      memo().erase(it);
    }
  }
  if (open_and_read()) return true;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t newest = before.mtime.tv_sec > before.ctime.tv_sec ? before.mtime.tv_sec
                                                                   : before.ctime.tv_sec;
  if (now.tv_sec - newest < 2) return false;
  std::lock_guard guard(memo_lock);
  if (memo().size() < MAX_REMEMBERED) memo()[path] = before;
  return false;
}

}  // namespace ketu
