// The SQL Server side of the process: the login record of start-up with its check
// connection, and the forgetting of inherited connections in a forked child.
#include <cstring>

#include "db/password.h"
#include "db/sqlserver/call.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {
namespace {

std::string trimmed_setting(const char* name) {
  return std::string(trim_right_blanks(env_get(name)));
}

}  // namespace

SqlServerSession& sqlserver_session(Process& p) {
  if (!p.sqlserver) p.sqlserver = std::make_unique<SqlServerSession>();
  return *p.sqlserver;
}

RETCODE run_to_end(DBPROCESS* dbproc, const char* sql) {
  if (dbcmd(dbproc, sql) != SUCCEED) return FAIL;
  RETCODE rc = dbsqlexec(dbproc);
  if (rc == SUCCEED)
    while (dbresults(dbproc) == SUCCEED) dbcanquery(dbproc);
  return rc;
}

void abrir_bd_sql(Process& p) {
  SqlServerSession& ss = sqlserver_session(p);
  if (ss.glogin) return;  // a forked child goes on with its parent's login record
  handler_process = &p;
  dbinit();
  dberrhandle(sqlserver_error_handler);
  dbmsghandle(sqlserver_message_handler);
  ss.servidor = trimmed_setting("WWW_SERVIDOR");
  const std::string nombrebd = trimmed_setting("WWW_NOMBREBD");
  ss.desarrollo = leading_number(env_get("WWW_DESARROLLO")) == 1;
  if (nombrebd.empty()) {
    p.trace.always("Conexion DBLIB a SQL-SERVER.\nInformar correctamente SERVIDOR, NOMBREBD.\n");
    p.trace.fatal_event("abrir_bd_sql. Definir correctamente SERVIDOR, NOMBREBD. Reboot iis.\n");
  }
  LOGINREC* login = dblogin();
  if (!login) {
    p.trace.always("Apertura Base de datos Incorrecta. Chequearla (dblogin)\n");
    p.trace.fatal_event("abrir_bd_sql. Error dblogin.  Reboot iis.\n");
  }
  p.trace.line(strprintf("Abre sqlserver (%s/%s)\n", ss.servidor.c_str(), nombrebd.c_str()));
  std::string user = env_get("WWW_USERBD");
  if (user.empty()) user = "sa";
  const std::string scrambled = env_get("WWW_PASSWDE");
  const std::string password =
      scrambled.empty() ? env_get("WWW_PASSWD") : descifra_clave(scrambled);
  DBSETLUSER(login, user.c_str());
  DBSETLAPP(login, "DAXWEB");
  DBSETLPWD(login, password.c_str());
  DBSETLVERSION(login, DBVER60);
  // The pages work in the ANSI code page: the server's text arrives in it.
  DBSETLCHARSET(login, "CP1252");
  long long maxprocs = leading_number(env_get("WWW_MAXPROCS"));
  if (maxprocs <= 0 || maxprocs > 1000000) maxprocs = 1000;
  dbsetmaxprocs(static_cast<int>(maxprocs));
  ss.glogin = login;
  p.trace.line(strprintf("Abierto con usuario (%s/xxxxx) conexiones=%d   glogin=%ld\n",
                         user.c_str(), static_cast<int>(maxprocs), handle_value(login)));

  // The check connection: the login works now, or the process does not start.
  forget_library_text();
  DBPROCESS* check = dbopen(login, ss.servidor.c_str());
  if (!check) {
    std::string why = take_library_text();
    if (why.empty()) why = "sin mensaje de FreeTDS";
    const std::string detail =
        strprintf("abrir_bd_sql. No se puede abrir SQL Server: servidor (%s) usuario (%s): %s\n",
                  ss.servidor.c_str(), user.c_str(), why.c_str());
    p.trace.always(detail);
    p.trace.fatal_trace("Error intentado abrir el cursor\n", detail);
  }
  dbsetopt(check, DBTEXTSIZE, "2147483647", 0);
  dbsetopt(check, DBTEXTLIMIT, "2147483647", 0);
  dbcancel(check);
  const std::string use = "use " + nombrebd;
  run_to_end(check, use.c_str());
  p.trace.always(strprintf("Ejecutado1 (%s)\n", use.c_str()));
  dbclose(check);  // cursors open connections of their own
}

void forget_inherited_sqlserver(Process& p) {
  if (!p.sqlserver) return;
  // Deliberately not closed: the connections speak on the parent's sockets.
  for (int i = 1; i < MCURSOR; ++i) {
    CursorEntry& e = p.cursor[i];
    if (e.area) e.area->dbproc = nullptr;
  }
}

}  // namespace ketu
