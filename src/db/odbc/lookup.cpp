// The ODBC side of a bound lookup: the values bound as parameters, the first row read
// whole with SQLGetData.
#include <cstring>

#include "db/odbc/call.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {
namespace {

// A column of the current row as character text, however long.
std::string column_text(SQLHSTMT stmt, SQLUSMALLINT column) {
  std::string out;
  char piece[4096];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
    if (!odbc_ok(rc) || indicator == SQL_NULL_DATA) break;
    // A piece that filled the buffer ends in its terminator; the last one holds
    // exactly what the indicator says.
    const size_t room = sizeof piece - 1;
    size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room)
                     ? room
                     : static_cast<size_t>(indicator);
    out.append(piece, got);
    if (rc == SQL_SUCCESS) break;
  }
  out.resize(trim_right_blanks(out).size());
  return out;
}

}  // namespace

LookupOutcome odbc_first_row(Process& p, int igene, int icursor, const BoundQuery& query) {
  WorkArea* a = p.cursor[icursor].area;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", query.sql.c_str());
  a->ncol = 0;
  LookupOutcome out;
  if (!ready_for_statement(p, igene, icursor)) {
    out.exec_rc = SQL_ERROR;
    return out;
  }
  ConnectionCalls calls(p, icursor);
  give_back_kept_statement(p, icursor);
  SQLHSTMT stmt = a->hstmt;
  if (!stmt) {
    out.exec_rc = SQL_INVALID_HANDLE;
    return out;
  }
  // Whatever an earlier statement of the cursor left: its results, bindings and
  // parameters.
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_UNBIND);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  std::vector<SQLLEN> lengths(query.params.size());
  for (size_t i = 0; i < query.params.size(); ++i) {
    const std::string& value = query.params[i];
    lengths[i] = static_cast<SQLLEN>(value.size());
    SQLRETURN rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                    SQL_C_CHAR, SQL_VARCHAR, value.empty() ? 1 : value.size(), 0,
                                    const_cast<char*>(value.data()),
                                    static_cast<SQLLEN>(value.size()), &lengths[i]);
    if (!odbc_ok(rc)) {
      Obtener_odbc_error(p, igene, icursor, "SQLBindParameter");
      out.exec_rc = rc;
      return out;
    }
  }
  SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(a->ssql), SQL_NTS);
  out.exec_rc = rc;
  if (odbc_ok(rc) || rc == SQL_NO_DATA) {
    SQLSMALLINT ncol = 0;
    SQLNumResultCols(stmt, &ncol);
    rc = ncol > 0 ? SQLFetch(stmt) : SQL_NO_DATA;
    out.fetch_rc = rc;
    if (odbc_ok(rc)) {
      out.row.emplace();
      for (SQLSMALLINT c = 1; c <= ncol; ++c) out.row->push_back(column_text(stmt, c));
    } else if (rc != SQL_NO_DATA) {
      Obtener_odbc_error(p, igene, icursor, "SQLFetch");
    }
  } else {
    Obtener_odbc_error(p, igene, icursor, "SQLExecDirect");
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  return out;
}

}  // namespace ketu
