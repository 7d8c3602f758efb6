#include "module/slots.h"

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "db/cursors.h"
#include "db/product.h"
#include "module/host.h"
#include "module/process.h"
#include "module/status.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace ketu {

void General::reset() {
  used = 0;
  ientomalloc = ipostmalloc = 0;
  entorno.reset();
  post.reset();
  fe.close();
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
  in_call = 0;
  last_call = 0;
  owner.clear();
  taking = 0;  // lease goes on counting: a claim of before never matches a later one
}

namespace {

// When this is false no claim is noted and a SlotCall stays empty, so a call touches none of the
// slot's atomics.
bool taking_back_on(const Process& p) {
  return p.settings.slot_idle_seconds > 0;
}

// The slots this thread's request has claimed, with the lease each was claimed under.
// A request runs on one thread from its start to its end.
struct Claim {
  const Process* process;
  int igene;
  unsigned lease;
};
thread_local std::vector<Claim> request_claims;

const Claim* find_claim(const Process& p, int igene) {
  for (const Claim& c : request_claims)
    if (c.process == &p && c.igene == igene) return &c;
  return nullptr;
}

// A slot claimed again by the same request replaces its lease. A second entry would leave
// find_claim returning the older one, and the request would be refused its own slot.
void note_claim(const Process& p, int igene, unsigned lease) {
  for (Claim& c : request_claims)
    if (c.process == &p && c.igene == igene) {
      c.lease = lease;
      return;
    }
  request_claims.push_back({&p, igene, lease});
}

void forget_claim(const Process& p, int igene) {
  std::erase_if(request_claims,
                [&](const Claim& c) { return c.process == &p && c.igene == igene; });
}

}  // namespace

void begin_request() {
  request_claims.clear();
  begin_request_binding();
}

SlotCall::SlotCall(Process& p, long long igene) {
  // Slot 0 passes slot_in_table but is never handed out, so it needs no hold.
  if (!taking_back_on(p) || igene < 1 || igene > p.settings.nglobal) return;
  General& g = p.general[igene];
  // Announce the call, then look: a slot being taken back is waited for (it is taken
  // under the slot lock) and looked at again.
  for (;;) {
    // The count goes up before taking is read, while take_back_idle_slot_locked sets taking before
    // it reads in_call. With the default sequentially consistent order at least one side sees the
    // other; swapping the two steps or relaxing them would let both go on.
    g.in_call.fetch_add(1);
    if (!g.taking.load()) break;
    g.in_call.fetch_sub(1);
    // The lock is held only to wait for the taker and is dropped at the end of each turn. As
    // slot_lock is not recursive, a SlotCall must not be made by a thread that already holds it.
    std::lock_guard wait(p.slot_lock);
  }
  slot_ = &g;
  const Claim* claim = find_claim(p, static_cast<int>(igene));
  // Without a claim, as when an earlier request opened the session, there is no lease to compare
  // and the call is accepted.
  no_longer_callers_ = claim && claim->lease != g.lease.load();
}

// The source is left with a null slot_, so its destructor does nothing and in_call goes down once
// for each time it went up.
SlotCall::SlotCall(SlotCall&& other) noexcept
    : slot_(std::exchange(other.slot_, nullptr)), no_longer_callers_(other.no_longer_callers_) {}

SlotCall& SlotCall::operator=(SlotCall&& other) noexcept {
  if (this != &other) {
    // The hold already here is given back first; overwriting slot_ would leave its in_call raised
    // and the slot could never be taken back.
    leave();
    slot_ = std::exchange(other.slot_, nullptr);
    no_longer_callers_ = other.no_longer_callers_;
  }
  return *this;
}

SlotCall::~SlotCall() {
  leave();
}

void SlotCall::leave() {
  if (!slot_) return;
  // A refused call is not the owner's: it does not keep the slot alive.
  if (!no_longer_callers_) slot_->last_call.store(monotonic_ms(), std::memory_order_relaxed);
  // The count drops after last_call is stored, so a taker that reads this zero also reads the new
  // time and does not judge the slot by an older one.
  slot_->in_call.fetch_sub(1);
  slot_ = nullptr;
}

// Numbers the slots of all worker processes in one sequence, with iproces counted from 1: slot 5
// of process 3 with 400 slots is 5 + 2 * 400 = 805. decode_session does the reverse, so both must
// change together.
long long session_number(const Process& p, int igene) {
  return igene + static_cast<long long>(p.iproces - 1) * p.settings.nglobal;
}

namespace {

void write_log(General& g, std::string_view text) {
  g.fe.append(text);
}

bool slot_log_open(Process& p, int igene) {
  return p.slot_in_table(igene) && p.general[igene].abierto == 1 && p.general[igene].fe.is_open();
}

// A new variable block, empty; its areas are left untouched until used.
std::unique_ptr<VariableBlock> new_block() {
  // Plain new default-initialises the block; std::make_unique would value-initialise it and might
  // clear all its areas.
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
  if (!g.fe.open_append(path)) {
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

int obtener_general(Process& p, Host& host, const char* function) {
  SlotOwnerKind owner_kind;
  ClientSecret owner_secret;
  if (!owner_for_new_session(p, host, function, owner_kind, owner_secret)) return -1;
  const int nglobal = p.settings.nglobal;
  p.trace.asignaf(
      "Inicio -- iproces=%d ------------------------------------------------------------------ "
      "(%d) (%d) (%d) (%d)\n",
      p.iproces, p.slot_lock_held.load(), p.igeneral.load(), p.iproces, p.pid);

  int claimed = -1;
  unsigned lease = 0;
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
    if (full && nglobal >= 1 && taking_back_on(p)) {
      if (int taken = take_back_idle_slot_locked(p)) {
        c = taken;
        full = false;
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
    g.owner.set(owner_kind, owner_secret);
    g.used = 1;
    lease = g.lease.fetch_add(1) + 1;
    g.last_call = monotonic_ms();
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
    g.taking = 0;  // a slot taken back is another page's from here on
    p.slot_lock_held = 0;
    claimed = c;
  }
  if (taking_back_on(p)) note_claim(p, claimed, lease);
  if (!page_message.empty()) host.print(page_message);
  p.trace.asignaf("Asigna memoria a igene local: %d  igene global: %lld\n", claimed, ugene);
  return claimed;
}

namespace {

// Steps 1 to 10 of the release: everything the slot holds, leaving it marked in use.
void release_slot_resources(Process& p, int igene) {
  General& g = p.general[igene];
  // First: from here on no request passes as the slot's client, the old one included.
  g.owner.clear();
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
             ncursor, still_used, p.io_test(), igene, g.abierto, static_cast<long>(g.fe.handle()));
  release_slot_in_products(p, igene);
  g.icurtradu = g.icurgrafico = -1;
  int level = p.io_test();
  if ((level == 1 || level == 2) && g.abierto && g.fe.is_open()) {
    g.fe.close();
    g.abierto = 0;
  }
  if (g.search_open && g.search_file) {
    std::fclose(g.search_file);
    g.search_file = nullptr;
    g.search_open = 0;
  }
}

}  // namespace

int take_back_idle_slot_locked(Process& p) {
  const long long now = monotonic_ms();
  const long long idle_ms = p.settings.slot_idle_seconds * 1000LL;
  std::array<bool, MGLOBAL + 1> busy{};
  for (;;) {
    int oldest = 0;
    for (int i = 1; i <= p.settings.nglobal; ++i) {
      const General& g = p.general[i];
      if (!g.used || busy[i] || g.in_call.load() != 0) continue;
      if (now - g.last_call.load() < idle_ms) continue;
      if (!oldest || g.last_call.load() < p.general[oldest].last_call.load()) oldest = i;
    }
    if (!oldest) return 0;
    General& g = p.general[oldest];
    // A call that entered before the mark is seen here; one after it waits for the lock.
    g.taking = 1;
    if (g.in_call.load() != 0) {
      g.taking = 0;
      busy[oldest] = true;
      continue;
    }
    p.trace.asigna_always(strprintf(
        "obtener_general. Recupera sesion inactiva igene=%d ugene=%lld sin llamadas (%lld s) "
        "KETU_SLOT_IDLE_SECONDS=%d\n",
        oldest, session_number(p, oldest), (now - g.last_call.load()) / 1000,
        p.settings.slot_idle_seconds));
    release_slot_resources(p, oldest);
    status_session_reclaimed();
    return oldest;
  }
}

void liberar(Process& p, int igene) {
  if (!p.slot_in_table(igene)) return;
  release_slot_resources(p, igene);
  // A slot the request ended itself is not one taken from it, so later calls must not be compared
  // with its lease.
  forget_claim(p, igene);
  std::lock_guard guard(p.slot_lock);
  // Cleared last: from here another thread may claim the slot, so nothing of it may be touched
  // afterwards.
  p.general[igene].used = 0;
}

// Only prints; the caller decides whether to go on. Number 0 gets the first message and, as slot 0
// is never claimed, the second too.
void revisa_sesion(Process& p, Host& host, long long igene, const char* function) {
  if (igene == 0) host.print(strprintf("%s - Numero de conexion igual a cero.<br>", function));
  if (!p.slot_in_table(igene) || !p.general[igene].used)
    host.print(strprintf("%s - conexion (%lld) no esta usada.<br>", function, igene));
}

DecodedSession decode_session(Process& p, Host& host, std::string_view sesion,
                              const char* function) {
  if (sesion.size() > 10) {
    host.warn("Sesion pasa de la maxima longitud");
    return {};
  }
  const long long number = leading_number(sesion);
  long long igene = number - static_cast<long long>(p.iproces - 1) * p.settings.nglobal;
  // Under a server of several worker processes a session's next page often lands on
  // another worker; the operator is told why the page finds no session.
  if (number > 0 && p.settings.nglobal > 0 && (igene < 1 || igene > p.settings.nglobal))
    host.server_log(strprintf("session %lld belongs to process %lld, this is process %d", number,
                              (number - 1) / p.settings.nglobal + 1, p.iproces));
  SlotCall call(p, igene);
  if (p.slot_in_table(igene)) {
    const char* why = "";
    switch (slot_access(p, host, static_cast<int>(igene), &why)) {
      case SlotAccess::allowed:
        break;
      case SlotAccess::not_open:  // a free slot holds nothing of an HTTP client's
        call.not_the_owner();
        revisa_sesion(p, host, igene, function);
        return {};
      case SlotAccess::refused:
        // The page is told what it would be told of a free slot: a stranger learns
        // nothing of which numbers are in use.
        call.not_the_owner();
        refuse_unbound_call(p, host, function, static_cast<int>(igene), why);
        host.print(strprintf("%s - conexion (%lld) no esta usada.<br>", function, igene));
        return {};
    }
  }
  revisa_sesion(p, host, igene, function);
  if (!p.slot_in_table(igene)) return {};
  if (call.no_longer_callers()) {
    host.print(strprintf("%s - conexion (%lld) ya no es de esta pagina.<br>", function, igene));
    return {};
  }
  return DecodedSession(static_cast<int>(igene), std::move(call));
}

}  // namespace ketu
