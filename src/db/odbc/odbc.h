// The ODBC layer: the start-up connection in its two modes (one connection for the
// process, or one per cursor number), the ODBC side of a cursor, the statement and
// fetch branches with the description and binding of result columns, the dictionary,
// the bound lookups, and the diagnostics that become a cursor's error and sql.log
// entries. Its operations table is odbc_layer.
#pragma once

#include <sql.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/odbc/layer.h"
#include "db/odbc/statement_cache.h"
#include "db/product.h"

namespace ketu {

struct Process;

struct SharedConnect;

// The one connection of the single-connection mode, shared by the cursors whose
// statements live on it. When the server ends it, it is marked lost and the next
// statement makes a new one; each cursor moves to the new one at its next statement, and
// the old one (its spare and kept statements with it) is freed by the last cursor that
// leaves it, so no thread ever finds a handle freed under it.
struct SharedConnection {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;

  // Whether the calls on it take call_lock, one thread at a time: drivers keep the
  // connection's statements in lists of their own without a lock (the SQLite driver
  // does), and the driver manager adds none; psqlODBC locks for itself but crashes when
  // the server ends the connection under calls of several threads. KETU_ODBC_SERIALIZE 0
  // runs them concurrently.
  bool serialized = false;
  std::mutex call_lock;

  // The server ended it (a restart, an administrator): nothing new starts on it.
  std::atomic<bool> lost{false};

  // Statements that released cursors gave back, closed and with nothing bound, for the
  // next openings: on a small page, allocating and freeing a statement costs the driver
  // more than running it.
  static constexpr size_t MAX_SPARE_STATEMENTS = 16;
  std::mutex spare_lock;  // guards spare_statements
  std::vector<SQLHSTMT> spare_statements;

  // The statements kept prepared on it.
  std::unique_ptr<StatementCache> cache;

  std::mutex* connect_lock = nullptr;  // the process's, held as it disconnects
  ~SharedConnection();
};

class OdbcConnections {
 public:
  int abierto_odbc = 0;
  // Single-connection mode: the connection new statements run on, replaced under
  // shared_lock when it is lost (see SharedConnection).
  std::mutex shared_lock;
  std::shared_ptr<SharedConnection> shared;
  std::string dsn;  // its connection string, to connect again
  bool serialize_shared = true;  // KETU_ODBC_SERIALIZE as start-up read it
  // One thread makes it again at a time, outside shared_lock; the others wait for that
  // try and take its outcome, so that a server that does not answer holds each statement
  // one login timeout at most, not one for every thread before it.
  bool connecting = false;
  std::condition_variable connected;
  std::shared_ptr<const SharedConnect> last_try;
  std::vector<SQLHENV> genv;  // per-cursor mode, one entry per cursor number
  std::vector<SQLHDBC> ghdbc;
  std::string gdsn;

  // Held around a cursor's own connect and disconnect: drivers change process-wide state
  // as they do (psqlODBC sets the locale, the SQLite driver loads and unloads
  // libraries), which two threads must never do at once.
  std::mutex connect_lock;

  // Per cursor number, touched only by the holder of the number: the shared connection
  // its statement handle belongs to, whether its own kept connection (per-cursor mode)
  // was lost, and the database its opening named, for the session statements of a
  // connection made again.
  struct CursorConnection {
    std::shared_ptr<SharedConnection> shared;
    bool lost = false;
    std::string database;
  };
  std::vector<CursorConnection> on;

  // Per cursor number, on its kept connection: the statement its last release gave back,
  // closed and with nothing bound, for the next opening of that number. Allocating and
  // freeing a statement takes the driver manager's process-wide handle lock and costs
  // more than a small page's statement; only the holder of the number touches its entry.
  std::vector<SQLHSTMT> gstmt;

  // The statements kept prepared on each kept per-cursor connection (made with it,
  // dropped before it disconnects); the single connection's live in SharedConnection.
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

// The shared connection the cursor's statement handle belongs to (single-connection
// mode), or null.
SharedConnection* shared_connection_of(const OdbcConnections& c, int icursor);

// Before a statement on the cursor: a cursor whose connection was lost (or never made)
// is put on a connection made again, with its session statements. False when none can
// be made now: the cursor's error and serror say why and sql.log has the driver's reason.
bool ready_for_statement(Process& p, int igene, int icursor);
// After a failed call on the cursor: a failure that says the connection is gone (class
// 08, or the driver's SQL_ATTR_CONNECTION_DEAD) marks it lost.
void note_connection_failure(Process& p, int icursor, bool link_failure);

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
