// The call layer over the driver manager: a logon is one connection (autocommit off),
// a cursor one statement handle on it.
//
// A statement without parameter markers runs at its parse (SQLExecDirect): describe
// and define then read the result's own description, and oexec hands over what the
// parse did. Preparing it on the server instead costs a driver that does so (psqlODBC)
// a second copy of every row. A statement with markers is prepared, bound and run at
// oexec. A plain SELECT seen before on the connection runs from a statement kept prepared
// (db/oracle/kept_statements.h) unless its result is big.
//
// A logon whose connection the server ended (a restart, an administrator) is made again
// at the next statement on any of its cursors: the failing statement reports the loss,
// the ones after it run on a new connection, which first gets the logon's session
// statements. A cursor keeps the connection its statement handle belongs to until it
// moves, so a connection is freed only once no cursor of another thread can use it.
//
// Text defines are bound to the statement's columns, so a fetch writes each value
// straight into the caller's variable. Number defines are bound as text into a small
// buffer of the define and converted by the layer (the drivers' own conversions go
// through the locale and cost several times more); an integer is checked before it is
// narrowed to 4 bytes.
#include "db/oracle/oci/oci7.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "db/odbc/api.h"
#include "db/oracle/oci/kept_statements.h"
#include "db/oracle/oci/logon.h"
#include "platform/text.h"

namespace ketu {

// One connection of a logon, shared by the cursors whose statements live on it.
struct OciConnection {
  OdbcLogon odbc;
  bool serialized = true;
  std::mutex call_lock;
  // The server ended it: the next statement moves to a new connection.
  std::atomic<bool> lost{false};
  bool forgotten = false;  // inherited across fork: never spoken on, never freed
  KeptStatements kept;     // its statements kept prepared: freed before it disconnects
  ~OciConnection() {
    if (forgotten) {
      (void)kept.release();  // their handles belong to the parent's connection
      return;
    }
    kept.reset();
    odbc_logoff(odbc);
  }
};

struct OciLogon {
  OracleLogon settings;  // to log on again
  bool oracle = false;
  std::vector<std::string> session_statements;  // run on every new connection
  std::mutex mutex;                             // guards current and error_text
  std::shared_ptr<OciConnection> current;
  std::string error_text;
  int error_native = 0;  // the driver's code for the last failed logon
};

namespace {

struct Define {
  void* buf = nullptr;
  int bufl = 0;
  int ftype = 0;
  int16_t* indp = nullptr;
  long* rlen = nullptr;
  uint16_t* rcode = nullptr;
  long own_length = 0;  // when the caller gives no length field
  // A number define's value as the driver gives it, converted at each fetch. Short, as
  // some drivers fill a bound buffer to its end: a longer text is read again as a double.
  char digits[64];
};

enum class Kind { statement, commit, rollback };

}  // namespace

struct OciCursor {
  OciLogon* logon = nullptr;
  std::shared_ptr<OciConnection> conn;  // the connection stmt belongs to
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  Kind kind = Kind::statement;
  bool prepared = false;      // with markers (or kept): prepared, run at oexec
  bool ran_at_parse = false;  // without: run at oparse, oexec hands it over
  std::string text;           // the statement, to run again at a second oexec
  bool fetchable = false;     // executed, with rows still to read
  bool no_result = false;     // executed, and it has no rows to read
  SQLSMALLINT ncols = 0;
  // By position, room for every column made at the parse: bound addresses never move.
  std::vector<Define> defines;
  std::deque<SQLLEN> param_lengths;
  std::string error_text;
  KeptHold kept;  // the kept statement stmt runs meanwhile
};

namespace {

// One call on a connection: holds its call lock when its driver needs calls serialised.
class Calls {
 public:
  explicit Calls(OciConnection* conn) {
    if (conn && conn->serialized) lock_ = std::unique_lock(conn->call_lock);
  }
  explicit Calls(const std::shared_ptr<OciConnection>& conn) : Calls(conn.get()) {}

 private:
  std::unique_lock<std::mutex> lock_;
};

int set_code(Cda* cda, int code, std::string text) {
  cda->rc = code;
  if (cda->cursor) cda->cursor->error_text = std::move(text);
  return code;
}

// The statement's (or connection's) failure as the data area's code and text; a
// statement that failed is rolled back, so that a database that aborts the whole
// transaction on an error (PostgreSQL) takes the next statement. A fetch is not: it runs
// beside other threads' statements, whose work a rollback could undo before their
// commit (the product layer runs a statement and its commit as one step).
int fail(Cda* cda, SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc, const char* call,
         bool roll_back = true) {
  OciCursor* c = cda->cursor;
  DiagRecord d = diagnostic(type, handle, 1);
  int code = oci::NO_DRIVER_CODE;
  std::string text;
  if (odbc_ok(d.rc)) {
    if (d.native != 0) code = static_cast<int>(d.native);
    text = d.message.empty() ? d.state : d.message;
  }
  if (text.empty()) text = strprintf("%s answered %d", call, static_cast<int>(rc));
  if (c && c->conn && c->conn->odbc.connected()) {
    // Class 08, or a connection its driver knows is dead: the server has ended it.
    SQLUINTEGER dead = SQL_CD_FALSE;
    if ((odbc_ok(d.rc) && d.state.rfind("08", 0) == 0) ||
        (odbc_ok(
             SQLGetConnectAttr(c->conn->odbc.dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
         dead == SQL_CD_TRUE))
      c->conn->lost = true;
    else if (roll_back)
      SQLEndTran(SQL_HANDLE_DBC, c->conn->odbc.dbc, SQL_ROLLBACK);
  }
  return set_code(cda, code, std::move(text));
}

// A new connection of the logon with its session statements, or null (the reason in
// error_text). The caller holds the logon's mutex.
std::shared_ptr<OciConnection> connect(OciLogon* g) {
  auto conn = std::make_shared<OciConnection>();
  conn->odbc = odbc_logon(g->settings);
  if (!conn->odbc.connected()) {
    g->error_text = conn->odbc.reason;
    g->error_native = conn->odbc.native;
    return nullptr;
  }
  conn->serialized = calls_need_serializing(conn->odbc.dbc);
  conn->kept = make_kept_statements();
  if (!g->session_statements.empty()) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (odbc_ok(SQLAllocHandle(SQL_HANDLE_STMT, conn->odbc.dbc, &h))) {
      // As at a cursor's opening, a session statement the database refuses is skipped.
      for (std::string& sql : g->session_statements) {
        SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        SQLFreeStmt(h, SQL_CLOSE);
      }
      SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
    SQLEndTran(SQL_HANDLE_DBC, conn->odbc.dbc, SQL_COMMIT);
  }
  return conn;
}

// The logon's connection for a statement: the current one, or a new one when the
// server ended it. Null when no connection can be made now.
std::shared_ptr<OciConnection> usable_connection(OciLogon* g) {
  std::lock_guard lock(g->mutex);
  if (g->current && !g->current->lost) return g->current;
  if (auto fresh = connect(g))
    g->current = std::move(fresh);
  else
    return nullptr;
  return g->current;
}

// Moves the cursor to the logon's usable connection when its own was lost or replaced:
// its statement handle is made again there. False (the code set) when none can be made.
bool on_usable_connection(Cda* cda) {
  OciCursor* c = cda->cursor;
  {
    std::lock_guard lock(c->logon->mutex);
    if (c->conn && c->conn == c->logon->current && !c->conn->lost) return true;
  }
  if (c->conn && c->stmt != SQL_NULL_HSTMT) {
    Calls calls(c->conn);
    SQLFreeHandle(SQL_HANDLE_STMT, c->stmt);
  }
  c->stmt = SQL_NULL_HSTMT;
  c->conn = usable_connection(c->logon);
  if (!c->conn) {
    std::string why;
    {
      std::lock_guard lock(c->logon->mutex);
      why = c->logon->error_text;
    }
    set_code(cda, oci::NO_DRIVER_CODE, "no se ha podido conectar de nuevo: " + why);
    return false;
  }
  Calls calls(c->conn);
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, c->conn->odbc.dbc, &c->stmt);
  if (!odbc_ok(rc)) {
    c->stmt = SQL_NULL_HSTMT;
    fail(cda, SQL_HANDLE_DBC, c->conn->odbc.dbc, rc, "SQLAllocHandle");
    return false;
  }
  return true;
}

// A cursor whose statement handle could not be made again: nothing to run on it.
int no_statement(Cda* cda) {
  return set_code(cda, oci::NO_DRIVER_CODE, "cursor sin conexion");
}

int closed_cursor(Cda* cda) {
  cda->rc = oci::NO_DRIVER_CODE;
  return cda->rc;
}

// "commit work", "rollback", any case and spacing: the logon's transaction, not a
// statement for the driver.
Kind statement_kind(const char* sql) {
  std::string words;
  for (const char* s = sql; *s; ++s) {
    const unsigned char ch = static_cast<unsigned char>(*s);
    if (std::isspace(ch)) {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else if (ch == ';' && s[1] == '\0') {
      break;
    } else {
      words += static_cast<char>(std::tolower(ch));
    }
    if (words.size() > 16) return Kind::statement;
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  if (words == "commit" || words == "commit work") return Kind::commit;
  if (words == "rollback" || words == "rollback work") return Kind::rollback;
  return Kind::statement;
}

const char* code_text(int code) {
  switch (code) {
    case oci::FETCH_OUT_OF_SEQUENCE:
      return "1002: fetch out of sequence";
    case oci::NOT_IN_SELECT_LIST:
      return "1007: variable not in select list";
    case oci::NO_DATA_FOUND:
      return "1403: no data found";
    case oci::NULL_VALUE_RETURNED:
      return "1405: fetched column value is NULL";
    case oci::VALUE_TRUNCATED:
      return "1406: fetched column value was truncated";
    default:
      return "";
  }
}

void copy_text(const std::string& text, char* buf, int size) {
  if (!buf || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
}

// A plain decimal ("-1234.50") of at most 15 digits as the double nearest to it: the
// digits as an integer, divided by a power of ten, both exact in a double, so the one
// rounding of the division is the correct one. False for any other text.
bool exact_decimal(const char* begin, const char* end, double& value) {
  static constexpr double POWERS[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = begin < end && *begin == '-';
  if (negative) ++begin;
  int64_t digits = 0;
  int count = 0, decimals = -1;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else if (*p >= '0' && *p <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + (*p - '0');
      if (decimals >= 0) ++decimals;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  value = static_cast<double>(digits) / POWERS[decimals > 0 ? decimals : 0];
  if (negative) value = -value;
  return true;
}

// A number define's text into its variable. False for an integer define whose value
// a 4-byte integer cannot hold (the variable keeps what it had).
bool convert_number(SQLHSTMT stmt, size_t position, Define& d) {
  long length = *d.rlen;
  if (length == SQL_NO_TOTAL || length >= static_cast<long>(sizeof d.digits)) [[unlikely]] {
    // Longer than any number's text: the driver gives the value as a double itself.
    double value = 0;
    SQLLEN got = 0;
    SQLGetData(stmt, static_cast<SQLUSMALLINT>(position), SQL_C_DOUBLE, &value, sizeof value, &got);
    length = std::snprintf(d.digits, sizeof d.digits, "%.17g", value);
  }
  const char* begin = d.digits;
  const char* end = begin + length;
  while (begin < end && *begin == ' ') ++begin;
  if (begin < end && *begin == '+') ++begin;
  if (d.ftype == oci::FLOAT_EXT) {
    double value;
    if (!exact_decimal(begin, end, value) && std::from_chars(begin, end, value).ec != std::errc())
      value = std::strtod(begin, nullptr);
    std::memcpy(d.buf, &value, sizeof value);
    return true;
  }
  int64_t whole = 0;
  const auto r = std::from_chars(begin, end, whole);
  if (r.ec == std::errc::result_out_of_range) return false;
  if (r.ec != std::errc() || (r.ptr != end && *r.ptr != '.')) {
    // Written as a floating number ("1e+03"): its integer part.
    const double value = std::strtod(begin, nullptr);
    if (!(value >= INT32_MIN && value <= INT32_MAX)) return false;
    whole = static_cast<int64_t>(value);
  }
  if (whole < INT32_MIN || whole > INT32_MAX) return false;
  const int32_t narrow = static_cast<int32_t>(whole);
  std::memcpy(d.buf, &narrow, sizeof narrow);
  *d.rlen = sizeof narrow;
  return true;
}

}  // namespace

DescribedType describe_odbc_type(int sql_type, long column_size, int decimal_digits,
                                 std::string_view type_name) {
  const int size = column_size > INT_MAX ? INT_MAX : static_cast<int>(column_size);
  switch (sql_type) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return {oci::NUMBER_TYPE, size, decimal_digits};
    case SQL_TINYINT:
    case SQL_SMALLINT:
      return {oci::NUMBER_TYPE, 5, 0};
    case SQL_INTEGER:
      return {oci::NUMBER_TYPE, 10, 0};
    case SQL_BIGINT:
      return {oci::NUMBER_TYPE, 19, 0};
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return {oci::NUMBER_TYPE, 38, oci::FLOATING_SCALE};
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
      return {oci::DATE_TYPE, size, 0};
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      if (to_upper(type_name).find("CLOB") != std::string::npos) return {oci::CLOB_TYPE, size, 0};
      return {oci::VARCHAR2_TYPE, size, 0};
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return {oci::BLOB_TYPE, size, 0};
    case SQL_CHAR:
    case SQL_WCHAR:
      return {oci::CHAR_TYPE, size, 0};
    default:
      return {oci::VARCHAR2_TYPE, size, 0};
  }
}

int olog(Lda* lda, const char* uid, const char* pswd, const char* conn) {
  auto* g = new OciLogon;
  lda->logon = g;
  g->settings = {.user = uid, .password = pswd, .tns = conn};
  std::lock_guard lock(g->mutex);
  g->current = connect(g);
  if (!g->current) {
    lda->rc = g->error_native != 0 ? g->error_native : oci::NO_DRIVER_CODE;
    return lda->rc;
  }
  g->oracle = g->current->odbc.dbms_name.find("Oracle") != std::string::npos;
  lda->rc = 0;
  return 0;
}

int ologof(Lda* lda) {
  delete lda->logon;  // its connection goes with the last cursor that holds it
  lda->logon = nullptr;
  lda->rc = 0;
  return 0;
}

void oforget(Lda* lda) {
  if (OciLogon* g = lda->logon) {
    // Deliberately not freed: its handles speak on the parent's socket.
    if (g->current) g->current->forgotten = true;
  }
  lda->logon = nullptr;
  lda->rc = 0;
}

bool olog_is_oracle(const Lda* lda) {
  return lda->logon && lda->logon->oracle;
}

bool olog_serialized(const Lda* lda) {
  if (!lda->logon) return false;
  std::lock_guard lock(lda->logon->mutex);
  return lda->logon->current && lda->logon->current->serialized;
}

void olog_session_statements(Lda* lda, std::vector<std::string> statements) {
  if (!lda->logon) return;
  std::lock_guard lock(lda->logon->mutex);
  lda->logon->session_statements = std::move(statements);
}

int ocom(Lda* lda) {
  OciLogon* g = lda->logon;
  if (!g) return lda->rc = oci::NO_DRIVER_CODE;
  std::shared_ptr<OciConnection> conn;
  {
    std::lock_guard lock(g->mutex);
    conn = g->current;
  }
  if (!conn || conn->lost) return lda->rc = 0;  // nothing of it is left to end
  Calls calls(conn);
  if (!odbc_ok(SQLEndTran(SQL_HANDLE_DBC, conn->odbc.dbc, SQL_COMMIT))) {
    DiagRecord d = diagnostic(SQL_HANDLE_DBC, conn->odbc.dbc, 1);
    std::lock_guard lock(g->mutex);
    g->error_text = odbc_ok(d.rc) ? d.state + " " + d.message : "SQLEndTran failed";
    return lda->rc =
               odbc_ok(d.rc) && d.native != 0 ? static_cast<int>(d.native) : oci::NO_DRIVER_CODE;
  }
  return lda->rc = 0;
}

int oopen(Cda* cda, Lda* lda) {
  *cda = Cda{};
  OciLogon* g = lda->logon;
  if (!g) {
    cda->rc = oci::NO_DRIVER_CODE;
    return cda->rc;
  }
  auto* c = new OciCursor;
  c->logon = g;
  cda->cursor = c;
  if (!on_usable_connection(cda)) {
    const int code = cda->rc;
    {
      std::lock_guard lock(g->mutex);
      g->error_text = c->error_text;
    }
    delete c;
    cda->cursor = nullptr;
    cda->rc = code;
    return code;
  }
  return cda->rc = 0;
}

int oclose(Cda* cda) {
  if (OciCursor* c = cda->cursor) {
    if (c->conn && c->stmt != SQL_NULL_HSTMT) {
      Calls calls(c->conn);
      give_back_kept_statement(c->kept, c->stmt);
      SQLFreeHandle(SQL_HANDLE_STMT, c->stmt);
    }
    delete c;
  }
  *cda = Cda{};
  return 0;
}

void oforget(Cda* cda) {
  // Its statement belongs to the parent's connection: never freed here, nor the
  // connection the cursor holds.
  if (cda->cursor && cda->cursor->conn) cda->cursor->conn->forgotten = true;
  *cda = Cda{};
}

int oparse(Cda* cda, const char* sql) {
  OciCursor* c = cda->cursor;
  if (!c) return closed_cursor(cda);
  // The kept statement goes back before the cursor may move to a new connection (the
  // handle it runs on belongs to the connection it came from).
  if (c->kept.entry) {
    Calls calls(c->conn);
    give_back_kept_statement(c->kept, c->stmt);
  }
  cda->ft = 0;
  c->defines.clear();
  c->param_lengths.clear();
  c->fetchable = false;
  c->no_result = false;
  c->prepared = false;
  c->ran_at_parse = false;
  c->ncols = 0;
  c->text.clear();
  c->kind = statement_kind(sql);
  if (!on_usable_connection(cda)) return cda->rc;
  Calls calls(c->conn);
  SQLFreeStmt(c->stmt, SQL_CLOSE);
  SQLFreeStmt(c->stmt, SQL_UNBIND);
  SQLFreeStmt(c->stmt, SQL_RESET_PARAMS);
  if (c->kind != Kind::statement) return set_code(cda, 0, {});
  c->text = sql;
  auto* text = reinterpret_cast<SQLCHAR*>(c->text.data());
  SQLRETURN rc;
  if (c->text.find('?') == std::string::npos) {
    if (run_kept_statement(c->conn->kept.get(), c->conn->odbc.dbc, c->text, c->kept, c->stmt)) {
      c->prepared = true;  // a second oexec executes it again
    } else {
      rc = SQLExecDirect(c->stmt, text, SQL_NTS);
      // A statement that touches no row has done what it was asked.
      if (!odbc_ok(rc) && rc != SQL_NO_DATA)
        return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLExecDirect");
      note_direct_run(c->conn->kept.get(), c->text, c->stmt);
    }
    c->ran_at_parse = true;
  } else {
    rc = SQLPrepare(c->stmt, text, SQL_NTS);
    if (!odbc_ok(rc)) return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLPrepare");
    c->prepared = true;
  }
  rc = SQLNumResultCols(c->stmt, &c->ncols);
  if (!odbc_ok(rc)) return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLNumResultCols");
  if (c->ncols > 0) cda->ft = oci::FT_SELECT;
  c->defines.reserve(static_cast<size_t>(std::max<SQLSMALLINT>(c->ncols, 0)));
  return set_code(cda, 0, {});
}

int obndrn(Cda* cda, int position, const char* value, int length) {
  OciCursor* c = cda->cursor;
  if (!c || !c->prepared || c->kept.entry)
    return set_code(cda, oci::NO_DRIVER_CODE, "no statement with markers parsed");
  while (c->param_lengths.size() < static_cast<size_t>(position)) c->param_lengths.push_back(0);
  SQLLEN& n = c->param_lengths[position - 1];
  n = length;
  Calls calls(c->conn);
  SQLRETURN rc = SQLBindParameter(c->stmt, static_cast<SQLUSMALLINT>(position), SQL_PARAM_INPUT,
                                  SQL_C_CHAR, SQL_VARCHAR, length > 0 ? length : 1, 0,
                                  const_cast<char*>(value), length, &n);
  if (!odbc_ok(rc)) return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLBindParameter");
  return set_code(cda, 0, {});
}

int oexec(Cda* cda) {
  OciCursor* c = cda->cursor;
  if (!c) return closed_cursor(cda);
  if (c->stmt == SQL_NULL_HSTMT) return no_statement(cda);
  Calls calls(c->conn);
  SQLRETURN rc;
  switch (c->kind) {
    case Kind::commit:
    case Kind::rollback:
      rc = SQLEndTran(SQL_HANDLE_DBC, c->conn->odbc.dbc,
                      c->kind == Kind::commit ? SQL_COMMIT : SQL_ROLLBACK);
      if (!odbc_ok(rc)) return fail(cda, SQL_HANDLE_DBC, c->conn->odbc.dbc, rc, "SQLEndTran");
      c->no_result = true;
      return set_code(cda, 0, {});
    case Kind::statement:
      break;
  }
  if (c->ran_at_parse) {
    c->ran_at_parse = false;  // a second oexec runs the statement again
  } else if (c->prepared) {
    SQLFreeStmt(c->stmt, SQL_CLOSE);
    rc = SQLExecute(c->stmt);
    if (!odbc_ok(rc) && rc != SQL_NO_DATA)
      return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLExecute");
  } else if (!c->text.empty()) {
    SQLFreeStmt(c->stmt, SQL_CLOSE);
    rc = SQLExecDirect(c->stmt, reinterpret_cast<SQLCHAR*>(c->text.data()), SQL_NTS);
    if (!odbc_ok(rc) && rc != SQL_NO_DATA)
      return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLExecDirect");
  } else {
    return set_code(cda, oci::NO_DRIVER_CODE, "no statement parsed");
  }
  c->fetchable = c->ncols > 0;
  c->no_result = c->ncols == 0;
  return set_code(cda, 0, {});
}

int odescr(Cda* cda, int position, int32_t* dbsize, int16_t* dbtype, char* cbuf, int32_t* cbufl,
           int32_t* dsize, int16_t* prec, int16_t* scale, int16_t* nullok) {
  OciCursor* c = cda->cursor;
  if (!c) return closed_cursor(cda);
  if (position < 1 || position > c->ncols)
    return set_code(cda, oci::NOT_IN_SELECT_LIST, code_text(oci::NOT_IN_SELECT_LIST));
  Calls calls(c->conn);
  char name[256] = "";
  SQLSMALLINT name_length = 0, sql_type = 0, digits = 0, nullable = 0;
  SQLULEN column_size = 0;
  const SQLUSMALLINT n = static_cast<SQLUSMALLINT>(position);
  SQLRETURN rc = SQLDescribeCol(c->stmt, n, reinterpret_cast<SQLCHAR*>(name), sizeof name,
                                &name_length, &sql_type, &column_size, &digits, &nullable);
  if (!odbc_ok(rc)) return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLDescribeCol");
  SQLLEN display = 0;
  SQLColAttribute(c->stmt, n, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
  char type_name[64] = "";
  if (sql_type == SQL_LONGVARCHAR || sql_type == SQL_WLONGVARCHAR)
    SQLColAttribute(c->stmt, n, SQL_DESC_TYPE_NAME, type_name, sizeof type_name, nullptr, nullptr);
  const DescribedType t =
      describe_odbc_type(sql_type, static_cast<long>(column_size), digits, type_name);
  if (cbuf && cbufl && *cbufl > 0) {
    const int room = *cbufl - 1;
    const int len = std::min<int>(room, static_cast<int>(strnlen(name, sizeof name)));
    std::memcpy(cbuf, name, len);
    cbuf[len] = '\0';
  }
  if (cbufl) *cbufl = name_length;
  if (dbsize) *dbsize = static_cast<int32_t>(std::min<SQLULEN>(column_size, INT32_MAX));
  if (dbtype) *dbtype = static_cast<int16_t>(t.dbtype);
  if (dsize) *dsize = static_cast<int32_t>(std::clamp<SQLLEN>(display, 0, INT32_MAX));
  if (prec) *prec = static_cast<int16_t>(std::clamp(t.precision, 0, INT16_MAX));
  if (scale) *scale = static_cast<int16_t>(t.scale);
  if (nullok) *nullok = nullable == SQL_NO_NULLS ? 0 : 1;
  return set_code(cda, 0, {});
}

int odefin(Cda* cda, int position, void* buf, int bufl, int ftype, int scale, int16_t* indp,
           long* rlen, uint16_t* rcode) {
  OciCursor* c = cda->cursor;
  if (!c) return closed_cursor(cda);
  if (position < 1 || position > c->ncols)
    return set_code(cda, oci::NOT_IN_SELECT_LIST, code_text(oci::NOT_IN_SELECT_LIST));
  if (c->defines.size() < static_cast<size_t>(position)) c->defines.resize(position);  // <= ncols
  Define& d = c->defines[position - 1];
  d = Define{.buf = buf, .bufl = bufl, .ftype = ftype, .indp = indp, .rlen = rlen, .rcode = rcode};
  if (!d.rlen) d.rlen = &d.own_length;
  SQLSMALLINT ctype;
  SQLPOINTER target = buf;
  SQLLEN length = bufl;
  switch (ftype) {
    case oci::INTEGER_EXT:
    case oci::FLOAT_EXT:
      if (bufl != (ftype == oci::INTEGER_EXT ? 4 : 8))
        return set_code(cda, oci::NO_DRIVER_CODE, "integer defines are 4 bytes, floating 8");
      ctype = SQL_C_CHAR;
      target = d.digits;
      length = sizeof d.digits;
      break;
    case oci::STRING_EXT:
      if (bufl < 1) return set_code(cda, oci::NO_DRIVER_CODE, "text defines need a byte");
      ctype = SQL_C_CHAR;
      break;
    default:
      return set_code(cda, oci::NO_DRIVER_CODE, strprintf("external type %d not served", ftype));
  }
  Calls calls(c->conn);
  SQLRETURN rc =
      SQLBindCol(c->stmt, static_cast<SQLUSMALLINT>(position), ctype, target, length, d.rlen);
  if (!odbc_ok(rc)) return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLBindCol");
  return set_code(cda, 0, {});
}

int ofetch(Cda* cda) {
  OciCursor* c = cda->cursor;
  if (!c) return closed_cursor(cda);
  // A statement without rows (an UPDATE, a commit) has none to give; a cursor that was
  // never executed, or whose rows are all read, is fetched out of sequence.
  if (c->no_result) return set_code(cda, oci::NO_DATA_FOUND, code_text(oci::NO_DATA_FOUND));
  if (!c->fetchable)
    return set_code(cda, oci::FETCH_OUT_OF_SEQUENCE, code_text(oci::FETCH_OUT_OF_SEQUENCE));
  Calls calls(c->conn);
  const SQLRETURN rc = SQLFetch(c->stmt);
  if (rc == SQL_NO_DATA) {
    c->fetchable = false;
    SQLFreeStmt(c->stmt, SQL_CLOSE);
    return set_code(cda, oci::NO_DATA_FOUND, code_text(oci::NO_DATA_FOUND));
  }
  if (!odbc_ok(rc)) {
    c->fetchable = false;
    return fail(cda, SQL_HANDLE_STMT, c->stmt, rc, "SQLFetch", false);
  }
  bool null_seen = false, cut_seen = false;
  int overflow = 0;
  std::string overflow_text;
  for (size_t i = 0; i < c->defines.size(); ++i) {
    Define& d = c->defines[i];
    if (!d.buf) continue;  // a position left undefined
    int16_t indicator = 0;
    uint16_t code = 0;
    const long length = *d.rlen;
    if (length == SQL_NULL_DATA) {
      indicator = -1;
      code = oci::NULL_VALUE_RETURNED;
      null_seen = true;
    } else if (d.ftype == oci::STRING_EXT) {
      if (length == SQL_NO_TOTAL || length >= d.bufl) [[unlikely]] {
        indicator =
            length == SQL_NO_TOTAL || length > INT16_MAX ? INT16_MAX : static_cast<int16_t>(length);
        code = oci::VALUE_TRUNCATED;
        cut_seen = true;
      }
    } else if (!convert_number(c->stmt, i + 1, d)) [[unlikely]] {
      code = oci::INTEGER_OVERFLOW;
      if (!overflow) {
        overflow = static_cast<int>(i) + 1;
        overflow_text = d.digits;
      }
    }
    if (d.indp) *d.indp = indicator;
    if (d.rcode) *d.rcode = code;
  }
  if (overflow) {
    c->fetchable = false;
    return set_code(cda, oci::INTEGER_OVERFLOW,
                    strprintf("1455: converting column overflows integer datatype (column %d: %s)",
                              overflow, overflow_text.c_str()));
  }
  if (cut_seen) return set_code(cda, oci::VALUE_TRUNCATED, code_text(oci::VALUE_TRUNCATED));
  if (null_seen)
    return set_code(cda, oci::NULL_VALUE_RETURNED, code_text(oci::NULL_VALUE_RETURNED));
  cda->rc = 0;
  return 0;
}

int oreadtext(Cda* cda, int position, char* buf, int bufl, long* rlen) {
  OciCursor* c = cda->cursor;
  if (!c || c->stmt == SQL_NULL_HSTMT) return oci::NO_DRIVER_CODE;
  if (position < 1 || position > c->ncols || bufl < 1) return oci::NOT_IN_SELECT_LIST;
  Calls calls(c->conn);
  SQLLEN length = 0;
  // On a bound column: the drivers in use (and the ODBC layer's reads) allow it.
  const SQLRETURN rc =
      SQLGetData(c->stmt, static_cast<SQLUSMALLINT>(position), SQL_C_CHAR, buf, bufl, &length);
  if (!odbc_ok(rc)) return oci::NO_DRIVER_CODE;
  if (rlen) *rlen = length;
  return 0;
}

int oerhms(const Cda* cda, char* buf, int size) {
  std::string text = cda->cursor ? cda->cursor->error_text : std::string();
  if (text.empty()) text = code_text(cda->rc);
  if (text.empty() && cda->rc != 0) text = cda->cursor ? "" : "cursor not open";
  copy_text(text, buf, size);
  return static_cast<int>(std::min<size_t>(text.size(), size > 0 ? size - 1 : 0));
}

int oerhms(const Lda* lda, char* buf, int size) {
  std::string text = "no logon";
  if (lda->logon) {
    std::lock_guard lock(lda->logon->mutex);
    text = lda->logon->error_text;
  }
  copy_text(text, buf, size);
  return static_cast<int>(std::min<size_t>(text.size(), size > 0 ? size - 1 : 0));
}

}  // namespace ketu
