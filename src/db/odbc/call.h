// The ODBC layer's own helpers over the driver manager: the shared ones (api.h, which
// includes the ODBC headers for the layer's files) and the process's connections.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "db/odbc/api.h"
#include "db/odbc/odbc.h"

namespace ketu {

struct Process;

// The process's connections, made on first use.
OdbcConnections& connections(Process& p);

// A new connection for the single-connection mode, on the process's connection string
// with the start-up options. Without one, the call that failed ("SQLAllocEnv",
// "SQLAllocConnect" or "SQLDriverConnect"), its result and the driver's first diagnostic
// record (when the database refused it).
struct SharedConnect {
  std::shared_ptr<SharedConnection> conn;
  const char* failed_call = nullptr;
  SQLRETURN rc = SQL_SUCCESS;
  DiagRecord why{};
};
SharedConnect connect_shared(OdbcConnections& c);

// A driver's message on one line: drivers break theirs ("...refused\n\tIs the server...").
std::string one_line(const std::string& message);

// Closes and frees a statement handle; returns the result of the free.
SQLRETURN free_statement(SQLHSTMT& stmt);
// A statement on a shared connection: a spare one when there is one.
SQLRETURN take_statement(SharedConnection* conn, SQLHSTMT& stmt);
// A released cursor's statement on the shared connection conn: its kept statement given
// back, then kept as a spare on conn (while conn is not lost) or freed.
void put_back_shared_statement(Process& p, int icursor, SharedConnection* conn, SQLHSTMT& stmt);
// Drops the per-cursor statement, kept statements and connection of a cursor number
// before it connects anew.
void drop_per_cursor_handles(Process& p, int igene, int icursor);
// The session statements of a cursor's opening (use, set dateformat...) on its statement.
void run_opening_statements(Process& p, int igene, int icursor, const std::string& nombrebd);

// A scope of calls on a cursor's statement: on the shared connection its statement
// belongs to they hold that connection's call lock (unless KETU_ODBC_SERIALIZE is 0), so
// no two threads are inside the driver on it at once. In the per-cursor mode each cursor
// has a connection of its own: no lock.
class ConnectionCalls {
 public:
  ConnectionCalls(Process& p, int icursor);
  explicit ConnectionCalls(SharedConnection* conn);

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace ketu
