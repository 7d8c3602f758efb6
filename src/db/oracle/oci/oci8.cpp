/*
 * Moves BLOBs in and out of one row's column over ODBC, behind calls shaped like Oracle's OCI.
 * Executing a prepared SELECT with a defined locator points that locator at a table, column and
 * condition, from which the length, read and write calls build their own SQL. A transfer spans
 * several calls: the locator carries its ODBC statement and byte counts from piece to piece, and
 * end_transfer puts it back to rest. The dialect chosen at logon decides between streams and
 * ranges for reads, and streams and a staging table for writes. Failures are recorded in the
 * caller's OCIError, where OCIErrorGet finds them.
 */
#include "db/oracle/oci/oci8.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "db/odbc/api.h"
#include "db/oracle/oci/lob_dialect.h"
#include "db/oracle/oci/logon.h"
#include "platform/text.h"

namespace ketu::oci8 {

// Holds no state; the calls that take it only check that the pointer is not null.
struct OCIEnv {};

// Keeps one failure at a time. Calls that are given one clear it after their argument checks, so
// its content belongs to the last call that got that far.
struct OCIError {
  int code = 0;  // 0: no failure recorded
  std::string text;
  // Set after failure() has run, because failure() resets it.
  bool lost_connection = false;
};

// One connection and the SQL dialect derived from the server's name at logon. LOB statements and
// transaction ends run on its dbc.
struct OCISvcCtx {
  OdbcLogon logon;
  LobDialect dialect = LobDialect::oracle;
};

// Names a column by text rather than by a server-side handle, so each operation finds the row
// again through the condition. It owns hstmt while a transfer is under way.
struct OCILobLocator {
  // The column of the row the defining SELECT found.
  std::string table, column, condition;
  // True only after a SELECT found the row; reads, writes and length queries are refused while it
  // is false.
  bool pointed = false;
  // A transfer under way: the statement that streams it, how much it moves in all and
  // how much has moved.
  enum class Transfer { none, writing, reading } transfer = Transfer::none;
  SQLHSTMT hstmt = SQL_NULL_HSTMT;
  // A transfer is complete when done reaches total. In a read, done == 0 also marks the first
  // piece.
  unsigned long long total = 0, done = 0;
  unsigned long long stage = 0;  // the pieces a staged write has put on the server
  SQLLEN indicator = 0;          // the data-at-execution parameter's, alive until its last piece
};

// Only text and a borrowed locator: the ODBC statement is made and freed within OCIStmtExecute, so
// none outlives the call.
struct OCIStmt {
  std::string text;
  OCILobLocator* define = nullptr;
};

namespace {

// Returns OCI_ERROR so that callers can record and return in one expression. A code of 0 is stored
// as -1, since 0 means that no failure is recorded.
int failure(OCIError* errhp, int code, std::string text) {
  if (errhp) {
    errhp->code = code != 0 ? code : -1;
    errhp->text = std::move(text);
    errhp->lost_connection = false;
  }
  return OCI_ERROR;
}

// The first diagnostic record of the handle, as the failure of the call.
int driver_failure(OCIError* errhp, SQLSMALLINT type, SQLHANDLE handle, const char* call) {
  // The record has to be read while the handle still exists, so callers free a failed statement
  // only after this function has returned.
  DiagRecord d = diagnostic(type, handle, 1);
  if (!odbc_ok(d.rc)) return failure(errhp, -1, strprintf("%s failed", call));
  // The text joins SQLSTATE and message, as in "08S01 ...". That state begins with 08 and so
  // counts as a lost connection; "42000" does not.
  failure(errhp, d.native != 0 ? static_cast<int>(d.native) : -1, d.state + " " + d.message);
  // Class 08: the connection is gone (or never was).
  if (errhp) errhp->lost_connection = d.state.rfind("08", 0) == 0;
  return OCI_ERROR;
}

void clear(OCIError* errhp) {
  if (errhp) *errhp = OCIError{};
}

// A failed allocation yields no statement to ask, so the diagnostics come from the connection
// handle.
SQLHSTMT new_statement(OCISvcCtx* svchp, OCIError* errhp) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!odbc_ok(SQLAllocHandle(SQL_HANDLE_STMT, svchp->logon.dbc, &h))) {
    driver_failure(errhp, SQL_HANDLE_DBC, svchp->logon.dbc, "SQLAllocHandle");
    return SQL_NULL_HSTMT;
  }
  return h;
}

// Takes the handle by reference and nulls it, which makes a second call do nothing. end_transfer
// relies on this when no transfer is open.
void free_statement(SQLHSTMT& h) {
  if (h == SQL_NULL_HSTMT) return;
  SQLCancel(h);  // a write left between its pieces
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  h = SQL_NULL_HSTMT;
}

// The length is passed explicitly, so the text needs no terminator. The const_cast only satisfies
// ODBC's non-const prototype.
SQLRETURN exec_direct(SQLHSTMT h, const std::string& sql) {
  return SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                       static_cast<SQLINTEGER>(sql.size()));
}

// A transfer that went wrong ends: its statement goes, the locator is ready again.
int end_transfer(OCILobLocator* locp, int status) {
  // Callers pass the status as an argument, so driver_failure has already read the diagnostics by
  // the time the statement is freed here.
  free_statement(locp->hstmt);
  locp->transfer = OCILobLocator::Transfer::none;
  return status;
}

// Only the text is upper-cased, so the prefix has to be given in upper case: "select x" matches
// "SELECT ".
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && to_upper(text.substr(0, prefix.size())) == prefix;
}

// The row lock that ends the statement, if any.
std::string lock_of(std::string_view text) {
  // The comparison is strict, so a text that consists of the lock clause alone yields no lock. The
  // result is the upper-case spelling, with its leading space, ready to be appended to another
  // statement.
  for (std::string_view lock : {" FOR UPDATE", " FOR SHARE"})
    if (text.size() > lock.size() && to_upper(text.substr(text.size() - lock.size())) == lock)
      return std::string(lock);
  return "";
}

// Table, column and condition of "SELECT <column> FROM <table> WHERE <condition>",
// with the row lock that may end it: the only statement whose BLOB a locator can name.
bool point_locator(std::string_view text, OCILobLocator& loc) {
  // For "SELECT doc FROM files WHERE id = 7 FOR UPDATE" the column becomes doc, the table files
  // and the condition "id = 7". SELECT matches in any case, but FROM and WHERE must be in upper
  // case between single spaces.
  if (!starts_with(text, "SELECT ")) return false;
  text.remove_prefix(7);
  const size_t from = text.find(" FROM ");
  if (from == std::string_view::npos) return false;
  const std::string_view column = text.substr(0, from);
  text.remove_prefix(from + 6);
  const size_t where = text.find(" WHERE ");
  if (where == std::string_view::npos) return false;
  const std::string_view table = text.substr(0, where);
  std::string_view condition = text.substr(where + 7);
  // The lock is cut off because the condition is reused in UPDATE statements and in later reads,
  // where the clause does not belong. OCIStmtExecute adds it back for its own SELECT.
  condition.remove_suffix(lock_of(condition).size());
  // Rejects lists, function calls, quoted names and aliases: column and table must each be a
  // single plain word, since they are pasted into other statements.
  auto one_word = [](std::string_view s) {
    return !s.empty() && s.find_first_of(" \t\r\n,()'\"") == std::string_view::npos;
  };
  if (!one_word(column) || !one_word(table) || condition.empty()) return false;
  // The fields are filled only after all checks have passed, so a rejected text leaves them as
  // they were.
  loc.column = column;
  loc.table = table;
  loc.condition = condition;
  loc.pointed = true;
  return true;
}

std::string where_clause(const OCILobLocator& loc) {
  return " FROM " + loc.table + " WHERE " + loc.condition;
}

int not_pointed(OCIError* errhp) {
  return failure(errhp, -1, "the LOB locator names no column of a row");
}

// The next piece of a read that streams from one row.
int read_streamed(OCIError* errhp, OCILobLocator* locp, void* bufp, uint32_t want, uint32_t* amtp) {
  // The SELECT runs once, for the first piece. Later calls continue on the same open row, where
  // SQLGetData goes on from the byte at which it stopped.
  if (locp->done == 0) {
    const std::string sql = "SELECT " + locp->column + where_clause(*locp);
    SQLRETURN rc = exec_direct(locp->hstmt, sql);
    if (odbc_ok(rc)) rc = SQLFetch(locp->hstmt);
    if (rc == SQL_NO_DATA) return failure(errhp, -1, "the LOB's row is gone");
    if (!odbc_ok(rc)) return driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLFetch");
  }
  // SQLGetData reports the bytes that were left before the call, not the bytes it copied. With a
  // total of 10 and a 4-byte buffer, length is 10, 6 and 2 while the pieces are 4, 4 and 2 bytes,
  // hence the cap at want below.
  SQLLEN length = 0;
  SQLRETURN rc = SQLGetData(locp->hstmt, 1, SQL_C_BINARY, bufp, want, &length);
  if (rc == SQL_NO_DATA) return failure(errhp, -1, "the LOB is shorter than asked");
  if (!odbc_ok(rc)) return driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLGetData");
  if (length == SQL_NULL_DATA) return failure(errhp, -1, "the LOB is shorter than asked");
  // The first piece tells the value's whole length: another length than the one asked
  // means a store changed the value after its length was taken.
  if (locp->done == 0 && length != SQL_NO_TOTAL &&
      static_cast<unsigned long long>(length) != locp->total)
    return failure(errhp, -1, "the LOB changed while it was read");
  *amtp = length == SQL_NO_TOTAL || length > static_cast<SQLLEN>(want)
              ? want
              : static_cast<uint32_t>(length);
  return OCI_SUCCESS;
}

// The next piece of a read by ranges: one statement for exactly these bytes.
int read_range(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, void* bufp, uint32_t want,
               uint32_t* amtp) {
  // Positions count from 1: with done at 4 and want at 4, the statement asks for 4 bytes from
  // position 5.
  const std::string sql = "SELECT " + range_of(svchp->dialect, locp->column, locp->done + 1, want) +
                          where_clause(*locp);
  // The previous piece's cursor is still open on this handle and has to be closed before the
  // handle can execute again.
  SQLFreeStmt(locp->hstmt, SQL_CLOSE);
  SQLRETURN rc = exec_direct(locp->hstmt, sql);
  if (odbc_ok(rc)) rc = SQLFetch(locp->hstmt);
  if (rc == SQL_NO_DATA) return failure(errhp, -1, "the LOB's row is gone");
  if (!odbc_ok(rc)) return driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLFetch");
  SQLLEN length = 0;
  rc = SQLGetData(locp->hstmt, 1, SQL_C_BINARY, bufp, want, &length);
  if (!odbc_ok(rc) && rc != SQL_NO_DATA)
    return driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLGetData");
  // At least one byte has to arrive, or the read would never advance. Fewer bytes than wanted are
  // accepted, as the next range starts after what was received; more than wanted is refused.
  if (rc == SQL_NO_DATA || length == SQL_NULL_DATA || length == 0 || length == SQL_NO_TOTAL ||
      length > static_cast<SQLLEN>(want))
    return failure(errhp, -1, "the LOB is shorter than asked");
  *amtp = static_cast<uint32_t>(length);
  return OCI_SUCCESS;
}

// The UPDATE of a write whose value is empty.
SQLRETURN write_empty(OCISvcCtx* svchp, OCILobLocator* locp) {
  return exec_direct(locp->hstmt, "UPDATE " + locp->table + " SET " + locp->column + " = " +
                                      std::string(empty_blob(svchp->dialect)) + " WHERE " +
                                      locp->condition);
}

// A streamed write: the UPDATE with its value as a data-at-execution parameter of the
// LOB's whole length, left waiting for the pieces.
int begin_streamed_write(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp) {
  // The macro encodes the length as a negative number: 10 bytes give -110. The value sits in the
  // locator because the driver uses this address after the bind call has returned.
  locp->indicator = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(locp->total));
  // The locator's address stands where the data would be. It is only a token that SQLParamData
  // hands back; with a single parameter there is no need to look at it.
  SQLRETURN rc = SQLBindParameter(locp->hstmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY,
                                  binary_parameter_type(svchp->dialect),
                                  static_cast<SQLULEN>(locp->total), 0, locp, 0, &locp->indicator);
  if (!odbc_ok(rc)) return driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLBindParameter");
  rc = exec_direct(locp->hstmt, "UPDATE " + locp->table + " SET " + locp->column + " = ? WHERE " +
                                    locp->condition);
  SQLPOINTER asked = nullptr;
  // The first SQLParamData selects the parameter that SQLPutData will fill. A second one, made by
  // OCILobWrite after the last piece, completes the UPDATE.
  if (rc == SQL_NEED_DATA) rc = SQLParamData(locp->hstmt, &asked);
  if (rc == SQL_NEED_DATA) return OCI_SUCCESS;
  // Success at this point means that the statement ran without waiting for the value, so the
  // pieces would have nowhere to go.
  if (odbc_ok(rc)) return failure(errhp, -1, "the driver asked for no data");
  return driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLExecDirect");
}

int put_streamed(OCIError* errhp, OCILobLocator* locp, const void* bufp, uint32_t bufl) {
  if (!odbc_ok(SQLPutData(locp->hstmt, const_cast<void*>(bufp), static_cast<SQLLEN>(bufl))))
    return driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLPutData");
  return OCI_SUCCESS;
}

// A staged write: each piece goes into a table of the session on the server, which the
// last one turns into the column's value.
int put_staged(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, const void* bufp,
               uint32_t bufl) {
  // One handle serves the whole write, so the cursor and parameters of the previous statement are
  // cleared before the next one runs.
  SQLHSTMT h = locp->hstmt;
  SQLFreeStmt(h, SQL_CLOSE);
  SQLFreeStmt(h, SQL_RESET_PARAMS);
  // Stage 0 is the first piece, so the staging table's statement runs once per write, before
  // anything is inserted.
  if (locp->stage == 0 && !odbc_ok(exec_direct(h, std::string(stage_table(svchp->dialect)))))
    return driver_failure(errhp, SQL_HANDLE_STMT, h, "SQLExecDirect");
  SQLFreeStmt(h, SQL_CLOSE);
  locp->indicator = static_cast<SQLLEN>(bufl);
  SQLRETURN rc = SQLBindParameter(
      h, 1, SQL_PARAM_INPUT, SQL_C_BINARY, binary_parameter_type(svchp->dialect), bufl, 0,
      const_cast<void*>(bufp), static_cast<SQLLEN>(bufl), &locp->indicator);
  if (!odbc_ok(rc)) return driver_failure(errhp, SQL_HANDLE_STMT, h, "SQLBindParameter");
  if (!odbc_ok(exec_direct(h, stage_piece(svchp->dialect, locp->stage))))
    return driver_failure(errhp, SQL_HANDLE_STMT, h, "SQLExecDirect");
  // Counted only after the piece has been stored, so the next stage_piece gets the following
  // number: 0, 1, 2 and so on.
  ++locp->stage;
  SQLFreeStmt(h, SQL_CLOSE);
  // The binding points into the caller's buffer, which may be gone by the next call, so it is
  // dropped before returning.
  SQLFreeStmt(h, SQL_RESET_PARAMS);
  return OCI_SUCCESS;
}

int finish_staged(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp) {
  // Runs after the last piece has been stored: first the UPDATE that builds the column's value
  // from the staged pieces, then the statement that clears the stage.
  SQLRETURN rc = exec_direct(locp->hstmt, "UPDATE " + locp->table + " SET " + locp->column + " = " +
                                              std::string(stage_value(svchp->dialect)) + " WHERE " +
                                              locp->condition);
  if (!odbc_ok(rc) && rc != SQL_NO_DATA)
    return end_transfer(locp, driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLExecDirect"));
  // The count has to be read before stage_clear runs on the same handle, because it describes the
  // last statement executed. SQL_NO_DATA leaves it at 0, which is reported as a missing row.
  SQLLEN rows = 0;
  if (rc != SQL_NO_DATA) SQLRowCount(locp->hstmt, &rows);
  if (rows == 0) return end_transfer(locp, failure(errhp, -1, "the LOB's row is gone"));
  SQLFreeStmt(locp->hstmt, SQL_CLOSE);
  rc = exec_direct(locp->hstmt, std::string(stage_clear(svchp->dialect)));
  if (!odbc_ok(rc) && rc != SQL_NO_DATA)
    return end_transfer(locp, driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLExecDirect"));
  return end_transfer(locp, OCI_SUCCESS);
}

// Ends a write's statement once its data is all given: the row must have taken it.
int finish_write(OCIError* errhp, OCILobLocator* locp, SQLRETURN rc) {
  if (!odbc_ok(rc) && rc != SQL_NO_DATA)
    return end_transfer(locp, driver_failure(errhp, SQL_HANDLE_STMT, locp->hstmt, "SQLParamData"));
  // Only a count of 0 fails the write. A driver that cannot count and answers -1 passes.
  SQLLEN rows = 0;
  if (rc != SQL_NO_DATA) SQLRowCount(locp->hstmt, &rows);
  if (rows == 0) return end_transfer(locp, failure(errhp, -1, "the LOB's row is gone"));
  return end_transfer(locp, OCI_SUCCESS);
}

}  // namespace

int OCIEnvCreate(OCIEnv** envhpp) {
  if (!envhpp) return OCI_INVALID_HANDLE;
  *envhpp = new OCIEnv;
  return OCI_SUCCESS;
}

int OCIHandleAlloc(OCIEnv* envhp, OCIError** errhpp) {
  if (!envhp || !errhpp) return OCI_INVALID_HANDLE;
  *errhpp = new OCIError;
  return OCI_SUCCESS;
}

// The caller owns the handle and releases it with the matching OCIHandleFree.
int OCIHandleAlloc(OCIEnv* envhp, OCIStmt** stmthpp) {
  if (!envhp || !stmthpp) return OCI_INVALID_HANDLE;
  *stmthpp = new OCIStmt;
  return OCI_SUCCESS;
}

// A new locator names nothing; it becomes usable once OCIStmtExecute has found a row for it.
int OCIDescriptorAlloc(OCIEnv* envhp, OCILobLocator** locpp) {
  if (!envhp || !locpp) return OCI_INVALID_HANDLE;
  *locpp = new OCILobLocator;
  return OCI_SUCCESS;
}

int OCILogon(OCIEnv* envhp, OCIError* errhp, OCISvcCtx** svchpp, std::string_view username,
             std::string_view password, std::string_view dbname) {
  if (!envhp || !errhp || !svchpp) return OCI_INVALID_HANDLE;
  clear(errhp);
  const OracleLogon settings{
      .user = std::string(username), .password = std::string(password), .tns = std::string(dbname)};
  OdbcLogon logon = odbc_logon(settings);
  // No service context is created on failure and *svchpp stays untouched. The reason is copied
  // from the logon result, followed by a connection string in parentheses.
  if (!logon.connected()) {
    failure(
        errhp, logon.native,
        strprintf("%s (%s)", logon.reason.c_str(), oracle_connect_string(settings, false).c_str()));
    // Any failed logon counts as a lost connection, whatever code the driver gave.
    errhp->lost_connection = true;
    return OCI_ERROR;
  }
  auto* svc = new OCISvcCtx;
  svc->logon = logon;
  // Settled once here from the server's reported name; all later choices of SQL form follow from
  // it.
  svc->dialect = lob_dialect(logon.dbms_name);
  *svchpp = svc;
  return OCI_SUCCESS;
}

std::string_view OCIServerName(const OCISvcCtx* svchp) {
  return svchp ? std::string_view(svchp->logon.dbms_name) : std::string_view();
}

// Only stores the text, so errors in the SQL show up at OCIStmtExecute. It also drops an earlier
// define, so OCIDefineByPos has to come after it.
int OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, std::string_view text) {
  if (!stmtp || !errhp) return OCI_INVALID_HANDLE;
  clear(errhp);
  stmtp->text = text;
  stmtp->define = nullptr;
  return OCI_SUCCESS;
}

int OCIDefineByPos(OCIStmt* stmtp, OCIError* errhp, int position, OCILobLocator* locp) {
  if (!stmtp || !errhp || !locp) return OCI_INVALID_HANDLE;
  clear(errhp);
  if (position != 1) return failure(errhp, -1, "only position 1 can hold a LOB locator");
  // Borrowed, not owned: the locator must outlive the executions of this statement.
  stmtp->define = locp;
  return OCI_SUCCESS;
}

int OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, int iters) {
  if (!svchp || !stmtp || !errhp) return OCI_INVALID_HANDLE;
  clear(errhp);
  if (iters != 1) return failure(errhp, -1, "a statement runs once");
  // A locator counts only for a SELECT. Other statements ignore the define and run as they stand.
  const bool select = starts_with(stmtp->text, "SELECT ");
  OCILobLocator* loc = select ? stmtp->define : nullptr;
  if (loc) {
    // The locator is about to name another row, so a transfer still open on the old one is
    // cancelled first.
    end_transfer(loc, OCI_SUCCESS);
    loc->pointed = false;
    if (!point_locator(stmtp->text, *loc))
      return failure(errhp, -1,
                     "a LOB locator is defined only by SELECT <column> FROM <table> WHERE "
                     "<condition>");
  }
  SQLHSTMT h = new_statement(svchp, errhp);
  if (h == SQL_NULL_HSTMT) return OCI_ERROR;
  int status = OCI_SUCCESS;
  // The locator's SELECT finds (and locks) the row, and checks the column, without
  // moving the value: a driver that fetches whole rows would otherwise hold the entire
  // document here.
  SQLRETURN rc = exec_direct(h, loc ? "SELECT " + length_of(svchp->dialect, loc->column) +
                                          where_clause(*loc) + lock_of(stmtp->text)
                                    : stmtp->text);
  // A searched UPDATE that finds no row answers SQL_NO_DATA: a success that changed nothing.
  if (!odbc_ok(rc) && rc != SQL_NO_DATA) {
    status = driver_failure(errhp, SQL_HANDLE_STMT, h, "SQLExecDirect");
  } else if (select) {
    // One fetch is enough to tell whether a row exists. OCI_NO_DATA is returned without an error
    // being recorded.
    rc = SQLFetch(h);
    if (rc == SQL_NO_DATA)
      status = OCI_NO_DATA;
    else if (!odbc_ok(rc))
      status = driver_failure(errhp, SQL_HANDLE_STMT, h, "SQLFetch");
  }
  free_statement(h);
  // The fields were filled before the row was looked for, so the locator is unset again when no
  // row was found or the statement failed.
  if (loc && status != OCI_SUCCESS) loc->pointed = false;
  return status;
}

int OCILobGetLength(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, uint32_t* lenp) {
  if (!svchp || !errhp || !locp || !lenp) return OCI_INVALID_HANDLE;
  clear(errhp);
  if (!locp->pointed) return not_pointed(errhp);
  // Uses a statement of its own, not the locator's, so the fields of a transfer under way stay
  // untouched.
  SQLHSTMT h = new_statement(svchp, errhp);
  if (h == SQL_NULL_HSTMT) return OCI_ERROR;
  const std::string sql = "SELECT " + length_of(svchp->dialect, locp->column) + where_clause(*locp);
  SQLRETURN rc = exec_direct(h, sql);
  if (odbc_ok(rc)) rc = SQLFetch(h);
  long long length = 0;
  // A NULL column is reported through the indicator and counts as length 0, not as a failure.
  SQLLEN indicator = 0;
  if (odbc_ok(rc)) rc = SQLGetData(h, 1, SQL_C_SBIGINT, &length, 0, &indicator);
  int status = OCI_SUCCESS;
  if (rc == SQL_NO_DATA)
    status = failure(errhp, -1, "the LOB's row is gone");
  else if (!odbc_ok(rc))
    status = driver_failure(errhp, SQL_HANDLE_STMT, h, "SQLGetData");
  else if (indicator == SQL_NULL_DATA)
    length = 0;
  free_statement(h);
  if (status != OCI_SUCCESS) return status;
  // The result has to fit the 32-bit output: 4294967295 bytes pass, 4294967296 are refused.
  if (length < 0 || length > UINT32_MAX)
    return failure(errhp, -1, strprintf("a LOB of %lld bytes is beyond 4 GB", length));
  *lenp = static_cast<uint32_t>(length);
  return OCI_SUCCESS;
}

int OCILobRead(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, uint32_t* amtp,
               uint32_t offset, void* bufp, uint32_t bufl, int* piecep) {
  if (!svchp || !errhp || !locp || !amtp || !bufp) return OCI_INVALID_HANDLE;
  clear(errhp);
  using Transfer = OCILobLocator::Transfer;
  // Only the call that starts a read looks at offset and at the incoming *amtp, which is the total
  // to read. Later calls continue until done reaches that total, and each sets *amtp to the size
  // of its piece.
  if (locp->transfer != Transfer::reading) {
    if (!locp->pointed) return not_pointed(errhp);
    if (offset != 1) return failure(errhp, -1, "a LOB is read from its first byte");
    end_transfer(locp, OCI_SUCCESS);
    locp->total = *amtp;
    locp->done = 0;
    // Nothing to read: the call succeeds at once without opening a statement or touching the
    // buffer.
    if (locp->total == 0) {
      *amtp = 0;
      if (piecep) *piecep = OCI_ONE_PIECE;
      return OCI_SUCCESS;
    }
    locp->hstmt = new_statement(svchp, errhp);
    if (locp->hstmt == SQL_NULL_HSTMT) return OCI_ERROR;
    locp->transfer = Transfer::reading;
  }
  if (bufl == 0) return end_transfer(locp, failure(errhp, -1, "a LOB is read into a buffer"));
  const bool first = locp->done == 0;
  // The last piece is cut to what remains, so neither reader is asked for bytes past the total.
  const uint32_t want =
      static_cast<uint32_t>(std::min<unsigned long long>(bufl, locp->total - locp->done));
  uint32_t got = 0;
  const int status = reads_by_range(svchp->dialect)
                         ? read_range(svchp, errhp, locp, bufp, want, &got)
                         : read_streamed(errhp, locp, bufp, want, &got);
  if (status != OCI_SUCCESS) return end_transfer(locp, status);
  locp->done += got;
  *amtp = got;
  // A 10-byte read into a 4-byte buffer gives 4 bytes as OCI_FIRST_PIECE, 4 as OCI_NEXT_PIECE and
  // 2 as OCI_LAST_PIECE. The first two calls return OCI_NEED_DATA, the third OCI_SUCCESS.
  const bool last = locp->done >= locp->total;
  if (piecep)
    *piecep =
        first ? (last ? OCI_ONE_PIECE : OCI_FIRST_PIECE) : (last ? OCI_LAST_PIECE : OCI_NEXT_PIECE);
  return last ? end_transfer(locp, OCI_SUCCESS) : OCI_NEED_DATA;
}

int OCILobWrite(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, uint32_t* amtp,
                uint32_t offset, const void* bufp, uint32_t bufl, int piece) {
  if (!svchp || !errhp || !locp || !amtp || (!bufp && bufl > 0)) return OCI_INVALID_HANDLE;
  clear(errhp);
  using Transfer = OCILobLocator::Transfer;
  const bool staged = writes_by_stage(svchp->dialect);
  // A first or single piece starts afresh and abandons whatever transfer the locator had open.
  // *amtp then holds the length of the whole LOB, not of this piece.
  if (piece == OCI_ONE_PIECE || piece == OCI_FIRST_PIECE) {
    if (!locp->pointed) return not_pointed(errhp);
    if (offset != 1) return failure(errhp, -1, "a LOB is written from its first byte");
    end_transfer(locp, OCI_SUCCESS);
    locp->total = *amtp;
    locp->done = 0;
    locp->stage = 0;
    if (piece == OCI_ONE_PIECE && bufl != *amtp)
      return failure(errhp, -1, "a LOB written as one piece is given whole");
    locp->hstmt = new_statement(svchp, errhp);
    if (locp->hstmt == SQL_NULL_HSTMT) return OCI_ERROR;
    locp->transfer = Transfer::writing;
    // An empty value needs no pieces: the write completes in this call, even for OCI_FIRST_PIECE,
    // and a further piece would be refused.
    if (locp->total == 0) return finish_write(errhp, locp, write_empty(svchp, locp));
    if (!staged) {
      const int status = begin_streamed_write(svchp, errhp, locp);
      if (status != OCI_SUCCESS) return end_transfer(locp, status);
    }
  } else if (locp->transfer != Transfer::writing ||
             (piece != OCI_NEXT_PIECE && piece != OCI_LAST_PIECE)) {
    // Refused without end_transfer, so a stray piece does not disturb a read that is under way.
    return failure(errhp, -1, "no LOB write is under way");
  }
  // Pieces must add up exactly. For a total of 10, pieces of 4, 4 and 2 pass; a third piece of 3
  // overshoots, and a last piece of 1 falls short. Either one ends the transfer, as does an empty
  // piece.
  const bool last = piece == OCI_ONE_PIECE || piece == OCI_LAST_PIECE;
  if (locp->done + bufl > locp->total || (last && locp->done + bufl != locp->total) || bufl == 0)
    return end_transfer(locp, failure(errhp, -1,
                                      strprintf("pieces of %llu bytes for a LOB of %llu",
                                                locp->done + bufl, locp->total)));
  const int status =
      staged ? put_staged(svchp, errhp, locp, bufp, bufl) : put_streamed(errhp, locp, bufp, bufl);
  if (status != OCI_SUCCESS) return end_transfer(locp, status);
  locp->done += bufl;
  *amtp = bufl;
  if (!last) return OCI_NEED_DATA;
  if (!staged) {
    SQLPOINTER asked = nullptr;
    // This SQLParamData tells the driver that the value is complete, and its result is that of the
    // whole UPDATE.
    return finish_write(errhp, locp, SQLParamData(locp->hstmt, &asked));
  }
  return finish_staged(svchp, errhp, locp);
}

int OCITransCommit(OCISvcCtx* svchp, OCIError* errhp) {
  if (!svchp || !errhp) return OCI_INVALID_HANDLE;
  clear(errhp);
  // Ends the transaction on the connection handle, so it covers the work of all statements on this
  // logon, LOB writes included.
  if (!odbc_ok(SQLEndTran(SQL_HANDLE_DBC, svchp->logon.dbc, SQL_COMMIT)))
    return driver_failure(errhp, SQL_HANDLE_DBC, svchp->logon.dbc, "SQLEndTran");
  return OCI_SUCCESS;
}

int OCITransRollback(OCISvcCtx* svchp, OCIError* errhp) {
  if (!svchp || !errhp) return OCI_INVALID_HANDLE;
  clear(errhp);
  if (!odbc_ok(SQLEndTran(SQL_HANDLE_DBC, svchp->logon.dbc, SQL_ROLLBACK)))
    return driver_failure(errhp, SQL_HANDLE_DBC, svchp->logon.dbc, "SQLEndTran");
  return OCI_SUCCESS;
}

int OCIDescriptorFree(OCILobLocator* locp) {
  if (!locp) return OCI_INVALID_HANDLE;
  // Cancels an unfinished transfer, so its statement does not outlive the locator.
  end_transfer(locp, OCI_SUCCESS);
  delete locp;
  return OCI_SUCCESS;
}

// The defined locator is not freed with the statement; it stays with the caller.
int OCIHandleFree(OCIStmt* stmtp) {
  if (!stmtp) return OCI_INVALID_HANDLE;
  delete stmtp;
  return OCI_SUCCESS;
}

int OCIHandleFree(OCIError* errhp) {
  if (!errhp) return OCI_INVALID_HANDLE;
  delete errhp;
  return OCI_SUCCESS;
}

int OCIHandleFree(OCIEnv* envhp) {
  if (!envhp) return OCI_INVALID_HANDLE;
  delete envhp;
  return OCI_SUCCESS;
}

// An open transfer's statement lives on this connection, so locators are to be freed before the
// logoff. errhp may be null here.
int OCILogoff(OCISvcCtx* svchp, OCIError* errhp) {
  if (!svchp) return OCI_INVALID_HANDLE;
  clear(errhp);
  odbc_logoff(svchp->logon);
  delete svchp;
  return OCI_SUCCESS;
}

int OCIErrorGet(OCIError* errhp, int recordno, int* errcodep, char* bufp, size_t bufsiz) {
  if (!errhp) return OCI_INVALID_HANDLE;
  // There is at most one record, so a loop over record numbers stops at 2 with OCI_NO_DATA, a zero
  // code and an empty text.
  if (recordno != 1 || errhp->code == 0) {
    if (errcodep) *errcodep = 0;
    if (bufp && bufsiz > 0) bufp[0] = '\0';
    return OCI_NO_DATA;
  }
  if (errcodep) *errcodep = errhp->code;
  // A text longer than the buffer is cut and still null-terminated.
  if (bufp && bufsiz > 0) std::snprintf(bufp, bufsiz, "%s", errhp->text.c_str());
  return OCI_SUCCESS;
}

bool OCIErrorLostConnection(const OCIError* errhp) {
  return errhp && errhp->lost_connection;
}

// Asks the driver for its view of the connection and runs no statement. A driver that cannot
// answer the attribute counts as alive, so success does not prove that the server responds.
int OCIPing(OCISvcCtx* svchp, OCIError* errhp) {
  if (!svchp || !errhp) return OCI_INVALID_HANDLE;
  clear(errhp);
  SQLUINTEGER dead = SQL_CD_FALSE;
  const SQLRETURN rc =
      SQLGetConnectAttr(svchp->logon.dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  if (odbc_ok(rc) && dead == SQL_CD_TRUE) {
    failure(errhp, -1, "the connection is gone");
    errhp->lost_connection = true;
    return OCI_ERROR;
  }
  return OCI_SUCCESS;
}

}  // namespace ketu::oci8
