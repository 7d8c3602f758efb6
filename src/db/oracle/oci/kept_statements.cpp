#include "db/oracle/oci/kept_statements.h"

#include <sqlext.h>

#include "db/odbc/api.h"
#include "db/odbc/statement_cache.h"

namespace ketu {

void FreeStatementCache::operator()(StatementCache* cache) const {
  delete cache;
}

KeptStatements make_kept_statements() {
  const size_t capacity = statement_cache_capacity();
  return KeptStatements(capacity > 0 ? new StatementCache(capacity) : nullptr);
}

namespace {

void note_big_result(StatementCache& kept, const std::string& text, SQLHSTMT stmt) {
  SQLLEN rows = 0;
  if (odbc_ok(SQLRowCount(stmt, &rows)) && rows > StatementCache::BIG_RESULT)
    kept.note_big_result(text);
}

}  // namespace

bool run_kept_statement(StatementCache* kept, SQLHDBC dbc, const std::string& text, KeptHold& hold,
                        SQLHSTMT& stmt) {
  if (!kept) return false;
  switch (statement_kind(text)) {
    case StatementKind::neutral:
      return false;
    case StatementKind::session:
      kept->session_statement(text);
      return false;
    case StatementKind::keepable:
      break;
  }
  KeptStatement* k = kept->take(text);
  if (!k) return false;
  if (!k->stmt) {
    // Its second run: prepared on a handle of its own.
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!odbc_ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) {
      kept->give_back(k, false);
      return false;
    }
    k->stmt = h;
    if (!odbc_ok(SQLPrepare(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                            static_cast<SQLINTEGER>(text.size())))) {
      kept->give_back(k, false);
      return false;
    }
  }
  const SQLRETURN rc = SQLExecute(k->stmt);
  if (!odbc_ok(rc) && rc != SQL_NO_DATA) {
    // The schema changed under it, or the driver refused: the direct run says what is
    // wrong, if anything. A database that aborts the transaction at an error
    // (PostgreSQL) must first take it back, as after any failed statement.
    SQLFreeStmt(k->stmt, SQL_CLOSE);
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    kept->give_back(k, false);
    return false;
  }
  note_big_result(*kept, text, k->stmt);
  hold.cache = kept;
  hold.entry = k;
  hold.own = stmt;
  stmt = k->stmt;
  return true;
}

void note_direct_run(StatementCache* kept, const std::string& text, SQLHSTMT stmt) {
  if (kept) note_big_result(*kept, text, stmt);
}

void give_back_kept_statement(KeptHold& hold, SQLHSTMT& stmt) {
  if (!hold.entry) return;
  const bool closed = odbc_ok(SQLFreeStmt(hold.entry->stmt, SQL_CLOSE));
  // The next cursor binds its own variables; none of this one's stay behind.
  SQLFreeStmt(hold.entry->stmt, SQL_UNBIND);
  hold.cache->give_back(hold.entry, closed);
  stmt = hold.own;
  hold = {};
}

}  // namespace ketu
