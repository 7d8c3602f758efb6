#include "module/slots.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "db/cursors.h"
#include "module/host.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {

void General::reset() {
  used = 0;
  ientomalloc = ipostmalloc = 0;
  entorno.reset();
  post.reset();
  fe = nullptr;
  abierto = 0;
  search_file = nullptr;
  search_open = 0;
  icurtradu = icurgrafico = -1;
  usuario.clear();
  idioma.clear();
  match_count = 0;
  document_text1.clear();
  document_text2.clear();
  search_path.clear();
  cargado = 0;
}

long long session_number(const Process& p, int igene) {
  return igene + static_cast<long long>(p.iproces - 1) * p.settings.nglobal;
}

namespace {

void write_log(General& g, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), g.fe);
  std::fflush(g.fe);
}

bool slot_log_open(Process& p, int igene) {
  return p.slot_in_table(igene) && p.general[igene].abierto == 1 && p.general[igene].fe;
}

// A new variable block, empty; its areas are left untouched until used.
std::unique_ptr<VariableBlock> new_block() {
  std::unique_ptr<VariableBlock> block(new VariableBlock);
  block->empty();
  return block;
}

// Step 7 of slot allocation: the session log and its header, at level 1 or 2. Returns
// the page message of a log that cannot be opened, which the caller prints once the
// slot lock is released.
std::string open_session_log(Process& p, General& g, long long ugene) {
  int level = p.io_test();
  if (level != 1 && level != 2) return {};
  std::string path = p.trace.tmp_path(strprintf("f%lld.log", ugene));
  g.fe = std::fopen(path.c_str(), "a");
  if (!g.fe) {
    g.abierto = 0;
    return strprintf("Error apertura: %s errno=%d\n", path.c_str(), errno);
  }
  g.abierto = 1;
  write_log(g, "\n\n" + dated_header(72));
  return {};
}

enum class When { level1, any_level, level2 };

bool log_wanted(Process& p, int igene, When when) {
  const int level = p.io_test();
  const bool at_level = when == When::level1   ? level == 1
                        : when == When::level2 ? level == 2
                                               : level != 0;
  return at_level && slot_log_open(p, igene);
}

void write_formatted(Process& p, int igene, const char* format, va_list args) {
  write_log(p.general[igene], vstrprintf(format, args));
}

}  // namespace

void slot_log1(Process& p, int igene, std::string_view text) {
  if (log_wanted(p, igene, When::level1)) write_log(p.general[igene], text);
}

void slot_log_any(Process& p, int igene, std::string_view text) {
  if (log_wanted(p, igene, When::any_level)) write_log(p.general[igene], text);
}

void slot_log2(Process& p, int igene, std::string_view text) {
  if (log_wanted(p, igene, When::level2)) write_log(p.general[igene], text);
}

void slot_log1f(Process& p, int igene, const char* format, ...) {
  if (!log_wanted(p, igene, When::level1)) return;
  va_list args;
  va_start(args, format);
  write_formatted(p, igene, format, args);
  va_end(args);
}

void slot_log_anyf(Process& p, int igene, const char* format, ...) {
  if (!log_wanted(p, igene, When::any_level)) return;
  va_list args;
  va_start(args, format);
  write_formatted(p, igene, format, args);
  va_end(args);
}

void slot_log2f(Process& p, int igene, const char* format, ...) {
  if (!log_wanted(p, igene, When::level2)) return;
  va_list args;
  va_start(args, format);
  write_formatted(p, igene, format, args);
  va_end(args);
}

int obtener_general(Process& p, Host& host) {
  const int nglobal = p.settings.nglobal;
  p.trace.asignaf(
      "Inicio -- iproces=%d ------------------------------------------------------------------ "
      "(%d) (%d) (%d) (%d)\n",
      p.iproces, p.slot_lock_held.load(), p.igeneral.load(), p.iproces, p.pid);

  int claimed = -1;
  long long ugene = 0;
  std::string page_message;
  {
    std::lock_guard guard(p.slot_lock);
    p.slot_lock_held = 1;
    int c = p.igeneral + 1, passes = 0;
    if (c >= nglobal + 1) {
      c = 1;
      passes = 1;
    }
    bool full = nglobal < 1;
    while (!full && p.general[c].used) {
      if (++c == nglobal + 1) {
        c = 1;
        if (++passes == 2) full = true;
      }
    }
    if (full) {
      if (nglobal >= 1) p.igeneral = c;
      p.trace.asigna_always("Error . Todas ocupadas 2 veces  .......................\n");
      p.slot_lock_held = 0;
      return -1;
    }
    p.igeneral = c;
    p.trace.asignaf("igeneral=%d iproces=%d\n", p.igeneral.load(), p.iproces);
    General& g = p.general[c];
    g.used = 1;
    ugene = session_number(p, c);
    page_message = open_session_log(p, g, ugene);
    if (!g.ientomalloc) {
      g.entorno = new_block();
      g.ientomalloc = 1;
    }
    if (!g.ipostmalloc) {
      g.post = new_block();
      g.ipostmalloc = 1;
    }
    g.idioma.clear();
    g.usuario.clear();
    p.slot_lock_held = 0;
    claimed = c;
  }
  if (!page_message.empty()) host.print(page_message);
  p.trace.asignaf("Asigna memoria a igene local: %d  igene global: %lld\n", claimed, ugene);
  return claimed;
}

void liberar(Process& p, int igene) {
  if (!p.slot_in_table(igene)) return;
  General& g = p.general[igene];
  slot_log_anyf(p, igene, "Libera %d. ientomalloc=%d (%d) ipostmalloc=%d (%d)\n", igene,
                g.ientomalloc, static_cast<int>(sizeof(VariableBlock)), g.ipostmalloc,
                static_cast<int>(sizeof(VariableBlock)));
  g.idioma.clear();
  g.usuario.clear();
  g.cargado = 0;
  if (g.ientomalloc) {
    g.entorno.reset();
    g.ientomalloc = 0;
  }
  if (g.ipostmalloc) {
    g.post.reset();
    g.ipostmalloc = 0;
  }
  const int ncursor = p.settings.ncursor;
  slot_log1f(p, igene, "liberar. revisa cursores (%d)\n", ncursor);
  int still_used = release_slot_cursors(p, igene);
  slot_log1f(p, igene, "liberar. cursores (%d, %d)  io_test=%d igene=%d abierto=%d fe=(%ld)\n",
             ncursor, still_used, p.io_test(), igene, g.abierto,
             static_cast<long>(reinterpret_cast<intptr_t>(g.fe)));
  g.icurtradu = g.icurgrafico = -1;
  int level = p.io_test();
  if ((level == 1 || level == 2) && g.abierto && g.fe) {
    std::fclose(g.fe);
    g.fe = nullptr;
    g.abierto = 0;
  }
  if (g.search_open && g.search_file) {
    std::fclose(g.search_file);
    g.search_file = nullptr;
    g.search_open = 0;
  }
  std::lock_guard guard(p.slot_lock);
  g.used = 0;
}

void revisa_sesion(Process& p, Host& host, long long igene, const char* function) {
  if (igene == 0) host.print(strprintf("%s - Numero de conexion igual a cero.<br>", function));
  if (!p.slot_in_table(igene) || !p.general[igene].used)
    host.print(strprintf("%s - conexion (%lld) no esta usada.<br>", function, igene));
}

std::optional<int> decode_session(Process& p, Host& host, std::string_view sesion,
                                  const char* function) {
  if (sesion.size() > 10) {
    host.warn("Sesion pasa de la maxima longitud");
    return std::nullopt;
  }
  long long igene =
      leading_number(sesion) - static_cast<long long>(p.iproces - 1) * p.settings.nglobal;
  revisa_sesion(p, host, igene, function);
  if (!p.slot_in_table(igene)) return std::nullopt;
  return static_cast<int>(igene);
}

}  // namespace ketu
