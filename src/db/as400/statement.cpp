// The statement branch: exec_db400 sends the statement, a SELECT's reply brings its
// column descriptions and its first batch of rows into the cursor.
#include "db/as400/statement.h"

#include <cstring>
#include <vector>

#include "db/as400/as400.h"
#include "db/as400/reply.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

void keep_reply_in_place(char* buf400, int length, int ilongi) {
  const int n = std::min(std::min(length, ilongi + 1), BUF400_SIZE - 1);
  buf400[n] = '\n';
  counters400(buf400).fin = n;
}

void keep_reply(char* buf400, const char* reply, int length, int ilongi) {
  const int n = std::min(std::min(length, ilongi + 1), BUF400_SIZE - 1);
  std::memcpy(buf400, reply, static_cast<size_t>(n));
  keep_reply_in_place(buf400, length, ilongi);
}

void set_link_error(Process& p, int igene, WorkArea* a, int code, const std::string& text) {
  a->error = code;
  std::snprintf(a->serror, sizeof a->serror, "%s", text.c_str());
  slot_log1f(p, igene, "exec_db400. error (%d) (%s)\n", a->error, a->serror);
}

void bad_reply(Process& p, int igene, WorkArea* a, const std::string& why) {
  set_link_error(p, igene, a, ERROR_BAD_REPLY, "Respuesta del ISERIES no valida: " + why);
  LinkSlot& s = p.as400->slots[igene];
  s.petierror = LINK_BAD_REPLY;
  s.failure = why;
  close_link(p, igene);
}

void lost_link(Process& p, int igene, WorkArea* a) {
  set_link_error(p, igene, a, ERROR_LINK_LOST,
                 "Comunicacion con el ISERIES interrumpida: " + p.as400->slots[igene].failure);
}

long long iserie_number(const Process& p, int igene) {
  return static_cast<long long>(p.iproces - 1) * p.settings.nglobal + igene +
         leading_number(env_get("WWW_SERVPORT")) - 1;
}

std::string unavailable_text(long long number) {
  return strprintf("Conexion ISERIE [%lld] no disponible. Subsistema activo ?<br>", number);
}

namespace {

bool connection_message(Process& p, int igene, WorkArea* a) {
  const long long number = iserie_number(p, igene);
  a->error = ERROR_NO_LINK;
  std::snprintf(a->serror, sizeof a->serror, "%s", unavailable_text(number).c_str());
  slot_log1f(p, igene, "exec_db400. puerto erroneo (%lld)\n", number);
  return false;
}

// The slot can reach the link: its number fits the tables, and it has a connection
// of its own (one attempt to open it when it never had one; see ensure_link).
bool slot_ready(Process& p, int igene, WorkArea* a) {
  if (!p.as400 || !slot_on_link(igene)) {
    set_link_error(p, igene, a, ERROR_NO_LINK,
                   strprintf("Sesion (%d) fuera del enlace con el ISERIES (sesiones 1 a %d)", igene,
                             MSLOT400 - 1));
    return false;
  }
  ensure_link(p, igene);
  return true;
}

// exec_db400. shown is the statement as the traces may show it (the statement itself
// when it is null): a sign-in's statement carries the password as a literal.
int exec_db400(Process& p, int igene, const std::string& sente, int icursor, const char* code,
               int top, const std::string* shown) {
  WorkArea* a = p.cursor[icursor].area;
  slot_log1f(p, igene, "exec_db400. Inicio2 icursor=%d\n", icursor);
  if (!slot_ready(p, igene, a)) return 0;
  LinkSlot& s = p.as400->slots[igene];
  if (!s.has_buffers()) return connection_message(p, igene, a);
  char* m = s.db400_mensaje.get();
  std::snprintf(m, FRAME_SIZE, "%s%.3d%.3d%5d%s", code, igene, icursor,
                static_cast<int>(sente.size() + 13), sente.c_str());
  std::string traced;
  if (p.io_test() == 1 && shown)
    traced = strprintf("%s%.3d%.3d%5d%s", code, igene, icursor, static_cast<int>(sente.size() + 13),
                       shown->c_str());
  const char* request = shown ? traced.c_str() : m;
  if (p.io_test() == 1) {
    slot_log1f(p, igene, "exec_db400. Peticion [%s]\n", request);
    slot_log1f(p, igene, "exec_db400. igeneas=%d petierror[%d]=[%d]\n", igene, igene,
               s.petierror.load());
    // Other slots' entries, which their pages write meanwhile: each read as it stands.
    for (int i = 0; i <= 5; ++i)
      slot_log1f(p, igene, "exec_db400. petierror[%d]=%d\n", i,
                 p.as400->slots[i].petierror.load(std::memory_order_relaxed));
  }
  if (s.petierror != 0 || s.db400_conectado == 0) return connection_message(p, igene, a);
  slot_log1f(p, igene, "exec_db400. Solicita: igeneas=%d petierr=(%d) [%s]\n", igene, 0, request);
  const int length = exchange(p, igene);
  if (length < 0) {
    lost_link(p, igene, a);
    return 0;
  }
  if (s.petierror != 0) return connection_message(p, igene, a);
  slot_log1f(p, igene, "exec_db400. Recibe: [%s]\n", m);
  const std::string_view reply(m, static_cast<size_t>(length));
  if (reply_is_error(reply)) {
    ListenerError e = reply_error(reply);
    set_link_error(p, igene, a, e.code, e.text);
    return 0;
  }
  Buf400Counters& c = counters400(p.cursor[icursor].buf400);
  c = Buf400Counters{};
  c.top = top;
  slot_log1f(p, igene, "exec_db400. Pone top (%d)\n", top);
  return 1;
}

// The column entries of the cursor from the reply's column block.
bool describe_db400_cursor(Process& p, int igene, int icursor, std::string_view reply,
                           const SelectReply& r) {
  WorkArea* a = p.cursor[icursor].area;
  slot_log1f(p, igene, "describe_db400_cursor. igeneas=%d (%s) irene=(%d) \n", igene, "",
             p.settings.irene);
  const int end = r.ilen + 20;
  slot_log1f(p, igene, "ilen=%d\n", end);
  std::vector<ColumnDescription> columns;
  std::string why;
  if (!parse_columns(reply.substr(21, static_cast<size_t>(r.ilen) - 1), p.settings.irene, MDEF,
                     columns, why)) {
    bad_reply(p, igene, a, why);
    return false;
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    ColumnEntry& col = a->sql_def[i];
    const ColumnDescription& d = columns[i];
    std::memcpy(col.nombre, d.nombre.c_str(), d.nombre.size() + 1);
    col.name_length = static_cast<int32_t>(d.nombre.size());
    col.dbtype = d.dbtype;
    col.precision = d.precision;
    col.scale = d.scale;
    col.valor[0] = '\0';
    col.value_length = 0;
    slot_log1f(p, igene, "\t(%d)  %s  %d  %d  %d\n", static_cast<int>(i), col.nombre, col.dbtype,
               col.precision, col.scale);
  }
  a->ncol = static_cast<int16_t>(static_cast<int>(columns.size()) - 1);
  a->ncolumnas = static_cast<int32_t>(columns.size()) - 1;
  return true;
}

bool failed(Process& p, int igene, int icursor, const std::string& shown) {
  WorkArea* a = p.cursor[icursor].area;
  slot_log1f(p, igene, "daxdb_exec. Asigna error (%d) (%s)\n", a->error, a->serror);
  sql_log_entry(p, igene, dberr_line(a->error, a->serror) + bracketed_sql_line(shown.c_str()));
  return false;
}

}  // namespace

bool run_on_link(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc,
                 const std::string* masked) {
  CursorEntry& e = p.cursor[icursor];
  WorkArea* a = e.area;
  const std::string& shown = masked ? *masked : sente;
  const std::string saux = to_upper(std::string_view(sente).substr(0, 6));
  const int directo = saux == "SELECT" ? 0 : 1;
  slot_log1f(p, igene, "daxdb_exec. saux=(%s) directo=%d\n", saux.c_str(), directo);
  e.hacer_odbc = hacer_odbc;
  a->ncol = -1;
  a->ncolumnas = -1;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", shown.c_str());
  if (!e.buf400) {
    set_link_error(p, igene, a, ERROR_NO_LINK, "Cursor sin buffer ISERIE");
    return failed(p, igene, icursor, shown);
  }
  const int rc = exec_db400(p, igene, sente, icursor, directo ? "04" : "02", e.top, masked);
  slot_log1f(p, igene, "daxdb_exec. SUCCEED(%d), rc=%d  [%s]\n", 1, rc, shown.c_str());
  if (rc != 1) return failed(p, igene, icursor, shown);
  slot_log1f(p, igene, "daxdb_exec. directo(%d)\n", directo);
  if (directo) return true;
  LinkSlot& s = p.as400->slots[igene];
  const char* m = s.db400_mensaje.get();
  const std::string_view reply(m, static_cast<size_t>(std::max(s.reply_length, 0)));
  SelectReply r;
  std::string why;
  if (!parse_select_reply(reply, r, why)) {
    bad_reply(p, igene, a, why);
    return failed(p, igene, icursor, shown);
  }
  slot_log1f(p, igene, "ilen=%d ilongi=%d [%.200s]\n", r.ilen, r.ilongi, m);
  if (!describe_db400_cursor(p, igene, icursor, reply, r)) return failed(p, igene, icursor, shown);
  // The first batch is read right, or not at all.
  if (!rows_fill(*a, reply, r.rows_at, r.ifilas, ROW_SEPARATOR, why)) {
    bad_reply(p, igene, a, why);
    return failed(p, igene, icursor, shown);
  }
  if (p.io_test() == 1)
    for (int i = 0; i < 5; ++i)
      slot_log1f(p, igene, "ilen (%d) iposi [%d] [%c]\n", r.ilen, r.ilen + 21 + i,
                 m[r.ilen + 21 + i]);
  Buf400Counters& c = counters400(e.buf400);
  c.nfilas = r.ifilas;
  c.cfilas = 0;
  c.atop = 0;
  c.sigue = r.sigue;
  c.iposi = static_cast<int32_t>(r.rows_at);
  keep_reply(e.buf400, m, static_cast<int>(reply.size()), r.ilongi);
  slot_log1f(p, igene, "daxdb_exec. ilen=%d ilongi=%d ifilas=%d sigue=%d\n", r.ilen, r.ilongi,
             r.ifilas, r.sigue);
  return true;
}

bool exec_as400(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc) {
  return run_on_link(p, igene, icursor, sente, hacer_odbc, nullptr);
}

}  // namespace ketu
