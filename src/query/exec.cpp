// daxdb_exec: claim or check the cursor, classify and rewrite the statement, run it
// on the one product branch that the routing flags choose, and report the outcome in
// $daxsql, $daxtxt and $daxrc.
#include <cstring>
#include <functional>

#include "db/cursors.h"
#include "db/product.h"
#include "db/routing.h"
#include "module/host.h"
#include "module/page_notes.h"
#include "module/process.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "query/rewrite.h"
#include "query/statements.h"
#include "module/page_variables.h"

namespace ketu {
namespace {

// The texts are the call's own copies: an assignment may run page code that reuses
// the cursor whose area they come from.
void set_results(Host& host, const std::string& sql, const std::string& txt, long long rc) {
  host.set_global("daxsql", sql);
  host.set_global("daxtxt", txt);
  host.set_global("daxrc", rc);
}

void set_cursor_error(WorkArea* a, int error, const std::string& text) {
  a->error = error;
  std::snprintf(a->serror, sizeof a->serror, "%s", text.c_str());
}

// A statement refused before any product saw it: the cursor's error for the page, no
// rows (not even those of the cursor's previous statement) and the results.
// shown_sql is what $daxsql shows: what was sent, which may be nothing.
void refuse_statement(Process& p, Host& host, int igene, int icursor, const std::string& text,
                      const std::string& shown_sql) {
  CursorEntry& e = p.cursor[icursor];
  WorkArea* a = e.area;
  set_cursor_error(a, static_cast<int>(REFUSED_RC), text);
  a->ncol = 0;
  a->ncolumnas = -1;
  e.refused = true;
  slot_log1f(p, igene, "daxdb_exec. Asigna error (%d) (%s)\n", a->error, a->serror);
  set_results(host, shown_sql, a->serror, a->error);
}

RewriteConfig rewrite_config(const Process& p) {
  RewriteConfig c;
  c.tipobd = p.settings.tipobd;
  c.tipobd1 = p.settings.tipobd1;
  c.origen = p.settings.origen;
  c.merko = p.settings.merko;
  c.sqlini = p.sqlini.absent() ? nullptr : &p.sqlini;
  c.db400ini = p.db400ini.absent() ? nullptr : &p.db400ini;
  return c;
}

}  // namespace

std::optional<std::string> daxdb_exec(Process& p, Host& host, std::string_view sesion,
                                      std::string_view cursor_arg, std::string_view statement) {
  auto decoded = decode_session(p, host, sesion, "daxdb_exec");
  if (!decoded) return std::nullopt;
  const int igene = *decoded;
  const Settings& s = p.settings;
  long long requested = leading_number(cursor_arg);
  std::string sente(statement);
  slot_log1f(p, igene, "daxdb_exec. abierto=%d tipobd=%d igene=%d icursor=%lld sente=(%s)\n",
             p.general[igene].abierto, s.tipobd, igene, requested, sente.c_str());
  int icursor = 0;
  if (requested == 0) {
    icursor = nuevo_cursor(p, host, igene);
  } else if (!cursor_in_table(p, requested)) {
    host.print(strprintf("Cursor incorrecto de entrada (%lld)\n", requested));
  } else if (claim_cursor_in_place(p, host, igene, static_cast<int>(requested))) {
    icursor = static_cast<int>(requested);
  } else {
    host.print(strprintf("Cursor1 (%lld) no corresponde al proceso (%d)\n", requested, igene));
  }
  print_page_notes(host);  // what opening the cursor said for the page
  slot_log1f(p, igene, "daxdb_exec. Cursor=[%d] [%s])\n", icursor, sente.c_str());
  if (icursor == 0) return "0";
  const std::string cursor_text = std::to_string(icursor);
  WorkArea* a = p.cursor[icursor].area;

  // Every product reads the text up to a NUL byte and would run what comes before it
  // (a DELETE whose WHERE came after it deletes every row): the statement is refused
  // whole, before any product sees it.
  if (const size_t nul = sente.find('\0'); nul != std::string::npos) {
    a->ssql[0] = '\0';
    refuse_statement(p, host, igene, icursor,
                     strprintf("Sentencia con un byte nulo en la posicion %zu: no se ejecuta", nul),
                     "");
    return cursor_text;
  }
  if (p.io_test() == 2)
    slot_log2f(p, igene, "%s. exec  (%.2d) %s\n", time_hhmmss(local_now()).c_str(), icursor,
               sente.c_str());
  sente.erase(0, sente.find_first_not_of(' ') == std::string::npos ? sente.size()
                                                                   : sente.find_first_not_of(' '));
  std::string primera;
  const int tipo_sente = classify_statement(sente, &primera);

  const ExecGates gates = exec_gates(s);
  if (gates.trace_oracle)
    slot_log1f(p, igene, "(ORA-0)daxdb_exec. Cursor=[%d] [%s])\n", icursor, sente.c_str());
  if (gates.skip_transaction_control) {
    const std::string upper = to_upper(sente);
    if (upper.find("BEGIN TRANS") != std::string::npos ||
        upper.find("COMMIT TRANSACTION") != std::string::npos ||
        upper.find("SET DATEFORMAT") != std::string::npos) {
      set_results(host, "", "", 0);
      return cursor_text;
    }
  }

  // A statement that does not fit the work buffers is refused whole, never cut.
  RewriteResult rewritten;
  if (sente.size() > static_cast<size_t>(MAX_STATEMENT)) {
    rewritten.ok = false;
    rewritten.error = strprintf("Sentencia demasiado larga (%d caracteres, maximo %d)",
                                static_cast<int>(sente.size()), MAX_STATEMENT);
  } else {
    // The rewriting formats its trace lines only for a listener: give it one only when
    // the full trace is on.
    std::function<void(std::string_view)> trace;
    if (p.io_test() == 1) trace = [&](std::string_view line) { slot_log1(p, igene, line); };
    rewritten = rewrite_statement(rewrite_config(p), sente, tipo_sente, primera, trace);
  }
  if (!rewritten.ok) {
    refuse_statement(p, host, igene, icursor, rewritten.error, "");
    return cursor_text;
  }
  const RewriteFlags f = rewritten.flags;
  a->error = 0;
  a->serror[0] = '\0';
  p.cursor[icursor].refused = false;

  p.cursor[icursor].top = f.top;
  // Each product of the plan in its order; one that fails ends the call with its error.
  bool ran = false;
  for (const ExecStep& step : exec_plan(s, f)) {
    if (step.product == Product::none) break;
    const ProductLayer* l = layer(step.product);
    if (!l || !l->exec) continue;  // a product this build has no statements for
    const int hacer_odbc = step.hacer_odbc >= 0 ? step.hacer_odbc : p.cursor[icursor].hacer_odbc;
    const bool ok = l->exec(p, igene, icursor, sente, hacer_odbc);
    print_page_notes(host);  // the product's messages for the page, once its call is over
    if (!ok) {
      set_results(host, sente, a->serror, a->error);
      return cursor_text;
    }
    ran = true;
  }
  if (!ran) {
    // Nothing may look like success when no connection of this process ran it.
    std::memcpy(a->ssql, sente.c_str(), sente.size() + 1);
    refuse_statement(
        p, host, igene, icursor,
        strprintf("Ninguna conexion puede ejecutar la sentencia (tipobd=%d tipobd1=%d hacer_as=%d "
                  "hacer_sql=%d)",
                  s.tipobd, s.tipobd1, f.hacer_as, f.hacer_sql),
        sente);
    return cursor_text;
  }
  set_results(host, sente, "", 0);
  return cursor_text;
}

}  // namespace ketu
