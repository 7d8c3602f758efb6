// Documents through DB-Library: a file goes into a text or image column with the
// text-write calls (dbwritetext, then dbmoretext in pieces read from the file) on a
// connection of the call's own, addressed by the text pointer and timestamp of the row
// the document cursor has just read; a column's value comes back with dbreadtext in
// pieces into the sink. The file is never held whole.
#include <climits>
#include <cstring>
#include <vector>

#include "db/sqlserver/call.h"
#include "module/host.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ketu {
namespace {

constexpr size_t STORE_PIECE = 8000;
constexpr size_t READ_PIECE = 16000;

// The cursor's error and serror for a failure the server sent no message for, with
// its sql.log entry.
DocResult fail(DocumentCall& c, const std::string& why) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  a->error = -1;
  std::snprintf(a->serror, sizeof a->serror, "%s", why.c_str());
  sql_log_entry(c.p, c.igene, bracketed_sql_line(a->ssql) + a->serror + "\n");
  return DocResult::failed;
}

// A DB-Library call that failed on the cursor's connection: the server's message is
// already the cursor's error (and in sql.log); without one, the library's.
DocResult library_failed(DocumentCall& c, int icursor, const char* call) {
  WorkArea* a = c.p.cursor[icursor].area;
  if (a->error == 0) report_library_error(c.p, c.igene, icursor, call);
  // The page learns the failure from the document cursor, whichever connection had it.
  if (icursor != c.icursor) {
    WorkArea* doc = c.p.cursor[c.icursor].area;
    doc->error = a->error;
    std::snprintf(doc->serror, sizeof doc->serror, "%s", a->serror);
    std::snprintf(doc->ssql, sizeof doc->ssql, "%s", a->ssql);
  }
  return DocResult::failed;
}

std::string no_row_text(const DocumentCall& c) {
  return strprintf("Ninguna fila de %s cumple la condicion (%s)", c.table.c_str(),
                   c.condition.c_str());
}

// The cursor's connection, made again if it was lost, ready for a statement: ssql
// holds sql and the error of an earlier one is gone. nullptr when the server cannot be
// reached (the cursor's error says why).
DBPROCESS* ready_connection(DocumentCall& c, int icursor, const std::string& sql) {
  WorkArea* a = c.p.cursor[icursor].area;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());
  if (!ensure_sqlserver_connection(c.p, c.igene, icursor)) return nullptr;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());
  a->error = 0;
  a->serror[0] = '\0';
  a->ncolumnas = -1;
  DBPROCESS* db = cursor_dbproc(a);
  dbcancel(db);
  return db;
}

// Sends the cursor's ssql and reads its first result.
RETCODE run_first_result(DBPROCESS* db, const WorkArea* a) {
  RETCODE rc = dbcmd(db, a->ssql);
  if (rc == SUCCEED) rc = dbsqlexec(db);
  if (rc == SUCCEED) rc = dbresults(db);
  return rc;
}

std::string select_text(const DocumentCall& c) {
  return "SELECT " + c.column + " FROM " + c.table + " WITH (NOLOCK) WHERE " + c.condition;
}

// Only text and image values have text pointers: dbtxptr and dbreadtext take any other
// value's bytes for a pointer (a varchar 'A1' read that way ends the worker).
bool text_column(DBPROCESS* db) {
  const int type = dbcoltype(db, 1);
  return type == SYBTEXT || type == SYBIMAGE || type == SYBNTEXT;
}

DocResult not_a_text_column(DocumentCall& c, DBPROCESS* db) {
  const int type = dbcoltype(db, 1);
  dbcancel(db);
  return fail(c, strprintf("La columna %s de %s no guarda documentos: no es de texto ni imagen "
                           "(tipo %d)",
                           c.column.c_str(), c.table.c_str(), type));
}

// The row to write into, read on the document cursor: its result stays pending, so
// that its text pointer and timestamp stay valid for the write. A NULL column has no
// text pointer: it gets the text AAA first, on that row only and only while it is NULL
// (placeholder says the update changed it), and the row is read again.
DocResult find_row(DocumentCall& c, DBPROCESS* db, bool& placeholder) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  slot_log1f(c.p, c.igene, "daxdb_graba_grafico1. sql=[%s]\n", a->ssql);
  for (int attempt = 0;; ++attempt) {
    if (run_first_result(db, a) != SUCCEED) return library_failed(c, c.icursor, "dbsqlexec");
    if (dbnumcols(db) < 1) return fail(c, no_row_text(c));
    if (!text_column(db)) return not_a_text_column(c, db);
    const STATUS row = dbnextrow(db);
    if (row == FAIL) return library_failed(c, c.icursor, "dbnextrow");
    if (row != REG_ROW) return fail(c, no_row_text(c));
    if (dbtxptr(db, 1) || c.file_size == 0) return DocResult::done;
    if (attempt > 0) return fail(c, "La columna " + c.column + " no tiene puntero de texto");
    dbcancel(db);
    const std::string select(a->ssql);
    std::snprintf(a->ssql, sizeof a->ssql, "UPDATE %s SET %s = 'AAA' WHERE %s AND %s IS NULL",
                  c.table.c_str(), c.column.c_str(), c.condition.c_str(), c.column.c_str());
    slot_log1f(c.p, c.igene, "daxdb_graba_grafico. sql=[%s]\n", a->ssql);
    const RETCODE rc = run_to_end(db, a->ssql);
    if (rc != SUCCEED || a->error != 0) return library_failed(c, c.icursor, "dbsqlexec");
    // No row changed: another call filled the column meanwhile; the row is read again.
    placeholder = dbcount(db) == 1;
    dbcancel(db);
    std::snprintf(a->ssql, sizeof a->ssql, "%s", select.c_str());
    slot_log1f(c.p, c.igene, "daxdb_graba_grafico. sql=[%s]\n", a->ssql);
  }
}

// A write that failed after the placeholder: the column is NULL again, as it was, on
// the row the placeholder went into and only while it still holds three bytes (a text
// and an image column compare with no one literal). The page learns the write's
// failure, not this statement's.
void undo_placeholder(DocumentCall& c, DBPROCESS* db) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  const int error = a->error;
  const std::string serror(a->serror), ssql(a->ssql);
  std::snprintf(a->ssql, sizeof a->ssql, "UPDATE %s SET %s = NULL WHERE %s AND DATALENGTH(%s) = 3",
                c.table.c_str(), c.column.c_str(), c.condition.c_str(), c.column.c_str());
  slot_log1f(c.p, c.igene, "daxdb_graba_grafico. sql=[%s]\n", a->ssql);
  if (!dbdead(db)) run_to_end(db, a->ssql);
  dbcancel(db);
  a->error = error;
  std::snprintf(a->serror, sizeof a->serror, "%s", serror.c_str());
  std::snprintf(a->ssql, sizeof a->ssql, "%s", ssql.c_str());
}

// An empty file: the column becomes an empty value (a text write of no bytes is not
// one DB-Library can send).
DocResult store_empty(DocumentCall& c, DBPROCESS* db) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  dbcancel(db);
  std::snprintf(a->ssql, sizeof a->ssql, "UPDATE %s SET %s = '' WHERE %s", c.table.c_str(),
                c.column.c_str(), c.condition.c_str());
  slot_log1(c.p, c.igene, "daxdb_graba_grafico. graba blanco ilen=0\n");
  slot_log1f(c.p, c.igene, "daxdb_graba_grafico. sql=[%s]\n", a->ssql);
  const RETCODE rc = run_to_end(db, a->ssql);
  if (rc != SUCCEED || a->error != 0) return library_failed(c, c.icursor, "dbsqlexec");
  dbcancel(db);
  return DocResult::done;
}

// The file's bytes after dbwritetext, in full pieces but the last, which is never
// empty; then the server's answer.
DocResult send_file(DocumentCall& c, int icursor, DBPROCESS* db) {
  char buf[STORE_PIECE];
  long long sent = 0;
  while (sent < c.file_size) {
    const size_t n = static_cast<size_t>(std::min<long long>(STORE_PIECE, c.file_size - sent));
    if (!read_whole_at(c.fd, buf, n, static_cast<off_t>(sent))) {
      // The bulk message is cut short: the server keeps the column as it was.
      const std::string why = errno ? std::strerror(errno) : "fichero acortado";
      dbcancel(db);
      return fail(c, strprintf("Imposible leer %s: %s (%lld de %lld bytes)", c.file.c_str(),
                               why.c_str(), sent, c.file_size));
    }
    if (dbmoretext(db, static_cast<DBINT>(n), reinterpret_cast<BYTE*>(buf)) != SUCCEED)
      return library_failed(c, icursor, "dbmoretext");
    sent += static_cast<long long>(n);
    slot_log1f(c.p, c.igene,
               n == STORE_PIECE ? "daxdb_graba_grafico.3 graba ilen=%d\n"
                                : "daxdb_graba_grafico.4 graba ilen=%d\n",
               static_cast<int>(n));
  }
  if (dbsqlok(db) != SUCCEED) return library_failed(c, icursor, "dbsqlok");
  RETCODE rc;
  while ((rc = dbresults(db)) == SUCCEED) dbcanquery(db);
  if (rc == FAIL || c.p.cursor[icursor].area->error != 0)
    return library_failed(c, icursor, "dbresults");
  slot_log1f(c.p, c.igene, "daxdb_graba_grafico. Leidos y grabados (%lld) caracteres\n", sent);
  return DocResult::done;
}

// The text write on the second cursor's connection, to the row the document cursor
// holds.
DocResult write_text(DocumentCall& c, DBPROCESS* row_db) {
  const std::string object = c.table + "." + c.column;
  DBPROCESS* db = ready_connection(c, c.second_cursor, "dbwritetext");
  if (!db) return library_failed(c, c.second_cursor, "dbopen");
  slot_log1f(c.p, c.igene, "daxdb_graba_grafico. cursor nuevo=%d - Inicia dbwrite [%s]\n",
             c.icursor, object.c_str());
  slot_log1(c.p, c.igene, "daxdb_graba_grafico. inicio dbwritetext\n");
  // DB-Library takes the object name as a mutable text.
  std::vector<char> name(object.begin(), object.end());
  name.push_back('\0');
  if (dbwritetext(db, name.data(), dbtxptr(row_db, 1), DBTXPLEN, dbtxtimestamp(row_db, 1), TRUE,
                  static_cast<DBINT>(c.file_size), nullptr) != SUCCEED)
    return library_failed(c, c.second_cursor, "dbwritetext");
  slot_log1(c.p, c.igene, "daxdb_graba_grafico. inicio dbsqlok\n");
  if (dbsqlok(db) != SUCCEED) return library_failed(c, c.second_cursor, "dbsqlok");
  slot_log1(c.p, c.igene, "daxdb_graba_grafico. inicio dbresults\n");
  if (dbresults(db) == FAIL) return library_failed(c, c.second_cursor, "dbresults");
  slot_log1f(c.p, c.igene, "daxdb_graba_grafico. Inicia apertura [%s]\n", c.file.c_str());
  const DocResult r = send_file(c, c.second_cursor, db);
  dbcancel(db);
  return r;
}

// No row with a value came: done when a row has the column NULL (an empty document), a
// failure when the key names no row, never an empty document then.
DocResult row_exists(DocumentCall& c, DBPROCESS* db) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  std::snprintf(a->ssql, sizeof a->ssql, "SELECT COUNT(*) FROM %s WITH (NOLOCK) WHERE %s",
                c.table.c_str(), c.condition.c_str());
  if (run_first_result(db, a) != SUCCEED) return library_failed(c, c.icursor, "dbsqlexec");
  DBINT rows = 0;
  const STATUS row = dbnextrow(db);
  if (row == FAIL) return library_failed(c, c.icursor, "dbnextrow");
  if (row == REG_ROW && dbdata(db, 1) && dbdatlen(db, 1) == sizeof rows)
    std::memcpy(&rows, dbdata(db, 1), sizeof rows);
  dbcancel(db);
  return rows > 0 ? DocResult::done : fail(c, no_row_text(c));
}

// The SELECT of the call's column, its rows' values into the sink one after the other,
// read with dbreadtext in pieces; tag names the reading in its traces, sql_trace (when
// given) traces the statement.
DocResult read_column(DocumentCall& c, const char* tag, const char* sql_trace) {
  // dbreadtext cannot take a NULL value (FreeTDS copies a length of -1): NULL rows,
  // which add nothing to the document, are left out, and row_exists tells a row whose
  // value is NULL from no row at all.
  DBPROCESS* db =
      ready_connection(c, c.icursor,
                       "SELECT " + c.column + " FROM " + c.table + " WITH (NOLOCK) WHERE " +
                           c.condition + " AND " + c.column + " IS NOT NULL");
  if (!db) return library_failed(c, c.icursor, "dbopen");
  WorkArea* a = c.p.cursor[c.icursor].area;
  if (sql_trace) slot_log1f(c.p, c.igene, sql_trace, a->ssql);
  if (run_first_result(db, a) != SUCCEED) return library_failed(c, c.icursor, "dbsqlexec");
  if (dbnumcols(db) < 1) {
    dbcancel(db);
    return fail(c, no_row_text(c));
  }
  if (!text_column(db)) return not_a_text_column(c, db);
  if (!c.to_page && std::strcmp(tag, "daxdb_lee_grafico") == 0)
    slot_log1f(c.p, c.igene, "daxdb_lee_grafico. Intenta abrir: %s\n", c.file.c_str());
  std::vector<char> buf(READ_PIECE);
  long long total = 0;
  bool any_row = false, sink_open = true;
  DocResult r = DocResult::done;
  for (;;) {
    const STATUS n = dbreadtext(db, buf.data(), static_cast<DBINT>(buf.size()));
    if (n == NO_MORE_ROWS) break;
    if (n < 0) {
      c.host.server_log("Error al recuperar la texto.\n");
      r = library_failed(c, c.icursor, "dbreadtext");
      break;
    }
    any_row = true;
    if (n == 0) continue;  // the end of one row's value: the next row's follows
    total += n;
    slot_log1f(c.p, c.igene, "%s. leido %lld\n", tag, total);
    // A sink that can take no more ends the handing on; the result is still read out.
    if (sink_open) sink_open = c.sink->write(buf.data(), static_cast<size_t>(n));
  }
  slot_log1f(c.p, c.igene, "%s. final lectura: %lld\n", tag, total);
  // After the last piece the result must be read to its end before the connection
  // takes anything else.
  if (r == DocResult::done) dbcanquery(db);
  dbcancel(db);
  if (r == DocResult::done && !any_row) return row_exists(c, db);
  return r;
}

}  // namespace

DocResult check_document_sqlserver(DocumentCall& c) {
  DBPROCESS* db = ready_connection(
      c, c.icursor, "SELECT " + c.column + " FROM " + c.table + " WITH (NOLOCK) WHERE 1 = 0");
  if (!db) return library_failed(c, c.icursor, "dbopen");
  WorkArea* a = c.p.cursor[c.icursor].area;
  if (run_first_result(db, a) != SUCCEED || a->error != 0)
    return library_failed(c, c.icursor, "dbsqlexec");
  if (dbnumcols(db) < 1 || !text_column(db)) return not_a_text_column(c, db);
  dbcancel(db);
  return DocResult::done;
}

DocResult store_document_sqlserver(DocumentCall& c) {
  DBPROCESS* db = ready_connection(c, c.icursor, select_text(c));
  if (!db) return library_failed(c, c.icursor, "dbopen");
  if (c.file_size > INT_MAX)
    return fail(c, strprintf("Documento demasiado grande para SQL Server (%lld bytes, maximo %d)",
                             c.file_size, INT_MAX));
  bool placeholder = false;
  DocResult r = find_row(c, db, placeholder);
  if (r == DocResult::done) r = c.file_size == 0 ? store_empty(c, db) : write_text(c, db);
  dbcancel(db);
  if (r != DocResult::done && placeholder) undo_placeholder(c, db);
  return r;
}

DocResult read_document_sqlserver(DocumentCall& c) {
  return read_column(
      c, c.function,
      c.to_page ? "daxdb_pantalla_grafico. sql=[%s]\n" : "daxdb_lee_grafico. sql=[%s]\n");
}

DocResult read_image_sqlserver(DocumentCall& c) {
  if (std::strcmp(c.function, "daxdb_grafico") != 0)
    return read_column(c, "daxdb_graficot", nullptr);
  const std::string trace = strprintf("daxdb_imagen. igene=%d  ejecuta: %%s\n", c.igene);
  return read_column(c, "daxdb_imagen", trace.c_str());
}

}  // namespace ketu
