// A Host that records what the core sends to the page, and a scratch root directory
// with config/ and tmp/ for a Process under test.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "module/host.h"
#include "module/process.h"

namespace ketu::testing {

class RecordingHost : public Host {
 public:
  std::string page;
  std::vector<std::string> warnings;
  std::map<std::string, std::string> globals;
  std::map<std::string, std::string> request;

  void print(std::string_view text) override { page += text; }
  void warn(std::string_view text) override { warnings.emplace_back(text); }
  void set_global(std::string_view name, std::string_view value) override {
    globals[std::string(name)] = value;
  }
  void set_global(std::string_view name, long long value) override {
    globals[std::string(name)] = std::to_string(value);
  }
  std::string request_variable(const std::string& name) override {
    auto it = request.find(name);
    return it == request.end() ? "" : it->second;
  }
};

// A fresh root with config/ and tmp/, removed at the end of the test.
class ScratchRoot {
 public:
  ScratchRoot() {
    char pattern[] = "/tmp/ketu-test-XXXXXX";
    path_ = mkdtemp(pattern);
    std::filesystem::create_directories(path_ / "config");
    std::filesystem::create_directories(path_ / "tmp");
  }
  ~ScratchRoot() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }
  void write_config(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / "config" / name, std::ios::binary) << content;
  }
  std::string read_tmp(const std::string& name) const {
    std::ifstream in(path_ / "tmp" / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool tmp_exists(const std::string& name) const {
    return std::filesystem::exists(path_ / "tmp" / name);
  }

 private:
  std::filesystem::path path_;
};

// A Process whose tables are ready for slot work, as start-up leaves them, without
// a database connection.
inline void prepare_process(Process& p, const std::string& root, int nglobal, int ncursor,
                            int io_test = 0) {
  p.trace.set_root(root);
  p.trace.set_pid(getpid());
  p.pid = getpid();
  p.trace.io_test = io_test;
  p.iproces = 1;
  p.settings.nglobal = nglobal;
  p.settings.ncursor = ncursor;
  p.settings.tipobd = 3;  // no connection layer
  for (int i = 0; i <= nglobal; ++i) p.general[i].reset();
}

}  // namespace ketu::testing
