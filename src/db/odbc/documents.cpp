// Documents through ODBC: a file goes into a column as a data-at-execution parameter,
// fed from the file in pieces; a column's value comes back with SQLGetData in pieces,
// as binary data. Neither way ever holds the whole document.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "db/odbc/call.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ketu {
namespace {

constexpr size_t STORE_PIECE = 8000;
constexpr size_t READ_PIECE = 64 * 1024;

// The cursor's error and serror for a failure the driver did not report, with its
// sql.log entry.
DocResult fail(DocumentCall& c, const std::string& why) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  a->error = -1;
  std::snprintf(a->serror, sizeof a->serror, "%s", why.c_str());
  sql_log_entry(c.p, c.igene, bare_sql_line(a->ssql) + a->serror + "\n");
  return DocResult::failed;
}

DocResult driver_failed(DocumentCall& c, const char* call) {
  Obtener_odbc_error(c.p, c.igene, c.icursor, call);
  return DocResult::failed;
}

// The statement of the cursor made ready for a new one; ssql holds sql.
SQLHSTMT prepare_cursor(DocumentCall& c, const std::string& sql) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());
  a->error = 0;
  a->serror[0] = '\0';
  a->ncol = 0;
  if (!ready_for_statement(c.p, c.igene, c.icursor)) return SQL_NULL_HSTMT;
  {
    ConnectionCalls calls(c.p, c.icursor);
    give_back_kept_statement(c.p, c.icursor);
  }
  SQLHSTMT stmt = a->hstmt;
  if (stmt) {
    SQLCancel(stmt);
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_UNBIND);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  }
  return stmt;
}

DocResult no_connection(DocumentCall& c) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  if (a->error != 0) return DocResult::failed;  // a connection made again was refused: why
  a->error = -1;
  std::snprintf(a->serror, sizeof a->serror, "Error: SQLExecDirect\nCursor sin conexion ODBC\n");
  return DocResult::failed;
}

std::string no_row_text(const DocumentCall& c) {
  return strprintf("Ninguna fila de %s cumple la condicion (%s)", c.table.c_str(),
                   c.condition.c_str());
}

// The SQL type the column declares, so that the parameter reaches it as the driver
// expects it (psqlODBC takes a long binary parameter for a large object, not a bytea).
// Also finds a missing table or column before any data moves: 0 after such a failure.
SQLSMALLINT column_type(DocumentCall& c, SQLHSTMT stmt) {
  const std::string probe = "SELECT " + c.column + " FROM " + c.table + " WHERE 1 = 0";
  std::snprintf(c.p.cursor[c.icursor].area->ssql, MAX_STATEMENT, "%s", probe.c_str());
  SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(probe.c_str())),
                               static_cast<SQLINTEGER>(probe.size()));
  if (!odbc_ok(rc) && rc != SQL_NO_DATA) {
    Obtener_odbc_error(c.p, c.igene, c.icursor, "SQLExecDirect");
    return 0;
  }
  SQLSMALLINT type = SQL_UNKNOWN_TYPE;
  SQLDescribeCol(stmt, 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
  SQLFreeStmt(stmt, SQL_CLOSE);
  switch (type) {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
      return type;
    default:
      return SQL_LONGVARBINARY;
  }
}

// Whether a column of that type and size holds a document: a long or binary one, or a
// character one without a bound (varchar(max), as drivers describe it).
bool document_type(SQLSMALLINT type, SQLULEN size) {
  switch (type) {
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_LONGVARBINARY:
    case SQL_BINARY:
    case SQL_VARBINARY:
      return true;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      return size == 0 || size > 8000;
    default:
      return false;
  }
}

// The file's bytes for the parameter the driver asks for: every piece full but the
// last, which is never empty (the drivers take an empty last piece for NULL).
DocResult put_file(DocumentCall& c, SQLHSTMT stmt) {
  Process& p = c.p;
  char buf[STORE_PIECE];
  long long sent = 0;
  while (sent < c.file_size) {
    const size_t n = static_cast<size_t>(std::min<long long>(STORE_PIECE, c.file_size - sent));
    if (!read_whole_at(c.fd, buf, n, static_cast<off_t>(sent))) {
      SQLCancel(stmt);
      return fail(c,
                  strprintf("Imposible leer %s: %s (%lld de %lld bytes)", c.file.c_str(),
                            errno ? std::strerror(errno) : "fichero acortado", sent, c.file_size));
    }
    SQLRETURN rc = SQLPutData(stmt, buf, static_cast<SQLLEN>(n));
    if (!odbc_ok(rc)) {
      driver_failed(c, "SQLPutData");
      SQLCancel(stmt);
      return DocResult::failed;
    }
    sent += static_cast<long long>(n);
    slot_log1f(p, c.igene,
               sent < c.file_size ? "daxdb_graba_grafico.1 graba ilen=%d\n"
                                  : "daxdb_graba_grafico.2 graba ilen=%d\n",
               static_cast<int>(n));
  }
  return DocResult::done;
}

}  // namespace

DocResult check_document_odbc(DocumentCall& c) {
  const std::string probe = "SELECT " + c.column + " FROM " + c.table + " WHERE 1 = 0";
  SQLHSTMT stmt = prepare_cursor(c, probe);
  if (!stmt) return no_connection(c);
  WorkArea* a = c.p.cursor[c.icursor].area;
  SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(a->ssql),
                               static_cast<SQLINTEGER>(probe.size()));
  if (!odbc_ok(rc) && rc != SQL_NO_DATA) return driver_failed(c, "SQLExecDirect");
  SQLSMALLINT type = SQL_UNKNOWN_TYPE;
  SQLULEN size = 0;
  rc = SQLDescribeCol(stmt, 1, nullptr, 0, nullptr, &type, &size, nullptr, nullptr);
  SQLFreeStmt(stmt, SQL_CLOSE);
  if (!odbc_ok(rc)) return driver_failed(c, "SQLDescribeCol");
  if (!document_type(type, size))
    return fail(c, strprintf("La columna %s de %s no guarda documentos: no es de texto ni binaria "
                             "larga (tipo %d, %lu)",
                             c.column.c_str(), c.table.c_str(), static_cast<int>(type),
                             static_cast<unsigned long>(size)));
  return DocResult::done;
}

DocResult store_document_odbc(DocumentCall& c) {
  Process& p = c.p;
  const std::string sql = "UPDATE " + c.table + " SET " + c.column + " = ? WHERE " + c.condition;
  SQLHSTMT stmt = prepare_cursor(c, sql);
  if (!stmt) return no_connection(c);
  const SQLSMALLINT type = column_type(c, stmt);
  if (type == 0) return DocResult::failed;
  WorkArea* a = p.cursor[c.icursor].area;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());

  // An empty file is a zero-length value, given at once: no piece to put.
  static char no_bytes = 0;
  SQLLEN indicator = c.file_size > 0 ? SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(c.file_size)) : 0;
  SQLPOINTER token = c.file_size > 0 ? static_cast<SQLPOINTER>(&c) : &no_bytes;
  SQLRETURN rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY, type,
                                  static_cast<SQLULEN>(c.file_size > 0 ? c.file_size : 1), 0, token,
                                  0, &indicator);
  if (!odbc_ok(rc)) return driver_failed(c, "SQLBindParameter");
  // The parameter points into this frame: it is unbound on every way out.
  auto unbound = [stmt](DocResult r) {
    SQLCancel(stmt);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    return r;
  };
  slot_log1f(p, c.igene, "daxdb_lee_grafico. sql=[%s]\n", a->ssql);
  const char* step = "SQLExecDirect";
  rc =
      SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(a->ssql), static_cast<SQLINTEGER>(sql.size()));
  slot_log1f(p, c.igene, "daxdb_exec. cursor_odbc=(%d) rc=%d  sql=(%d,%d,%d,%d) [%s]\n", c.icursor,
             rc, 0, 1, 100, -1, a->ssql);
  if (rc == SQL_NEED_DATA) {
    SQLPOINTER asked = nullptr;
    step = "SQLParamData";
    rc = SQLParamData(stmt, &asked);
    if (rc == SQL_NEED_DATA) {
      if (put_file(c, stmt) != DocResult::done) return unbound(DocResult::failed);
      slot_log1(p, c.igene, "daxdb_graba_grafico. antes SQLParamData\n");
      rc = SQLParamData(stmt, &asked);
      slot_log1f(p, c.igene, "daxdb_graba_grafico. despues SQLParamData. rc=%d\n", rc);
    }
  }
  if (!odbc_ok(rc) && rc != SQL_NO_DATA) return unbound(driver_failed(c, step));
  SQLLEN rows = -1;
  if (rc != SQL_NO_DATA) SQLRowCount(stmt, &rows);
  slot_log1(p, c.igene, "daxdb_graba_grafico. antes SQLCancel.\n");
  unbound(DocResult::done);
  // A searched update that found no row stored nothing.
  if (rc == SQL_NO_DATA || rows == 0) return fail(c, no_row_text(c));
  // The row count was checked before: only rows added meanwhile make more, and the page
  // must not take that for the one document it asked for.
  if (rows > 1)
    return fail(c, strprintf("La condicion (%s) de %s cumplia %lld filas al guardar",
                             c.condition.c_str(), c.table.c_str(), static_cast<long long>(rows)));
  return DocResult::done;
}

DocResult read_document_odbc(DocumentCall& c) {
  Process& p = c.p;
  const bool page = c.to_page;
  const std::string sql = "SELECT " + c.column + " FROM " + c.table +
                          (c.table_hint ? " WITH (NOLOCK)" : "") + " WHERE " + c.condition;
  SQLHSTMT stmt = prepare_cursor(c, sql);
  if (!stmt) return no_connection(c);
  WorkArea* a = p.cursor[c.icursor].area;
  slot_log1f(p, c.igene, "%s. sql=[%s]\n", c.function, a->ssql);
  SQLRETURN rc =
      SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(a->ssql), static_cast<SQLINTEGER>(sql.size()));
  slot_log1f(p, c.igene,
             page ? "daxdb_pantalla_grafico. daxdb_exec. cursor_odbc=(%d) rc=%d  "
                    "sql=(%d,%d,%d,%d) [%s]\n"
                  : "daxdb_lee_grafico. SQLExecDirect. cursor_odbc=(%d) rc=%d  "
                    "sql=(%d,%d,%d,%d) [%s]\n",
             c.icursor, rc, 0, 1, 100, -1, a->ssql);
  if (!odbc_ok(rc) && rc != SQL_NO_DATA) {
    slot_log1(p, c.igene, "daxdb_lee_grafico. SQLExecDirect. ERROR.\n");
    return driver_failed(c, "SQLExecDirect");
  }
  rc = SQLFetch(stmt);
  slot_log1f(p, c.igene, "daxdb_lee_grafico. SQLFetch. cursor_odbc=(%d) rc=%d  sql=(%d,%d,%d,%d)\n",
             c.icursor, rc, 0, 1, 100, -1);
  if (rc == SQL_NO_DATA) {
    SQLFreeStmt(stmt, SQL_CLOSE);
    return fail(c, no_row_text(c));
  }
  if (!odbc_ok(rc)) {
    slot_log1(p, c.igene, "daxdb_lee_grafico. SQLFetch. ERROR.\n");
    driver_failed(c, "SQLFetch");
    SQLFreeStmt(stmt, SQL_CLOSE);
    return DocResult::failed;
  }
  // Binary data always: the default type would turn a blob into hexadecimal text.
  char probe = 0;
  SQLLEN total = 0;
  rc = SQLGetData(stmt, 1, SQL_C_BINARY, &probe, 0, &total);
  slot_log1f(p, c.igene,
             page ? "daxdb_pantalla_grafico. tamanyo requerido %d  rc=%d\n"
                  : "daxdb_lee_grafico. SQLGetData. tamanyo requerido2 %d rc=%d\n",
             static_cast<int>(total), rc);
  long long count = 0;
  DocResult result = DocResult::done;
  // NULL is an empty document.
  if (odbc_ok(rc) && total != SQL_NULL_DATA && total != 0) {
    std::vector<char> buf(READ_PIECE);
    for (;;) {
      SQLLEN length = 0;
      rc = SQLGetData(stmt, 1, SQL_C_BINARY, buf.data(), static_cast<SQLLEN>(buf.size()), &length);
      if (rc == SQL_NO_DATA) break;
      if (!odbc_ok(rc)) {
        result = driver_failed(c, "SQLGetData");
        break;
      }
      if (length == SQL_NULL_DATA) break;
      const size_t got = length == SQL_NO_TOTAL || length > static_cast<SQLLEN>(buf.size())
                             ? buf.size()
                             : static_cast<size_t>(length);
      count += static_cast<long long>(got);
      if (page) {
        slot_log1f(p, c.igene, "daxdb_pantalla_grafico. leido %lld\n", count);
      } else {
        slot_log1f(p, c.igene, "daxdb_lee_grafico. SQLGetData. leido %lld  rc=%d [%d,%d,%d]\n",
                   count, rc, 0, 1, 100);
      }
      if (!c.sink->write(buf.data(), got)) break;
      if (rc == SQL_SUCCESS) break;  // the last piece
    }
  } else if (!odbc_ok(rc) && rc != SQL_NO_DATA) {
    result = driver_failed(c, "SQLGetData");
  }
  slot_log1f(p, c.igene, "daxdb_lee_grafico. final lectura: %lld\n", count);
  SQLFreeStmt(stmt, SQL_CLOSE);
  return result;
}

}  // namespace ketu
