// ketu-rewrite: shows how the module would rewrite a statement and where it would route
// it, with the configuration a worker process reads at start-up (WWW_ROOT, entorno.ini,
// the table lists, the WWW_ settings and MERKO_). Nothing is connected or written.
//
//   ketu-rewrite [STATEMENT...]
//
// The statement is the arguments joined by single spaces, or the whole standard input
// (one trailing line end removed) when there are none. Output: the statement as it
// would be sent, then its routing flags. A statement the module refuses to send gives
// its reason on standard error and exit status 2.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "module/process.h"
#include "module/startup.h"
#include "query/rewrite.h"

namespace {

constexpr const char* kUsage =
    "uso: ketu-rewrite [--] [SENTENCIA...]  (sin argumentos: la lee de la entrada)\n";

// The statement from the arguments, or from standard input; false on a usage error.
bool read_statement(int argc, char** argv, std::string& statement, bool& help) {
  int first = 1;
  if (argc > 1 && argv[1][0] == '-') {
    if (std::strcmp(argv[1], "--") == 0) {
      first = 2;
    } else {
      help = std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0;
      return false;
    }
  }
  if (first < argc) {
    for (int i = first; i < argc; ++i) {
      if (i > first) statement += ' ';
      statement += argv[i];
    }
    return true;
  }
  statement.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  if (statement.ends_with("\r\n"))
    statement.resize(statement.size() - 2);
  else if (statement.ends_with('\n'))
    statement.pop_back();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sente;
  bool help = false;
  if (!read_statement(argc, argv, sente, help)) {
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }

  auto process = std::make_unique<ketu::Process>();
  ketu::read_configuration(*process);
  const ketu::Settings& settings = process->settings;
  ketu::RewriteConfig config;
  config.tipobd = settings.tipobd;
  config.tipobd1 = settings.tipobd1;
  config.origen = settings.origen;
  config.merko = settings.merko;
  config.sqlini = process->sqlini.absent() ? nullptr : &process->sqlini;
  config.db400ini = process->db400ini.absent() ? nullptr : &process->db400ini;

  // As the exec path does: leading spaces go, and the statement is classified before
  // it is rewritten.
  const size_t first_kept = sente.find_first_not_of(' ');
  sente.erase(0, first_kept == std::string::npos ? sente.size() : first_kept);
  std::string primera;
  const int tipo_sente = ketu::classify_statement(sente, &primera);
  const ketu::RewriteResult result = ketu::rewrite_statement(config, sente, tipo_sente, primera);
  if (!result.ok) {
    std::fprintf(stderr, "ketu-rewrite: %s\n", result.error.c_str());
    return 2;
  }
  std::fwrite(sente.data(), 1, sente.size(), stdout);
  std::printf("\ncon_prefijo=%d hacer_as=%d hacer_sql=%d top=%d\n", result.flags.con_prefijo,
              result.flags.hacer_as, result.flags.hacer_sql, result.flags.top);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
