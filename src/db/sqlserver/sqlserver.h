// The SQL Server layer on DB-Library: one login record for the process, prepared at
// start-up (abrir_bd_sql), and one DB-Library connection per open cursor, with its
// session statements; the statement and fetch branches with the description and
// conversion of result columns; the dictionary; the lookups with quoted values; the
// message and error handlers that turn the server's messages into a cursor's error and
// sql.log entries. Its operations table is sqlserver_layer.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "db/product.h"
#include "module/settings.h"

namespace ketu {

struct Process;

// What a connection's user data points to: the cursor that owns it, so that the
// handlers find it without scanning the cursor table.
struct SqlServerCursorLink {
  Process* p = nullptr;
  int icursor = 0;
  // The last DB-Library error (error handler) on the connection: a lost connection
  // sends no server message, and the page must still learn why its call failed.
  int dberr = 0;
  std::string dberr_text;
};

struct SqlServerSession {
  void* glogin = nullptr;   // the process's LOGINREC
  std::string servidor;     // WWW_SERVIDOR as dbopen gets it
  std::array<SqlServerCursorLink, MCURSOR + 1> links;
  // Cursors are opened outside the cursor lock, and DB-Library's dbopen is not safe to
  // run twice at once (it reads and frees its configuration as it goes): one opening or
  // closing of a connection at a time.
  std::mutex connect_lock;
};

// The login as start-up reads it from the environment: the server handed to dbopen,
// the database, the user (WWW_USERBD, else "sa") and the password (WWW_PASSWDE
// unscrambled when set, else WWW_PASSWD).
struct SqlServerLogin {
  std::string servidor, nombrebd, user, password;
  int maxprocs = 1000;  // WWW_MAXPROCS, 1000 when unset or out of range
};
SqlServerLogin sqlserver_login_settings();

// KETU_TDS_TIMEOUT: the seconds the login and each wait for the server may last, 0 for
// none of the module's own; DEFAULT_TDS_TIMEOUT when unset or not a number.
constexpr int DEFAULT_TDS_TIMEOUT = 120;
int tds_timeout_seconds();

// abrir_bd_sql: the start-up login (fatal on failure).
void abrir_bd_sql(Process& p);

// A trial of the start-up login for the tools: a connection with the same login record,
// "use <database>" on it, and the connection closed again. Nothing is traced or logged,
// no process is ended; message holds what FreeTDS and the server said (the password is
// never part of it).
struct SqlServerTrial {
  bool connected = false;  // dbopen succeeded
  bool database = false;   // and "use <database>" too
  std::string message;
};
SqlServerTrial try_sqlserver_connection(const SqlServerLogin& login);
// In a forked child: the parent's connections are forgotten, never closed (closing
// them would speak on the parent's sockets).
void forget_inherited_sqlserver(Process& p);

// The SQL Server side of a cursor: its connection with the session statements, and
// its closing.
void cursor_sqlserver(Process& p, int igene, int icursor, const std::string& nombrebd);
void close_cursor_sqlserver(Process& p, int igene, int icursor);
void free_area_handles_sqlserver(Process& p, int icursor);
// The connection of a cursor, opened again when it was never made or was lost: false
// (with the cursor's error and its sql.log entry) when the server cannot be reached.
bool ensure_sqlserver_connection(Process& p, int igene, int icursor);

bool exec_sqlserver(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc);
FetchOutcome fetch_sqlserver(Process& p, int igene, int icursor);
void diccio_sqlserver(Process& p, int igene, const WorkArea& a, DiccioEntries& out);
LookupOutcome sqlserver_first_row(Process& p, int igene, int icursor, const BoundQuery& query);
// Documents: the text-write calls on the call's second cursor, dbreadtext on the
// document cursor.
DocResult check_document_sqlserver(DocumentCall& c);
DocResult store_document_sqlserver(DocumentCall& c);
DocResult read_document_sqlserver(DocumentCall& c);
DocResult read_image_sqlserver(DocumentCall& c);

extern const ProductLayer sqlserver_layer;

}  // namespace ketu
