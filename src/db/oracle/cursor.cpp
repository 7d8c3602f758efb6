// The Oracle side of a cursor: its cursor of the call layer on the process logon, the
// session statements run on it at each opening, and its closing.
#include <cstring>
#include <iterator>

#include "db/oracle/oracle.h"
#include "module/process.h"
#include "platform/text.h"
#include "module/page_variables.h"

namespace ketu {
namespace {

// Oracle's own session formats; another database behind the logon only refuses them.
constexpr const char* ORACLE_SESSION_STATEMENTS[] = {
    "alter session set NLS_NUMERIC_CHARACTERS='.,'",
    "alter session set NLS_DATE_FORMAT = 'dd-mm-yyyy hh24:mi'",
    "alter session set nls_sort=binary_ai",
    "alter session set nls_comp=linguistic",
};

void run_session_statement(Process& p, int igene, int icursor, Cda* cda, const std::string& sql) {
  WorkArea* a = p.cursor[icursor].area;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());
  slot_log1f(p, igene, "nuevo_cursor. oracle. oparse-ini. cursor[%d].area->ssql(%s)\n", icursor,
             a->ssql);
  if (oparse(cda, a->ssql) != 0) {
    slot_log1f(p, igene, "nuevo_cursor. oracle. oparse-err. cursor[%d].area->ssql(%s)\n", icursor,
               a->ssql);
    oci_error_cursor(p, igene, icursor, cda, a->ssql);
    return;
  }
  slot_log1f(p, igene, "nuevo_cursor. oparse-ok. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
  a->ncol = -1;
  slot_log1f(p, igene, "nuevo_cursor. oexec-ini. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
  if (oexec(cda) != 0) {
    slot_log1f(p, igene, "nuevo_cursor. oexec-err. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
    oci_error_cursor(p, igene, icursor, cda, a->ssql);
    return;
  }
  slot_log1f(p, igene, "nuevo_cursor. oexec-ok. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
}

}  // namespace

std::vector<std::string> session_statements_oracle(Process& p) {
  OracleSession& os = oracle_session(p);
  std::vector<std::string> statements;
  if (olog_is_oracle(&os.lda))
    statements.assign(std::begin(ORACLE_SESSION_STATEMENTS), std::end(ORACLE_SESSION_STATEMENTS));
  if (!os.ora_nls.empty()) statements.push_back(os.ora_nls);
  return statements;
}

void cursor_oracle(Process& p, int igene, int icursor, const std::string& nombrebd) {
  OracleSession& os = oracle_session(p);
  Cda* cda = cursor_cda(p.cursor[icursor].area);
  slot_log1(p, igene, "nuevo_cursor. oracle\n");
  if (cda->cursor) oclose(cda);  // an area kept from an earlier opening
  if (oopen(cda, &os.lda) != 0) {
    const std::string event =
        strprintf("nuevo_cursor. Error en dbopen icursor=%d. Reboot iis.\n", icursor);
    p.trace.fatal_event(event, "No se ha podido abir el cursor de Oracle\n");
  }
  std::lock_guard statement(os.statement_lock);
  bool ran = false;
  if (olog_is_oracle(&os.lda)) {
    for (const char* sql : ORACLE_SESSION_STATEMENTS)
      run_session_statement(p, igene, icursor, cda, sql);
    ran = true;
  } else {
    slot_log1(p, igene,
              "nuevo_cursor. oracle. la base de datos no es Oracle: sin sus alter session\n");
  }
  if (!os.ora_nls.empty()) {
    run_session_statement(p, igene, icursor, cda, os.ora_nls);
    ran = true;
  }
  // A database whose session settings are transactional (PostgreSQL's SET) keeps them
  // only once committed: a later failure's rollback must not undo them.
  if (ran) run_session_statement(p, igene, icursor, cda, "commit work");
}

void close_cursor_oracle(Process& p, int igene, int icursor) {
  oclose(cursor_cda(p.cursor[icursor].area));
}

void free_area_handles_oracle(Process& p, int icursor) {
  oclose(cursor_cda(p.cursor[icursor].area));
}

}  // namespace ketu
