// The Oracle side of the process: the one logon of start-up (Abrir_bd), shared by every
// cursor, and its forgetting in a forked child.
#include <cstdio>

#include "db/oracle/oci/logon_settings.h"
#include "db/oracle/oracle.h"
#include "module/process.h"
#include "module/secrets.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

OracleSession& oracle_session(Process& p) {
  if (!p.oracle) p.oracle = std::make_unique<OracleSession>();
  return *p.oracle;
}

Cda* cursor_cda(WorkArea* a) {
  static_assert(sizeof(Cda) <= sizeof(WorkArea::cda) && alignof(Cda) <= 8,
                "the cursor data area fits the work area's");
  return reinterpret_cast<Cda*>(a->cda);
}

void Abrir_bd(Process& p) {
  OracleSession& os = oracle_session(p);
  if (os.lda.logon) return;
  os.ora_nls = env_get("WWW_ORA_NLS");
  const OracleLogon l = oracle_logon_settings();
  if (olog(&os.lda, l.user.c_str(), l.password.c_str(), l.tns.c_str()) == 0) {
    olog_session_statements(&os.lda, session_statements_oracle(p));
    p.trace.line(strprintf("Abrir_bd. Conexion ORACLE (%s/xxxxx@%s)\n", l.user.c_str(),
                           mask_connection_string(l.tns).c_str()));
    return;
  }
  char reason[1024];
  oerhms(&os.lda, reason, sizeof reason);
  std::fputs("Abrir_bd. Conexion ORACLE incorrecta.\nInformar WWW_NOMBREBD, WWW_PASSWD, WWW_TNS.\n",
             stderr);
  const std::string text = strprintf(
      "Abrir_bd. Conexion ORACLE incorrecta.\nInformar WWW_NOMBREBD(%s), WWW_PASSWD(xxxxx), "
      "WWW_TNS(%s).\n",
      l.user.c_str(), mask_connection_string(l.tns).c_str());
  // The driver's reason, with whatever it repeats of the connection string masked.
  const std::string why =
      strprintf("Abrir_bd. rc(%d) %s\n", os.lda.rc, mask_connection_string(reason).c_str());
  p.trace.always(text);
  p.trace.always(why);
  p.trace.fatal_event(text, why);
}

void forget_inherited_oracle(Process& p) {
  if (!p.oracle) return;
  oforget(&p.oracle->lda);
  for (int i = 1; i < MCURSOR; ++i)
    if (WorkArea* a = p.cursor[i].area) oforget(cursor_cda(a));
}

}  // namespace ketu
