// Files under tmp: what open_tmp_file accepts and refuses, and whole entries from many
// threads appending at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "recording_host.h"

namespace ketu {
namespace {

using testing::ScratchRoot;

// Checks the opening of files under tmp and the appending of log entries. Each case describes
// something placed at the path beforehand and the errno expected from open_tmp_file, and a
// separate victim file shows whether a link was followed. The second test has several threads
// append large entries to one log, then walks the result to prove that none was split or lost.
struct PlantCase {
  const char* what;
  std::function<void(const std::string& path, const std::string& victim)> plant;
  int error;  // 0: accepted
};

TEST(TmpFiles, PlantedFilesAreRefusedAndTheirTargetsKept) {
  const std::vector<PlantCase> cases = {
      {"nothing there", [](auto&, auto&) {}, 0},
      {"a regular file", [](auto& path, auto&) { close(creat(path.c_str(), 0640)); }, 0},
      {"a symbolic link",
       [](auto& path, auto& victim) { ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0); },
       ELOOP},
      {"a dangling symbolic link",
       [](auto& path, auto& victim) {
         // The link's target does not exist, so following it with O_CREAT would create a new file
         // there.
         ASSERT_EQ(symlink((victim + ".none").c_str(), path.c_str()), 0);
       },
       ELOOP},
      {"a hard link",
       [](auto& path, auto& victim) { ASSERT_EQ(link(victim.c_str(), path.c_str()), 0); }, ELOOP},
      {"a FIFO", [](auto& path, auto&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, EINVAL},
      {"a directory", [](auto& path, auto&) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, EINVAL},
  };
  for (const PlantCase& c : cases) {
    // Each case runs with both sets of flags, in a fresh directory, so nothing planted or created
    // by one pass reaches the next.
    for (int flags : {O_WRONLY | O_APPEND | O_CREAT, O_RDWR | O_CREAT}) {
      SCOPED_TRACE(std::string(c.what) + (flags & O_APPEND ? " (append)" : " (control file)"));
      ScratchRoot root;
      const std::string victim = root.str() + "/victim", path = root.str() + "/tmp/x.log";
      // The temporary stream closes at the end of this statement, so the 4 bytes are in the file
      // before the plant step links to it.
      std::ofstream(victim) << "keep";
      c.plant(path, victim);
      // Cleared so that an error left by an earlier call cannot pass for the expected one.
      errno = 0;
      int fd = open_tmp_file(path, flags, LOG_FILE_MODE);
      if (c.error == 0) {
        ASSERT_GE(fd, 0) << strerror(errno);
        EXPECT_TRUE(write_whole(fd, "line\n"));
        close(fd);
      } else {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, c.error) << strerror(errno);
        EXPECT_FALSE(append_to_file(path, "line\n"));
      }
      struct stat st;
      ASSERT_EQ(stat(victim.c_str(), &st), 0);
      // Still the 4 bytes of "keep": the victim was neither truncated nor appended to.
      EXPECT_EQ(st.st_size, 4);
      EXPECT_NE(access((victim + ".none").c_str(), F_OK), 0);  // a dangling link creates nothing
    }
  }
}

// Entries far larger than any stdio buffer or pipe, from threads of one process.
TEST(TmpFileThreads, AppendedEntriesArriveWhole) {
  ScratchRoot root;
  const std::string path = root.str() + "/tmp/sql.log";
  constexpr int kThreads = 6, kEntries = 60, kSize = 40000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread writes its own letter, so bytes from two threads inside one entry can be told
      // apart.
      const std::string entry = std::string(kSize, static_cast<char>('a' + t)) + "\n";
      for (int i = 0; i < kEntries; ++i) ASSERT_TRUE(append_to_file(path, entry));
    });
  }
  for (std::thread& t : threads) t.join();
  const std::string log = root.read_tmp("sql.log");
  // 6 * 60 * 40001 bytes. The total is checked first because the loop below steps by whole entries
  // and indexes up to the last newline.
  ASSERT_EQ(log.size(), size_t{kThreads} * kEntries * (kSize + 1));
  for (size_t at = 0; at < log.size(); at += kSize + 1) {
    // The first byte that differs from the entry's first letter must be its newline: position
    // 40000 for the entry at 0. A mixed or shortened entry would differ sooner.
    ASSERT_EQ(log.find_first_not_of(log[at], at), at + kSize) << "entry at " << at;
    ASSERT_EQ(log[at + kSize], '\n');
  }
}

}  // namespace
}  // namespace ketu
