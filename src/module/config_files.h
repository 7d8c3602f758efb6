// The configuration files under <root>/config: entorno.ini (copied into the process
// environment at start-up), the slot INI file (a slot's entorno variables), and the
// table-name lists sqlserver.ini, db400.ini and daxbasebd.ini. Also the ANSI/OEM
// character tables built at start-up.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ketu {

class Host;
struct Process;
struct TableList;

constexpr size_t ENTORNO_NAME_COLUMNS = 18;
constexpr size_t MAX_ENTORNO_VALUE = 5000;

struct EntornoLine {
  std::string name;
  std::string value;
};

// One line of entorno.ini or a slot INI file: the name in columns 1-18, the value from
// column 19. nullopt for a line that defines nothing.
std::optional<EntornoLine> parse_entorno_line(std::string_view line);

enum class ListKind { sqlserver, db400, daxbase };
// One line of a table-name list: the upper-case name, or nullopt when it gives none.
// A name over 29 characters is cut to 29.
std::optional<std::string> parse_list_line(std::string_view line, ListKind kind);

// The three table-name lists, in their loading order.
struct ListFile {
  const char* file;  // under <root>/config
  ListKind kind;
  int limit;  // entries; a file with more ends the process at start-up
};
extern const ListFile LIST_FILES[3];

// <root>/config/<file>.
std::string config_path(const Process& p, std::string_view file);

// Hands each whole line of a configuration file to fn, with its line end as the file
// has it, until fn returns false. False when the file cannot be opened.
bool for_each_config_line(const std::string& path, const std::function<bool(std::string_view)>& fn);

// cargar_entorno(0): entorno.ini into the environment, the trace level, the tables.
void cargar_entorno_startup(Process& p);
// A name that can only be a file of config/: not empty, no '/', '\\', NUL or "..".
bool plain_file_name(std::string_view name);
// cargar_entorno(igene): the slot INI file into the slot's entorno block; a DAXINI or
// DAXPERFIL name that is not a plain file name is refused and no file is read.
void cargar_entorno(Process& p, Host& host, int igene);

// What loading one list found.
struct ListLoad {
  bool opened = false;
  bool over_limit = false;  // start-up would end the process
};
// cargar_sqlini: the three lists, in LIST_FILES order. A list with more names than its
// limit ends the process, unless loads is given: the list then keeps its first `limit`
// names, its outcome is stored in loads, and loading goes on (for the doctor).
void cargar_sqlini(Process& p, std::array<ListLoad, 3>* loads = nullptr);
// Step 6 of cargar_entorno(0).
void build_character_tables(Process& p);

// daxdb_daxbase after the session check: "1" or "0".
std::string daxbase_lookup(Process& p, int igene, std::string_view table);

}  // namespace ketu
