#include "module/config_files.h"

#include <fstream>

#include "module/host.h"
#include "module/process.h"
#include "platform/absent_files.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"
#include "module/page_variables.h"

namespace ketu {

std::optional<EntornoLine> parse_entorno_line(std::string_view line) {
  // The marks count only in the first column; a name that starts with blanks is not taken for a
  // comment.
  if (line.empty() || line[0] == '#' || line[0] == '$' || line[0] == '\n') return std::nullopt;
  EntornoLine out;
  out.name = trim_right_blanks(line.substr(0, ENTORNO_NAME_COLUMNS));
  std::string_view value =
      line.size() > ENTORNO_NAME_COLUMNS ? line.substr(ENTORNO_NAME_COLUMNS) : std::string_view();
  value = trim_right_blanks(value.substr(0, MAX_ENTORNO_VALUE));
  // A leading quote takes the last character away with it: "abc" has 5 characters and gives the 3
  // of abc. A lone quote is kept as the value, while an empty pair leaves nothing and the line is
  // then dropped.
  if (value.size() > 1 && value.front() == '"') value = value.substr(1, value.size() - 2);
  if (value.empty() || out.name.empty()) return std::nullopt;
  out.value = value;
  return out;
}

std::optional<std::string> parse_list_line(std::string_view line, ListKind kind) {
  if (!line.empty() && line[0] == '#') return std::nullopt;
  size_t start = line.find_first_not_of(' ');
  // An all-blank line puts start at the end, so that substr gets a valid position and gives an
  // empty name.
  if (start == std::string_view::npos) start = line.size();
  size_t end = line.find(' ', start);
  std::string_view name =
      line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (name.empty()) return std::nullopt;
  // A blank line still has its line end as the name here. Two lists skip it; in the daxbase list
  // it becomes an entry and counts toward the limit.
  if (kind != ListKind::daxbase && (name[0] == '\n' || name[0] == '\r')) return std::nullopt;
  std::string upper = to_upper(trim_right_blanks(name));
  if (upper.size() > MAX_LIST_ENTRY) upper.resize(MAX_LIST_ENTRY);
  return upper;
}

// cargar_sqlini pairs these by index with its own texts and lists, so both tables must keep the
// same order.
const ListFile LIST_FILES[3] = {
    {"sqlserver.ini", ListKind::sqlserver, MSQLINI},
    {"db400.ini", ListKind::db400, MDB400INI},
    {"daxbasebd.ini", ListKind::daxbase, MDAXBASE},
};

std::string config_path(const Process& p, std::string_view file) {
  return join_path(join_path(p.trace.root(), "config"), file);
}

// Lines are never split: a value longer than its field is cut by the parser instead,
// and the parsers see "\n" (and "\r\n") where the formats speak of them.
bool for_each_config_line(const std::string& path,
                          const std::function<bool(std::string_view)>& fn) {
  // Binary mode keeps a carriage return in the line on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // getline removes the line feed, and reaches the end of the file only on a last line that had
    // none: "a\nb" is handed on as "a\n" and then "b".
    if (!in.eof()) line += '\n';
    if (!fn(std::string_view(line))) break;
  }
  // True also when fn stopped the reading early; callers that care note the reason themselves.
  return true;
}

void build_character_tables(Process& p) {
  // Every code starts as itself, so one without a usable counterpart passes through unchanged.
  for (int c = 0; c < 256; ++c)
    p.tabla_ansi_oem[c] = p.tabla_oem_ansi[c] = static_cast<unsigned char>(c);
  for (int c = 64; c <= 254; ++c) {
    unsigned char o = ansi_to_oem(static_cast<unsigned char>(c));
    // A pair is entered only when the two conversions undo each other, so a character replaced in
    // one table comes back through the other. A one-way approximation is left out.
    if (o != c && oem_to_ansi(o) == c) {
      p.tabla_ansi_oem[c] = o;
      p.tabla_oem_ansi[o] = static_cast<unsigned char>(c);
    }
  }
  // Set after the loop, which may have written entry 255 of the OEM table when some character
  // converts to 255.
  p.tabla_ansi_oem[255] = p.tabla_oem_ansi[255] = 255;
}

void cargar_entorno_startup(Process& p) {
  p.trace.line("Cargar_entorno ------------------------------------------------\n");
  const std::string path = config_path(p, "entorno.ini");
  bool opened = for_each_config_line(path, [&](std::string_view line) {
    if (auto var = parse_entorno_line(line)) {
      // This is still the trace level from before the load, since WWW_TEST is read only after the
      // whole file.
      if (p.io_test() == 1) {
        const ShownVariable shown = shown_variable(var->name, var->value);
        p.trace.line(strprintf(var->name.size() < 8 ? "%s\t\t%s\n" : "%s\t%s\n", shown.name.c_str(),
                               shown.value.c_str()));
      }
      env_put(var->name, var->value);
    }
    return true;
  });
  if (!opened) {
    p.trace.always(strprintf("Imposible abrir: (%s)\n", path.c_str()));
  } else {
    // The level is taken from the environment after the file's variables went in, so a WWW_TEST
    // set there applies. Only its first character counts: "12" gives 1, and "0" or no value gives
    // 0. When the file cannot be opened the level stays as it was.
    p.trace.io_test = 0;
    std::string test = env_get("WWW_TEST");
    if (!test.empty() && test[0] == '1') p.trace.io_test = 1;
    if (!test.empty() && test[0] == '2') p.trace.io_test = 2;
    p.trace.line(strprintf("carga entorno (%d,%d,%d) io_test=%d\n", 0, 0, 0, p.io_test()));
  }
  build_character_tables(p);
}

bool plain_file_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

void cargar_entorno(Process& p, Host& host, int igene) {
  if (!p.slot_in_table(igene)) return;
  General& g = p.general[igene];
  g.cargado = 1;
  if (p.io_test() == 1) {
    LocalTime now = local_now();
    slot_log1f(p, igene, "%s %s --- cargar_entorno. inicio ...\n", date_mmddyy(now).c_str(),
               time_hhmmss(now).c_str());
  }
  // The page's choice first, then the server's, for each of the two names.
  std::string name = busca_post(p, igene, "DAXINI");
  if (name.empty()) name = env_get("DAXINI");
  if (name.empty()) name = busca_post(p, igene, "DAXPERFIL");
  if (name.empty()) name = env_get("DAXPERFIL");
  if (name.empty()) name = "daxbase";
  if (!g.entorno) {
    g.entorno.reset(new VariableBlock);
    g.ientomalloc = 1;
  }
  g.entorno->empty();
  // The name comes from the page's variables: it names a file of config/ and nothing
  // else, never a path that climbs out of it.
  if (!plain_file_name(name)) {
    std::string shown = name.substr(0, 100);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    const std::string why =
        "cargar_entorno. DAXINI no valido: debe ser un nombre de fichero de config, sin '/', "
        "'\\' ni '..'. No se carga ningun fichero.";
    slot_log_any(p, igene, why + " (" + shown + ")\n");
    host.server_log(why + " (" + shown + ")\n");
    // The page gets the reason, not the name: it may be anyone's text.
    host.print(why + "\n<br>");
    return;
  }
  const std::string path = config_path(p, name + ".ini");
  slot_log1(p, igene, "cargar_entorno. saux: " + path);
  slot_log_anyf(p, igene, "Carga entorno: %s\n", path.c_str());
  bool overflow = false, names_full = false;
  // Most sites have no slot file: its absence is remembered while its folder is unchanged.
  read_unless_absent(path, [&] {
    return for_each_config_line(path, [&](std::string_view line) {
      if (auto var = parse_entorno_line(line)) {
        auto result = g.entorno->append(var->name, var->value);
        if (result == VariableBlock::Append::values_full) {
          overflow = true;
          return false;
        }
        if (result == VariableBlock::Append::names_full) names_full = true;
      }
      return true;
    });
  });
  if (names_full)
    slot_log_any(p, igene,
                 "cargar_entorno. Superado numero maximo de MVARS, variables ignoradas\n");
  if (overflow) {
    host.print("Superado numero maximo de MVARV\n<br>");
    end_process("cargar_entorno. Superado numero maximo de MVARV");
  }
}

void cargar_sqlini(Process& p, std::array<ListLoad, 3>* loads) {
  struct Texts {
    TableList* list;
    const char* before;
    const char* overflow;
  };
  const Texts texts[] = {
      {&p.sqlini, "cargar_sqlini. (%s/config/sqlserver.ini) isqlini=(%d)\n",
       "ERROR. carga_sqlserverini. sqlserver.ini. superado MSQLINI (%d)\n"},
      {&p.db400ini, "cargar_sqlini. (%s/config/db400.ini) idb400ini=(%d)\n",
       "ERROR. carga_sqlserverini. DB400.ini. superado MDB400INI (%d)\n"},
      {&p.daxbase, "cargar_sqlini. (%s/config/daxbasebd.ini) isqlini=(%d)\n",
       "ERROR. carga_sqlserverini. daxbasebd.ini superado MDAXBASE (%d)\n"},
  };
  for (int k = 0; k < 3; ++k) {
    const ListFile& f = LIST_FILES[k];
    TableList& list = *texts[k].list;
    // The third text speaks of isqlini, so it shows that list's last index, already the newly
    // loaded one at this point.
    int shown = f.kind == ListKind::daxbase ? p.sqlini.last : list.last;
    p.trace.line(strprintf(texts[k].before, p.trace.root().c_str(), shown));
    list.entries.clear();
    // last is the index of the final entry, -1 for an empty list, and has to stay equal to
    // entries.size() - 1 because searches use it as their bound.
    list.last = -1;
    ListLoad load;
    load.opened = for_each_config_line(config_path(p, f.file), [&](std::string_view line) {
      auto name = parse_list_line(line, f.kind);
      if (!name) return true;
      // Checked before adding, and only for lines that give a name. With a limit of 3, last is 2
      // after the third name, and a fourth finds 2 + 1 >= 3; comments after the third do no harm.
      if (list.last + 1 >= f.limit) {
        if (!loads) p.trace.fatal_trace(strprintf(texts[k].overflow, list.last + 1));
        load.over_limit = true;
        return false;
      }
      ++list.last;
      list.entries.push_back(*name);
      const std::string& e = list.entries.back();
      const int i = list.last;
      if (f.kind == ListKind::sqlserver) {
        // The byte at a distance from the end, or 0 when the name is shorter: "AB" traces as
        // 0,41,42. The unsigned cast keeps bytes above 127 from being sign-extended in the
        // hexadecimal output.
        auto at = [&](size_t back) {
          return e.size() >= back ? static_cast<unsigned char>(e[e.size() - back]) : 0u;
        };
        p.trace.line(strprintf("kkqzw %d [%s<-] k=%d (%x,%x,%x)\n", i, e.c_str(),
                               static_cast<int>(e.size()), at(3), at(2), at(1)));
      } else if (f.kind == ListKind::db400) {
        p.trace.line(strprintf("kkqzw %d [%s] \n", i, e.c_str()));
      } else {
        p.trace.line(strprintf("daxbasebd %d [%s]\n", i, e.c_str()));
      }
      return true;
    });
    if (loads) (*loads)[k] = load;
  }
  p.trace.line(strprintf("cargar_sqlini. finaliza isqlini (%d) idaxbase (%d)\n", p.sqlini.last,
                         p.daxbase.last));
}

std::string daxbase_lookup(Process& p, int igene, std::string_view table) {
  // A string_view need not end in a null character, which the %s of the trace needs.
  std::string t(table);
  slot_log1f(p, igene, "daxdb_daxbase. igene=%d  tabla[%s]  idaxbase=%d\n", igene, t.c_str(),
             p.daxbase.last);
  std::string found = "0";
  // The comparison is exact and the entries are upper-case and cut to the maximum length, so table
  // must come in that same form to be found.
  for (const std::string& entry : p.daxbase.entries)
    if (entry == table) {
      found = "1";
      break;
    }
  slot_log1f(p, igene, "daxdb_daxbase. tabla[%s]  encontrado=[%s]\n", t.c_str(), found.c_str());
  return found;
}

}  // namespace ketu
