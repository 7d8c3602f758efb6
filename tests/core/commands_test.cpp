// External commands: the shell words the module writes, the batch file run by a real
// shell under a root with a blank and a quote, the direct mode's child (descriptors,
// standard input, environment), and the batch protocol with an agent of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/environment.h"
#include "recording_host.h"
#include "session/variables.h"
#include "util/commands.h"

namespace ketu {
namespace {

namespace fs = std::filesystem;
using testing::prepare_process;
using testing::RecordingHost;
using testing::ScratchRoot;

// A host that also records what goes to the server's error stream.
class LoggingHost : public RecordingHost {
 public:
  std::string server;
  void server_log(std::string_view text) override { server += text; }
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int run_sh(const std::string& script_path) {
  return std::system(("/bin/sh " + shell_quote(script_path) + " </dev/null").c_str());
}

// A root whose path holds a blank and a quote, as a site may have.
class AwkwardRoot {
 public:
  AwkwardRoot() : path_(fs::path(base_.str()) / "web root's") {
    fs::create_directories(path_ / "tmp" / "pdftk");
    fs::create_directories(path_ / "config");
  }
  std::string str() const { return path_.string(); }
  fs::path pdftk() const { return path_ / "tmp" / "pdftk"; }
  fs::path base() const { return base_.str(); }

 private:
  ScratchRoot base_;
  fs::path path_;
};

TEST(Commands, ShellQuoteMakesOneWord) {
  const std::pair<std::string, std::string> table[] = {
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "'it'\\''s'"},
      {"$(rm -rf x) `y` \"z\" \\", "'$(rm -rf x) `y` \"z\" \\'"},
  };
  for (const auto& [text, quoted] : table) {
    EXPECT_EQ(shell_quote(text), quoted);
    // The shell gives the text back unchanged.
    std::string out;
    FILE* f = ::popen(("printf %s " + quoted).c_str(), "r");
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    ::pclose(f);
    EXPECT_EQ(out, text);
  }
}

TEST(Commands, TheBatchFileRunsItsThreeStepsUnderAnAwkwardRoot) {
  AwkwardRoot root;
  EXPECT_EQ(batch_name(7, 2, 4321, 15), "pdftk_7_2_4321_15");
  const BatchFiles files = batch_files(root.str(), batch_name(7, 2, 4321, 15));
  EXPECT_EQ(files.batch, root.str() + "/tmp/pdftk/pdftk_7_2_4321_15.bat");
  EXPECT_EQ(files.marker, root.str() + "/tmp/pdftk/pdftk_7_2_4321_15.bat.ya");
  EXPECT_EQ(files.done, root.str() + "/tmp/pdftk/pdftk_7_2_4321_15.ok");
  const std::string script = batch_script(files, "echo done > \"$HOME_OF_TEST\"; exit 3");
  EXPECT_NE(script.back(), '\n');  // the last line has no line end
  // Neighbours that a broken quoting or pattern would hit: another call's batch, and
  // the files of a root cut at the blank.
  std::ofstream(root.pdftk() / "pdftk_7_2_4321_150.bat") << "keep";
  std::ofstream(root.pdftk() / "pdftk_7.bat") << "keep";
  fs::create_directories(root.base() / "web");
  std::ofstream(root.base() / "web" / "x") << "keep";
  std::ofstream(files.batch) << script;
  std::ofstream(files.marker) << "h\n";
  const std::string out = (root.base() / "out.txt").string();
  ::setenv("HOME_OF_TEST", out.c_str(), 1);
  EXPECT_EQ(run_sh(files.batch), 0);
  ::unsetenv("HOME_OF_TEST");
  EXPECT_EQ(read_file(out), "done\n");
  EXPECT_EQ(read_file(files.done), "h\n");
  EXPECT_FALSE(fs::exists(files.batch));
  EXPECT_FALSE(fs::exists(files.marker));
  EXPECT_TRUE(fs::exists(root.pdftk() / "pdftk_7_2_4321_150.bat"));
  EXPECT_TRUE(fs::exists(root.pdftk() / "pdftk_7.bat"));
  EXPECT_TRUE(fs::exists(root.base() / "web" / "x"));
}

struct Slot {
  ScratchRoot root;
  Process p;
  LoggingHost host;
  std::string sesion;
  explicit Slot(int iproces = 1) {
    prepare_process(p, root.str(), 5, 10, 1);
    p.iproces = iproces;
    sesion = daxdb_sesion(p, host);
  }
};

TEST(Commands, DirectModeRunsTheCommandWithNothingOfOurs) {
  env_unset("WWW_EXSYSTEM");
  Slot s;
  // A descriptor the worker holds open without close-on-exec, like a driver's socket.
  int leaked = ::dup2(::open("/dev/null", O_RDONLY), 57);
  ASSERT_EQ(leaked, 57);
  daxdb_putenv(s.p, "KETU_TEST_VALUE", "set by the page");
  const std::string out = shell_quote(s.root.str() + "/out.txt");
  const std::string command =
      "i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); "
      "printf '%s\\n%s\\n' \"$i\" \"$o\" > " +
      out + "; ls /proc/self/fd >> " + out + "; printf '%s\\n' \"$KETU_TEST_VALUE\" >> " + out +
      "; echo to-stdout";
  EXPECT_EQ(daxdb_system(s.p, s.host, s.sesion, command), "0");
  ::close(leaked);
  const std::string seen = read_file(s.root.str() + "/out.txt");
  EXPECT_EQ(seen.substr(0, 20), "/dev/null\n/dev/null\n") << seen;
  EXPECT_EQ(seen.find("\n57\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("set by the page\n"), std::string::npos);
  EXPECT_EQ(s.host.page, "");
  EXPECT_NE(read_file(s.root.str() + "/tmp/f1.log").find("hsystem. Finaliza\n"), std::string::npos);
}

TEST(Commands, DirectModeFailuresAndLimits) {
  env_unset("WWW_EXSYSTEM");
  Slot s;
  EXPECT_EQ(daxdb_system(s.p, s.host, s.sesion, "/no/such/program"), "0");
  EXPECT_EQ(daxdb_system(s.p, s.host, s.sesion, "exit 7"), "0");
  // A command over the command line's limit is refused whole.
  const std::string marker = s.root.str() + "/ran";
  std::string at_limit = "touch '" + marker + "' #";
  at_limit += std::string(MAX_COMMAND - at_limit.size(), 'x');
  EXPECT_EQ(daxdb_system(s.p, s.host, s.sesion, at_limit + "x"), "1");
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_NE(s.host.server.find("Orden demasiado larga (5993 caracteres, maximo 5992)"),
            std::string::npos);
  EXPECT_EQ(daxdb_system(s.p, s.host, s.sesion, at_limit), "0");
  EXPECT_TRUE(fs::exists(marker));
  // A zero byte would cut the command short: refused whole.
  fs::remove(marker);
  std::string cut = "touch '" + marker + "'";
  cut += '\0';
  cut += "; true";
  EXPECT_EQ(daxdb_system(s.p, s.host, s.sesion, cut), "1");
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_NE(s.host.server.find("Orden con un byte nulo"), std::string::npos);
  EXPECT_EQ(s.host.page, "");
  EXPECT_EQ(daxdb_system(s.p, s.host, std::string(11, '1'), "true"), std::nullopt);
  EXPECT_EQ(s.host.warnings, std::vector<std::string>{"Sesion pasa de la maxima longitud"});
}

TEST(Commands, BatchModeIsChosenByTheEnvironmentThenTheSlot) {
  // Without tmp/pdftk the batch mode answers "1" at once, the direct mode "0".
  struct Choice {
    const char* environment;
    const char* slot;
    const char* result;
  };
  const Choice table[] = {
      {"1", "0", "1"}, {"", "1", "1"}, {"10", "", "1"}, {"0", "1", "0"}, {"", "", "0"},
  };
  for (const Choice& c : table) {
    Slot s;
    env_put("WWW_EXSYSTEM", c.environment);
    s.p.general[1].entorno->append("WWW_EXSYSTEM", c.slot);
    EXPECT_EQ(daxdb_system(s.p, s.host, s.sesion, "true"), c.result)
        << "environment [" << c.environment << "] slot [" << c.slot << "]";
    if (std::string(c.result) == "1") {
      EXPECT_NE(s.host.server.find("Imposible abrir: " + s.root.str() + "/tmp/pdftk/pdftk_1_"),
                std::string::npos);
      EXPECT_EQ(s.host.page, "");
    }
  }
  env_unset("WWW_EXSYSTEM");
}

// The files of the one call whose marker is in the folder, once it is there (empty
// after 10 seconds without one).
std::optional<BatchFiles> waiting_batch(const std::string& root) {
  for (int i = 0; i < 2000; ++i) {
    for (const auto& entry : fs::directory_iterator(root + "/tmp/pdftk")) {
      const std::string name = entry.path().filename().string();
      const size_t at = name.rfind(".bat.ya");
      if (at != std::string::npos && at + 7 == name.size())
        return batch_files(root, name.substr(0, at));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(Commands, EachBatchCallWaitsForItsOwnBatch) {
  Slot s(3);
  fs::create_directories(s.root.str() + "/tmp/pdftk");
  // Completion files of other calls of the slot: this process's older naming, another
  // worker's call, a batch of this process that outlived its wait.
  const std::string pdftk = s.root.str() + "/tmp/pdftk/";
  for (const char* name : {"pdftk_1.ok", "pdftk_1_1_99999_1.ok", "pdftk_1_3_1_1.ok"})
    std::ofstream(pdftk + name) << "left over\n";
  env_put("WWW_EXSYSTEM", "1");
  const std::string out = s.root.str() + "/out.txt";
  std::optional<std::string> result;
  std::atomic<bool> ended{false};
  std::thread page([&] {
    result = daxdb_system(s.p, s.host, s.sesion, "echo run > '" + out + "'");
    ended = true;
  });
  // An agent as the rule says: the batch only once its marker exists.
  const std::optional<BatchFiles> files = waiting_batch(s.root.str());
  if (!files) {
    page.join();
    FAIL() << "no batch: " << s.host.server;
  }
  const std::string prefix = pdftk + "pdftk_1_3_" + std::to_string(::getpid()) + "_";
  EXPECT_EQ(files->batch.rfind(prefix, 0), 0u) << files->batch;
  EXPECT_FALSE(fs::exists(files->done));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(ended) << "the call ended before its batch ran";
  EXPECT_EQ(read_file(files->marker), "h\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(files->batch)));
  // Readable by the server's account and its group only: a command may hold secrets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(files->batch).permissions() & fs::perms::all),
            0640 & ~mask);
  EXPECT_EQ(run_sh(files->batch), 0);
  page.join();
  EXPECT_EQ(result, "0");
  EXPECT_EQ(read_file(out), "run\n");
  EXPECT_FALSE(fs::exists(files->done));
  EXPECT_FALSE(fs::exists(files->batch));
  EXPECT_FALSE(fs::exists(files->marker));
  // The other calls' files are theirs; the next call of the slot has a name of its own.
  for (const char* name : {"pdftk_1.ok", "pdftk_1_1_99999_1.ok", "pdftk_1_3_1_1.ok"})
    EXPECT_TRUE(fs::exists(pdftk + name)) << name;
  std::thread second([&] { result = daxdb_system(s.p, s.host, s.sesion, "true"); });
  const std::optional<BatchFiles> next = waiting_batch(s.root.str());
  if (!next) {
    second.join();
    FAIL() << "no second batch: " << s.host.server;
  }
  EXPECT_NE(next->batch, files->batch);
  EXPECT_EQ(run_sh(next->batch), 0);
  second.join();
  env_unset("WWW_EXSYSTEM");
  EXPECT_EQ(result, "0");
  EXPECT_EQ(s.host.page, "");
  EXPECT_EQ(s.host.server, "");
}

TEST(Commands, ABatchLineOverItsLimitIsRefused) {
  Slot s;
  fs::create_directories(s.root.str() + "/tmp/pdftk");
  env_put("WWW_EXSYSTEM", "1");
  EXPECT_EQ(daxdb_system(s.p, s.host, s.sesion, std::string(MAX_BATCH_COMMAND + 1, 'x')), "1");
  env_unset("WWW_EXSYSTEM");
  EXPECT_TRUE(fs::is_empty(s.root.str() + "/tmp/pdftk"));
  EXPECT_NE(s.host.server.find("Orden demasiado larga"), std::string::npos);
}

}  // namespace
}  // namespace ketu

namespace ketu {
namespace {

// Pages of several slots run commands while another page changes the environment.
TEST(CommandThreads, CommandsOfSeveralSlotsWithPutenvAlongside) {
  env_unset("WWW_EXSYSTEM");
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 8, 10);
  LoggingHost setup;
  std::vector<std::string> sessions;
  for (int i = 0; i < 4; ++i) sessions.push_back(daxdb_sesion(p, setup));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; !done; ++i) daxdb_putenv(p, "KETU_TEST_TICK", std::to_string(i));
  });
  std::vector<std::thread> pages;
  for (int t = 0; t < 4; ++t)
    pages.emplace_back([&, t] {
      LoggingHost host;
      const std::string out = shell_quote(root.str() + "/t" + std::to_string(t));
      for (int i = 0; i < 10; ++i)
        EXPECT_EQ(daxdb_system(p, host, sessions[t], "printf x >> " + out), "0");
    });
  for (std::thread& page : pages) page.join();
  done = true;
  writer.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(read_file(root.str() + "/t" + std::to_string(t)), "xxxxxxxxxx");
}

}  // namespace
}  // namespace ketu
