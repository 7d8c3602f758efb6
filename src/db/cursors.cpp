#include "db/cursors.h"

#include "db/product.h"
#include "db/routing.h"
#include "module/config_files.h"
#include "module/host.h"
#include "module/page_notes.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "module/page_variables.h"

namespace ketu {

bool cursor_in_table(const Process& p, long long icursor) {
  return icursor > 0 && icursor < p.settings.ncursor;
}

std::string cursor_database(const Process& p, int igene) {
  std::string nombrebd = busca_entorno(p, igene, "WWW_NOMBREBD");
  return nombrebd.empty() ? env_get("WWW_NOMBREBD") : nombrebd;
}

void init_cursor_table(Process& p) {
  for (int i = 1; i < p.settings.ncursor; ++i) {
    CursorEntry& e = p.cursor[i];
    e.usado = 0;
    e.igene = 0;
    e.abierto = 0;
    e.hacer_odbc = 0;
    e.refused = false;
  }
}

namespace {

// Each product whose side a cursor has, with its layer.
template <typename Fn>
void for_each_cursor_layer(const Process& p, Fn&& fn) {
  for (Product product : cursor_products(p)) {
    if (product == Product::none) break;
    if (const ProductLayer* l = layer(product)) fn(*l);
  }
}

// Whether only layers that keep track of the columns and value bytes they wrote (ODBC,
// SQL Server, Oracle) write the process's work areas, so a released area is cleared by
// just those. The AS/400 link does not keep that track.
bool area_writes_tracked(const Process& p) {
  if (cursor_needs_reply_buffer(p)) return false;  // the AS/400 link fills column entries too
  bool tracked = false;
  for (Product product : cursor_products(p)) {
    if (product == Product::none) break;
    if (product != Product::odbc && product != Product::sqlserver && product != Product::oracle)
      return false;
    tracked = true;
  }
  return tracked;
}

// Step 4 of nuevo_cursor: the entry's area (and AS/400 buffer). False, with nothing
// kept, when the system has no memory for them.
bool allocate_entry_areas(Process& p, int igene, int icursor) {
  CursorEntry& e = p.cursor[icursor];
  if (e.conarea) return true;
  WorkArea* area = allocate_area();
  const bool reply_buffer = cursor_needs_reply_buffer(p);
  char* buf400 = area && reply_buffer ? allocate_buf400() : nullptr;
  if (!area || (reply_buffer && !buf400)) {
    if (area) free_area(area);
    slot_log_anyf(p, igene, "nuevo_cursor. Sin memoria para el area (%d) (%d)\n", icursor,
                  AREA_SIZE);
    return false;
  }
  e.area = area;
  e.buf400 = buf400;
  e.conarea = 1;
  if (buf400) slot_log1(p, igene, "daxdb_exec. pone2 top=0\n");
  slot_log1f(p, igene, "nuevo_cursor. Crea area (%d) (%d)\n", icursor, AREA_SIZE);
  return true;
}

// Step 5 of nuevo_cursor for an entry the slot has claimed, with its area. The entry is
// already the claimer's, so this runs outside ocupado: connecting, allocating a
// statement and the session statements never hold up another page's claim.
void open_entry(Process& p, int igene, int icursor) {
  CursorEntry& e = p.cursor[icursor];
  if (e.abierto == 1) return;
  e.abierto = 1;
  slot_log1f(p, igene, "nuevo_cursor. abierto (%d)\n", icursor);
  const std::string nombrebd = cursor_database(p, igene);
  slot_log1f(p, igene, "nuevo_cursor. Va a abrir el cursor (%s)\n", nombrebd.c_str());
  slot_log1f(p, igene, "nuevo_cursor. tipobd=%d   isqlini=%d\n", p.settings.tipobd, p.sqlini.last);
  for_each_cursor_layer(p, [&](const ProductLayer& l) {
    if (l.open_cursor) l.open_cursor(p, igene, icursor, nombrebd);
  });
}

// A free entry becomes the slot's; the caller holds ocupado. Only the claim itself is
// done under the lock.
void claim_entry_locked(Process& p, int igene, int icursor) {
  CursorEntry& e = p.cursor[icursor];
  e.igene = igene;
  e.usado = 1;
}

// The claimed entry gets its area and is opened, outside ocupado. False, with the entry
// free again, when it cannot have its area.
bool prepare_claimed_entry(Process& p, int igene, int icursor) {
  if (!allocate_entry_areas(p, igene, icursor)) {
    std::lock_guard guard(p.ocupado);
    CursorEntry& e = p.cursor[icursor];
    e.igene = 0;
    e.usado = 0;
    return false;
  }
  open_entry(p, igene, icursor);
  return true;
}

void load_slot_configuration(Process& p, Host& host, int igene) {
  if (p.slot_in_table(igene) && !p.general[igene].cargado) {
    slot_log1(p, igene, "nuevo_cursor. va a cargar_entorno_2\n");
    cargar_entorno(p, host, igene);
  }
}

}  // namespace

int nuevo_cursor(Process& p, Host& host, int igene) {
  slot_log1(p, igene, "nuevo_cursor. inicio\n");
  load_slot_configuration(p, host, igene);
  int claimed = 0;
  {
    std::lock_guard guard(p.ocupado);
    for (int i = 1; i < p.settings.ncursor; ++i) {
      if (p.cursor[i].usado.load() != 0) continue;
      claim_entry_locked(p, igene, i);
      claimed = i;
      break;
    }
  }
  if (claimed && !prepare_claimed_entry(p, igene, claimed)) claimed = 0;
  print_page_notes(host);  // what opening the cursor said for the page
  if (!claimed) {
    host.print("No existen cursores diponibles.<br>");
    return 0;
  }
  slot_log1(p, igene, "nuevo_cursor. finaliza\n");
  return claimed;
}

bool claim_cursor_in_place(Process& p, Host& host, int igene, int icursor) {
  load_slot_configuration(p, host, igene);
  {
    std::lock_guard guard(p.ocupado);
    CursorEntry& e = p.cursor[icursor];
    if (e.usado.load() != 0) return e.igene.load() == igene;
    claim_entry_locked(p, igene, icursor);
  }
  const bool opened = prepare_claimed_entry(p, igene, icursor);
  print_page_notes(host);  // what opening the cursor said for the page
  return opened;
}

namespace {

struct Released {
  bool closed = false, freed = false;
};

Released release_entry(Process& p, int igene, int icursor) {
  CursorEntry& e = p.cursor[icursor];
  Released r;
  if (e.abierto == 1) {
    if (e.area)
      for_each_cursor_layer(p, [&](const ProductLayer& l) {
        if (l.close_cursor) l.close_cursor(p, igene, icursor);
      });
    e.abierto = 0;
    r.closed = true;
  }
  if (e.conarea == 1) {
    if (e.area)
      for_each_cursor_layer(p, [&](const ProductLayer& l) {
        if (l.free_area_handles) l.free_area_handles(p, icursor);
      });
    free_area(e.area, area_writes_tracked(p));
    e.area = nullptr;
    if (e.buf400) free_buf400(e.buf400);
    e.buf400 = nullptr;
    e.conarea = 0;
    r.freed = true;
  }
  e.hacer_odbc = 0;
  e.refused = false;
  e.igene = 0;
  e.usado = 0;
  return r;
}

}  // namespace

void liberar_cursor(Process& p, int igene, int icursor) {
  if (!cursor_in_table(p, icursor)) return;
  CursorEntry& e = p.cursor[icursor];
  slot_log1f(p, igene, "liberar_cursor. cursor=[%d] hstmt=(%ld)\n", icursor,
             e.area ? static_cast<long>(reinterpret_cast<intptr_t>(e.area->hstmt)) : 0L);
  slot_log1f(p, igene, "liberar_cursor. icerrarcur=%d\n", p.settings.icerrarcur);
  if (release_entry(p, igene, icursor).freed)
    slot_log_anyf(p, igene, "Libera cursor_cursor %d  (%d)\n", icursor, AREA_SIZE);
  slot_log1(p, igene, "liberar_cursor. inicializa\n");
}

int release_slot_cursors(Process& p, int igene) {
  int still_used = 0;
  for (int i = 1; i < p.settings.ncursor; ++i) {
    CursorEntry& e = p.cursor[i];
    if (e.usado.load() && e.igene.load() == igene) {
      Released r = release_entry(p, igene, i);
      if (r.closed) slot_log1f(p, igene, "liberar. cierra cursor (%d)\n", i);
      if (r.freed) slot_log_anyf(p, igene, "Libera cursor %d  (%d)\n", i, AREA_SIZE);
    }
    if (e.usado.load()) ++still_used;
  }
  return still_used;
}

void log_cut_value(Process& p, int igene, int icursor, const char* column, long long kept,
                   long long whole) {
  if (whole >= 0)
    slot_log_anyf(p, igene, "daxdb_fetch. icursor=(%d) columna [%s] cortada a %lld de %lld bytes\n",
                  icursor, column, kept, whole);
  else
    slot_log_anyf(p, igene,
                  "daxdb_fetch. icursor=(%d) columna [%s] cortada a %lld bytes de longitud "
                  "desconocida\n",
                  icursor, column, kept);
}

}  // namespace ketu
