// File services: whole-line appends (open, write, flush, close, so that writers of
// several processes interleave only at line boundaries) and the exclusive lock that
// holds a process number.
#pragma once

#include <string>
#include <string_view>

namespace ketu {

// Appends text to the file; false when it cannot be opened (the text is then lost).
bool append_to_file(const std::string& path, std::string_view text);

// Joins a directory and a name with the platform's separator.
std::string join_path(std::string_view dir, std::string_view name);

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
  Result claim(const std::string& path, std::string_view content);

  // After fork: drops the descriptor inherited from the parent without touching the
  // parent's lock (closing our copy leaves the parent's open file description held).
  void forget_inherited();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace ketu
