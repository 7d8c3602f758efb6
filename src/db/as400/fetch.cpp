// The fetch branch: one row per call from the batch the cursor holds, the next batch
// asked of the listener ("03") when it is used up.
#include <cstring>
#include <functional>

#include "db/as400/as400.h"
#include "db/as400/reply.h"
#include "db/as400/statement.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/text.h"

namespace ketu {
namespace {

constexpr int END_OF_DATA = 100;

FetchOutcome no_row(const WorkArea* a) {
  return {FetchStatus::no_row, a->ncolumnas >= 0 ? a->ncolumnas + 1 : 0};
}

// A failure of the fetch other than the end of the data, logged as the statement's are.
int fetch_failed(Process& p, int igene, WorkArea* a) {
  sql_log_entry(p, igene, dberr_line(a->error, a->serror) + bracketed_sql_line(a->ssql));
  return 0;
}

bool next_row(Process& p, int igene, WorkArea* a, char* buf400, Buf400Counters& c) {
  std::function<void(std::string_view)> trace;
  if (p.io_test() == 1) trace = [&](std::string_view line) { slot_log1(p, igene, line); };
  size_t pos = static_cast<size_t>(c.iposi);
  if (!read_row(*a, std::string_view(buf400, static_cast<size_t>(c.fin)), pos, ROW_SEPARATOR,
                trace ? &trace : nullptr)) {
    bad_reply(p, igene, a,
              strprintf("la fila %d de las %d anunciadas no esta entera en la respuesta", c.cfilas,
                        c.nfilas));
    return false;
  }
  c.iposi = static_cast<int32_t>(pos);
  // The batch's last announced row ends where its reply does: a lower count would
  // leave rows behind unread.
  if (c.cfilas == c.nfilas && pos != static_cast<size_t>(c.fin)) {
    bad_reply(p, igene, a,
              strprintf("las %d filas anunciadas acaban en el byte %zu y la respuesta en el %d",
                        c.nfilas, pos, c.fin));
    return false;
  }
  return true;
}

int fetch_db400(Process& p, int igene, int icursor) {
  CursorEntry& e = p.cursor[icursor];
  WorkArea* a = e.area;
  Buf400Counters& c = counters400(e.buf400);
  if (p.io_test() == 1)  // tested here: this line is on the path of every row
    slot_log1f(p, igene,
               "fetch_db400. icursor(%d), nfilas=%d  cfilas=%d   top,atop=(%d,%d)  iposi=%d  "
               "sigue=%d\n",
               icursor, c.nfilas, c.cfilas, c.top, c.atop, c.iposi, c.sigue);
  if (c.top != 0 && c.atop >= c.top) {
    a->error = END_OF_DATA;
    slot_log1(p, igene, "fetch_db400. a. sale, no hay filas\n");
    return 0;
  }
  if (c.nfilas == 0 && c.sigue == 1) {
    a->error = END_OF_DATA;
    slot_log1(p, igene, "fetch_db400. b. sale, no hay filas\n");
    return 0;
  }
  if (c.cfilas < c.nfilas) {
    ++c.atop;
    ++c.cfilas;
    return next_row(p, igene, a, e.buf400, c) ? 1 : fetch_failed(p, igene, a);
  }
  if (c.cfilas != 0 && c.sigue == 1) {
    a->error = END_OF_DATA;
    return 0;
  }
  if (!p.as400 || !slot_on_link(igene)) {
    set_link_error(p, igene, a, ERROR_NO_LINK, "Sesion fuera del enlace con el ISERIES");
    return fetch_failed(p, igene, a);
  }
  LinkSlot& s = p.as400->slots[igene];
  char* m = s.db400_mensaje.get();
  if (!m || s.db400_conectado == 0 || s.petierror != LINK_HEALTHY) {
    // The link failed since the statement ran (on this cursor or another one of the
    // slot): nothing is sent on it again.
    set_link_error(p, igene, a, ERROR_NO_LINK, unavailable_text(iserie_number(p, igene)));
    return fetch_failed(p, igene, a);
  }
  std::snprintf(m, FRAME_SIZE, "03%.3d%.3d%5d", igene, icursor, 13);
  slot_log1f(p, igene, "fetch_db400. Solicita: igeneas=%d [%s]\n", igene, m);
  // The batch is received straight into the cursor's buffer, where its rows are read:
  // it is not copied there. The buffer holds a frame (FRAME_SIZE) and its end mark.
  static_assert(BUF400_SIZE >= FRAME_SIZE);
  const int length = exchange(p, igene, e.buf400);
  if (length < 0) {
    lost_link(p, igene, a);
    return fetch_failed(p, igene, a);
  }
  slot_log1f(p, igene, "fetch_db400. Recibe: [%.*s]\n", length, e.buf400);
  const std::string_view reply(e.buf400, static_cast<size_t>(length));
  if (reply_is_error(reply)) {
    ListenerError err = reply_error(reply);
    set_link_error(p, igene, a, err.code, err.text);
    return fetch_failed(p, igene, a);
  }
  BatchReply r;
  std::string why;
  if (!parse_batch_reply(reply, r, why)) {
    bad_reply(p, igene, a, why);
    return fetch_failed(p, igene, a);
  }
  if (r.nfilas <= 0) {
    // An empty batch is the end of the data, whatever its other characters read as.
    a->error = END_OF_DATA;
    a->serror[0] = '\0';
    return 0;
  }
  keep_reply_in_place(e.buf400, length, r.ilongi);
  ++c.atop;
  c.nfilas = r.nfilas;
  c.cfilas = 1;
  c.sigue = r.sigue;
  c.iposi = static_cast<int32_t>(r.rows_at);
  return next_row(p, igene, a, e.buf400, c) ? 1 : fetch_failed(p, igene, a);
}

}  // namespace

FetchOutcome fetch_as400(Process& p, int igene, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  if (a->error != 0 || !p.cursor[icursor].buf400) return no_row(a);
  if (!fetch_db400(p, igene, icursor)) return no_row(a);
  if (p.io_test() == 1) {
    std::string line;
    for (int i = 0; i <= a->ncolumnas; ++i) (line += shown_value(a->sql_def[i])) += " | ";
    slot_log1(p, igene, line + "\n");
  }
  return {FetchStatus::row, a->ncolumnas + 1};
}

}  // namespace ketu
