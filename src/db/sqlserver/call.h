// The SQL Server layer's own helpers over DB-Library: the only header of the layer that
// includes the library's headers for the others, the process's session, and the
// conversion of a column value to text.
#pragma once

// clang-format off
#include <sybfront.h>
#include <sybdb.h>
// clang-format on

#include <string>

#include "db/cursor_table.h"
#include "db/sqlserver/sqlserver.h"

namespace ketu {

struct Process;

// The process's session, made on first use.
SqlServerSession& sqlserver_session(Process& p);

inline DBPROCESS* cursor_dbproc(const WorkArea* a) {
  return a ? static_cast<DBPROCESS*>(a->dbproc) : nullptr;
}
// A handle as the traces show it.
inline long handle_value(const void* h) {
  return static_cast<long>(reinterpret_cast<intptr_t>(h));
}

// The handlers, installed at start-up for the process they report into.
extern Process* handler_process;
int sqlserver_message_handler(DBPROCESS* dbproc, DBINT number, int state, int severity, char* text,
                              char* server, char* procedure, int line);
int sqlserver_error_handler(DBPROCESS* dbproc, int severity, int dberr, int oserr, char* dberrstr,
                            char* oserrstr);

// The text of what the handlers last saw on this thread (server messages and library
// errors, joined), for the lines that say why a connection could not be made; emptied
// by take_library_text.
std::string take_library_text();
void forget_library_text();

// Runs one statement to its end on a connection, its results discarded; the result of
// the execution (SUCCEED, or FAIL with the message handler's error on the cursor).
RETCODE run_to_end(DBPROCESS* dbproc, const char* sql);

// Converts a column value to text into out (capacity bytes, the terminator included);
// the length of the text, or -1 when it cannot be converted.
int convert_to_text(DBPROCESS* dbproc, int type, const BYTE* data, DBINT length, char* out,
                    int capacity);

// The sql.log entry of a DB-Library error the server sent no message for (a lost
// connection), and the cursor's error and serror from it.
void report_library_error(Process& p, int igene, int icursor, const char* call);

}  // namespace ketu
