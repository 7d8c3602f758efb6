// What php --ri ketu and phpinfo() show of the module besides its directives: the
// version, the libraries built in, and the state of this process. Nothing secret.
#pragma once

#include <string>
#include <vector>

namespace ketu {

struct Process;

struct InfoRow {
  std::string name;
  std::string value;
};

// The version and the libraries the module was built with.
std::vector<InfoRow> build_info_rows();
// Root, trace level, product, process number, slots and cursors in use. Before start-up
// has run (a command's first call has not come), only what the settings say.
std::vector<InfoRow> process_info_rows(Process& p, const char* moment);

// The product's name as WWW_TIPOBD spells it ("ODBC", "SQLSERVER"...).
std::string product_name(int tipobd);

}  // namespace ketu
