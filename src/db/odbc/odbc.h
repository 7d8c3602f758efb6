// The ODBC layer: the start-up connection in its two modes (one connection for the
// process, or one per cursor number), the ODBC side of a cursor, the statement and
// fetch branches with the description and binding of result columns, the dictionary,
// the bound lookups, and the diagnostics that become a cursor's error and sql.log
// entries. Its operations table is odbc_layer.
#pragma once

#include <sql.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/odbc/layer.h"
#include "db/odbc/statement_cache.h"
#include "db/product.h"

namespace ketu {

struct Process;

class OdbcConnections {
 public:
  int abierto_odbc = 0;
  SQLHENV henv = SQL_NULL_HENV;  // single-connection mode
  SQLHDBC hdbc = SQL_NULL_HDBC;
  std::vector<SQLHENV> genv;  // per-cursor mode, one entry per cursor number
  std::vector<SQLHDBC> ghdbc;
  std::string gdsn;

  // Whether the calls on the single connection take call_lock, one thread at a time: its
  // driver keeps the connection's statements in lists of its own without a lock (the
  // SQLite driver does), and the driver manager adds none. Drivers known to lock for
  // themselves (psqlODBC) stay concurrent; KETU_ODBC_SERIALIZE decides for any driver.
  bool serialized = false;
  std::mutex call_lock;

  // Held around a cursor's own connect and disconnect: drivers change process-wide state
  // as they do (psqlODBC sets the locale, the SQLite driver loads and unloads
  // libraries), which two threads must never do at once.
  std::mutex connect_lock;

  // Statements of the single connection that released cursors gave back, closed and
  // with nothing bound, for the next openings: on a small page, allocating and freeing
  // a statement costs the driver more than running it.
  static constexpr size_t MAX_SPARE_STATEMENTS = 16;
  std::mutex spare_lock;  // guards spare_statements
  std::vector<SQLHSTMT> spare_statements;

  // Per cursor number, on its kept connection: the statement its last release gave back,
  // closed and with nothing bound, for the next opening of that number. Allocating and
  // freeing a statement takes the driver manager's process-wide handle lock and costs
  // more than a small page's statement; only the holder of the number touches its entry.
  std::vector<SQLHSTMT> gstmt;

  // The statements kept prepared on each connection: the single connection's, and one
  // cache per kept per-cursor connection (made with it, dropped before it disconnects).
  std::unique_ptr<StatementCache> shared_cache;
  std::vector<std::unique_ptr<StatementCache>> gcache;

  // Per cursor number: the kept statement its last statement ran on (then the work
  // area's hstmt is that statement's, and own is the cursor's own handle), given back
  // before the cursor's next statement or its release.
  struct CursorKept {
    KeptStatement* entry = nullptr;
    StatementCache* cache = nullptr;
    SQLHSTMT own = SQL_NULL_HSTMT;
  };
  std::vector<CursorKept> kept;
};

// abrir_bd_odbc: the start-up connection (fatal on failure in the single mode).
void abrir_bd_odbc(Process& p);

// The ODBC side of a new cursor: the per-cursor connection when that mode is on, the
// statement handle, and the session statements.
void cursor_odbc(Process& p, int igene, int icursor, const std::string& nombrebd);
// The ODBC part of a cursor's release (only with icerrarcur 1).
void close_cursor_odbc(Process& p, int igene, int icursor);
// Lets go of a released cursor's statement: a statement of the single connection is
// kept for the next opening, one of a kept per-cursor connection for the next opening of
// its number; one of a connection dropped at release is freed.
void drop_cursor_statement(Process& p, int icursor, SQLHSTMT& stmt);

// A kept statement the cursor's last statement ran on goes back to its cache (its
// result closed) and the cursor's own statement handle is its hstmt again. The caller
// holds the connection's calls (ConnectionCalls).
void give_back_kept_statement(Process& p, int icursor);

// The statement handle of an area about to be freed.
void free_area_handles_odbc(Process& p, int icursor);

// The daxdb_exec branch: the statement run and its result described; false leaves the
// cursor's error and serror.
bool exec_odbc(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc);
// The daxdb_fetch branch.
FetchOutcome fetch_odbc(Process& p, int igene, int icursor);
// The daxdb_diccio entries.
void diccio_odbc(Process& p, int igene, const WorkArea& a, DiccioEntries& out);
// The first row of a bound query, its values read whole with SQLGetData.
LookupOutcome odbc_first_row(Process& p, int igene, int icursor, const BoundQuery& query);

// Documents: the file into the column of the row (a data-at-execution parameter fed
// in pieces), and the column's value into the call's sink (SQLGetData in pieces).
DocResult check_document_odbc(DocumentCall& c);
DocResult store_document_odbc(DocumentCall& c);
DocResult read_document_odbc(DocumentCall& c);

// describe_odbc_cursor: names and binds the ncol result columns. False when the result
// has more columns than a cursor holds (the cursor's error then says so).
bool describe_odbc_cursor(Process& p, int igene, int icursor);

// Obtener_odbc_error: the cursor's error and serror from the statement's diagnostic
// records, and their sql.log entries.
void Obtener_odbc_error(Process& p, int igene, int icursor, const char* call);

// A session statement (use, set dateformat...) is about to run on the cursor's
// connection: its kept statements may have to go (see statement_cache.h).
void note_session_statement(Process& p, int icursor, const std::string& sql);

// Runs a session statement (use, set dateformat...) on the cursor, reporting failures.
void run_session_statement(Process& p, int igene, int icursor, const std::string& sql);

// In a forked child: the parent's handles are left alone (freeing them would speak on
// the parent's sockets) and forgotten.
void forget_inherited_connections(Process& p);

}  // namespace ketu
