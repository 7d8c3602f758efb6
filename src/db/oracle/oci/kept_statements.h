// Statements kept prepared on a connection of the call layer, with the rules of the
// ODBC product's kept statements (db/odbc/statement_cache.h): a plain SELECT without
// markers, seen before on the same connection, is executed from a statement handle
// prepared once instead of being parsed and planned again; a statement that may change
// the schema or the session drops what was kept; a text whose result has more than a
// thousand rows is never prepared; a kept statement that fails is dropped and the text
// run directly, as it always was.
//
// A cursor running a kept statement parks its own handle and works on the kept one
// until its next parse or its close, so everything the cursor does after the parse
// (describe, define, fetch) reads the kept statement's result; its columns are
// described from the result each time, so a table made again is read with its new shape.
// An entry serves one cursor at a time: another cursor running the same text meanwhile
// runs it directly.
//
// Calls: the caller holds the connection's call lock (where the driver needs calls
// serialised) around each of these, as around its own calls on the statement handle.
#pragma once

#include <sql.h>

#include <memory>
#include <string>

namespace ketu {

class StatementCache;
struct KeptStatement;

struct FreeStatementCache {
  void operator()(StatementCache* cache) const;  // frees its handles: before the disconnect
};
using KeptStatements = std::unique_ptr<StatementCache, FreeStatementCache>;

// The kept statements of a new connection: none when KETU_STATEMENT_CACHE is 0.
KeptStatements make_kept_statements();

// What a cursor holds of its connection's kept statements.
struct KeptHold {
  StatementCache* cache = nullptr;  // of the connection the entry belongs to
  KeptStatement* entry = nullptr;
  SQLHSTMT own = SQL_NULL_HSTMT;  // the cursor's own handle, parked meanwhile
};

// Runs text on its kept statement of the connection dbc: true when it ran, with stmt
// the kept handle (the cursor's own parked in hold). False when the text runs directly:
// not a plain SELECT, seen for the first time, in use by another cursor, or its kept
// form failed (then dropped, and the failure rolled back as a failed statement is).
// A session or schema statement drops the connection's kept statements here.
bool run_kept_statement(StatementCache* kept, SQLHDBC dbc, const std::string& text, KeptHold& hold,
                        SQLHSTMT& stmt);
// After a direct run of text on stmt: a big result is never prepared.
void note_direct_run(StatementCache* kept, const std::string& text, SQLHSTMT stmt);
// The cursor is done with its kept statement (its next parse, its close): the result is
// closed, the columns unbound, and stmt is the cursor's own handle again.
void give_back_kept_statement(KeptHold& hold, SQLHSTMT& stmt);

}  // namespace ketu
