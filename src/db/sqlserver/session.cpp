// The SQL Server side of the process: the login record of start-up with its check
// connection, the same login tried for the tools, and the forgetting of inherited
// connections in a forked child.
#include <cstring>

#include "db/database_name.h"
#include "module/password.h"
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

int tds_timeout_seconds() {
  const std::string text(trim_right_blanks(env_get("KETU_TDS_TIMEOUT")));
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
    return DEFAULT_TDS_TIMEOUT;
  return static_cast<int>(leading_number(text));
}

SqlServerLogin sqlserver_login_settings() {
  SqlServerLogin l;
  l.servidor = trimmed_setting("WWW_SERVIDOR");
  l.nombrebd = trimmed_setting("WWW_NOMBREBD");
  l.user = env_get("WWW_USERBD");
  if (l.user.empty()) l.user = "sa";
  const std::string scrambled = env_get("WWW_PASSWDE");
  l.password = scrambled.empty() ? env_get("WWW_PASSWD") : descifra_clave(scrambled);
  const long long maxprocs = leading_number(env_get("WWW_MAXPROCS"));
  if (maxprocs > 0 && maxprocs <= 1000000) l.maxprocs = static_cast<int>(maxprocs);
  return l;
}

namespace {

void install_handlers() {
  dbinit();
  dberrhandle(sqlserver_error_handler);
  dbmsghandle(sqlserver_message_handler);
  // A server or network path gone silent must not hold the worker for ever when
  // freetds.conf sets no time-out: the login and every wait for the server end after
  // KETU_TDS_TIMEOUT seconds (the error handler then ends the connection, and the
  // cursor connects again at its next statement). 0 leaves FreeTDS's own settings.
  const int timeout = tds_timeout_seconds();
  if (timeout > 0) {
    dbsetlogintime(timeout);
    dbsettime(timeout);
  }
}

// The login record every connection of the process is opened with.
LOGINREC* make_login(const SqlServerLogin& l) {
  LOGINREC* login = dblogin();
  if (!login) return nullptr;
  DBSETLUSER(login, l.user.c_str());
  DBSETLAPP(login, "DAXWEB");
  DBSETLPWD(login, l.password.c_str());
  DBSETLVERSION(login, DBVER60);
  // The pages work in the ANSI code page: the server's text arrives in it.
  DBSETLCHARSET(login, "CP1252");
  return login;
}

}  // namespace

void abrir_bd_sql(Process& p) {
  SqlServerSession& ss = sqlserver_session(p);
  if (ss.glogin) return;  // a forked child goes on with its parent's login record
  handler_process = &p;
  install_handlers();
  const SqlServerLogin l = sqlserver_login_settings();
  ss.servidor = l.servidor;
  // A name no identifier can be is no database either: it is never sent.
  const std::string use = use_database_statement(l.nombrebd).value_or("");
  if (use.empty()) {
    p.trace.always("Conexion DBLIB a SQL-SERVER.\nInformar correctamente SERVIDOR, NOMBREBD.\n");
    p.trace.fatal_event("abrir_bd_sql. Definir correctamente SERVIDOR, NOMBREBD. Reboot iis.\n",
                        strprintf("abrir_bd_sql. WWW_NOMBREBD is empty: SQL Server (WWW_TIPOBD "
                                  "\"%s\") needs the database's name; servidor (%s) usuario (%s)",
                                  env_get("WWW_TIPOBD").c_str(), ss.servidor.c_str(),
                                  l.user.c_str()));
  }
  LOGINREC* login = make_login(l);
  if (!login) {
    p.trace.always("Apertura Base de datos Incorrecta. Chequearla (dblogin)\n");
    p.trace.fatal_event("abrir_bd_sql. Error dblogin.  Reboot iis.\n");
  }
  p.trace.line(strprintf("Abre sqlserver (%s/%s)\n", ss.servidor.c_str(), l.nombrebd.c_str()));
  dbsetmaxprocs(l.maxprocs);
  ss.glogin = login;
  p.trace.line(strprintf("Abierto con usuario (%s/xxxxx) conexiones=%d   glogin=%ld\n",
                         l.user.c_str(), l.maxprocs, handle_value(login)));

  // The check connection: the login works now, or the process does not start.
  forget_library_text();
  DBPROCESS* check = dbopen(login, ss.servidor.c_str());
  if (!check) {
    std::string why = take_library_text();
    if (why.empty()) why = "sin mensaje de FreeTDS";
    const std::string detail =
        strprintf("abrir_bd_sql. No se puede abrir SQL Server: servidor (%s) usuario (%s): %s\n",
                  ss.servidor.c_str(), l.user.c_str(), why.c_str());
    p.trace.always(detail);
    p.trace.fatal_trace("Error intentado abrir el cursor\n", detail);
  }
  dbsetopt(check, DBTEXTSIZE, "2147483647", 0);
  dbsetopt(check, DBTEXTLIMIT, "2147483647", 0);
  dbcancel(check);
  run_to_end(check, use.c_str());
  p.trace.always(strprintf("Ejecutado1 (%s)\n", use.c_str()));
  dbclose(check);  // cursors open connections of their own
}

SqlServerTrial try_sqlserver_connection(const SqlServerLogin& l) {
  SqlServerTrial t;
  // The handlers report into no process here: they only keep FreeTDS's text.
  if (!handler_process) install_handlers();
  LOGINREC* login = make_login(l);
  if (!login) {
    t.message = "dblogin failed";
    return t;
  }
  forget_library_text();
  DBPROCESS* db = dbopen(login, l.servidor.c_str());
  if (db) {
    t.connected = true;
    forget_library_text();
    const std::optional<std::string> use = use_database_statement(l.nombrebd);
    RETCODE rc = use ? dbcmd(db, use->c_str()) : FAIL;
    if (!use) t.message = "Nombre de base de datos no valido";
    if (rc == SUCCEED) rc = dbsqlexec(db);
    for (RETCODE r; rc == SUCCEED && (r = dbresults(db)) != NO_MORE_RESULTS;) {
      if (r == FAIL) rc = FAIL;
      dbcanquery(db);
    }
    t.database = rc == SUCCEED;
    dbclose(db);
  }
  if (t.message.empty()) t.message = take_library_text();
  dbloginfree(login);
  return t;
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
