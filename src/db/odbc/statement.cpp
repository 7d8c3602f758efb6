// The ODBC branch of daxdb_exec: the statement run on the cursor's statement handle,
// and the description and binding of its result columns.
#include <algorithm>
#include <cstring>

#include "db/odbc/call.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/text.h"

namespace ketu {
namespace {

// The branch's failure, traced as the page will see it.
bool failed(Process& p, int igene, const WorkArea* a) {
  slot_log1f(p, igene, "daxdb_exec. Asigna error (%d) (%s)\n", a->error, a->serror);
  slot_log1(p, igene, "daxdb_exec. if. sale\n");
  return false;
}

}  // namespace

bool describe_odbc_cursor(Process& p, int igene, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  if (a->ncol > MDEF) {
    a->error = -1;
    std::snprintf(a->serror, sizeof a->serror,
                  "Superado numero maximo MDEF ODBC (%d columnas, maximo %d)\n", a->ncol, MDEF);
    a->ncol = 0;
    return false;
  }
  a->columns_written = std::max<int32_t>(a->columns_written, a->ncol);
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(std::max<int16_t>(a->ncol, 0)); ++i) {
    ColumnEntry& col = a->sql_def[i - 1];
    auto attribute = [&](SQLUSMALLINT field) {
      SQLLEN value = 0;
      SQLColAttribute(a->hstmt, i, field, nullptr, 0, nullptr, &value);
      return value;
    };
    SQLSMALLINT name_length = 0;
    col.nombre[0] = '\0';
    SQLColAttribute(a->hstmt, i, SQL_DESC_NAME, col.nombre, sizeof col.nombre, &name_length,
                    nullptr);
    col.dsize = name_length;
    col.name_length = static_cast<int32_t>(strnlen(col.nombre, sizeof col.nombre));
    col.dbtype = static_cast<int32_t>(attribute(SQL_DESC_CONCISE_TYPE));
    col.precision = static_cast<int32_t>(attribute(SQL_COLUMN_LENGTH));
    col.odbc_scale = static_cast<int32_t>(attribute(SQL_COLUMN_SCALE));
    col.odbc_precision = static_cast<int32_t>(attribute(SQL_COLUMN_PRECISION));
    col.valor[0] = '\0';
    col.bound_length = 0;
    col.written_extent = std::max<int32_t>(col.written_extent, sizeof "[grafico]");
    if (col.dbtype == SQL_LONGVARBINARY) {
      col.dsize = 5000;
      continue;  // shown as "[grafico]", never bound
    }
    const bool long_or_binary =
        col.dbtype == SQL_LONGVARCHAR || col.dbtype == SQL_BINARY || col.dbtype == SQL_VARBINARY;
    col.dsize = long_or_binary ? 5000 : attribute(SQL_DESC_DISPLAY_SIZE);
    // Bound at the declared size, not the whole value buffer: some drivers fill a bound
    // buffer to its end on every row. A longer value is read again whole at the fetch;
    // a size the driver does not know gets the whole buffer.
    col.bound_length = col.dsize > 0 && col.dsize < MAX_ITEM_BUFFER_SIZE
                           ? static_cast<int32_t>(col.dsize + 1)
                           : MAX_ITEM_BUFFER_SIZE;
    // A fetch fills at most the bound length; finishing it writes one byte past.
    col.written_extent = std::max(col.written_extent, col.bound_length + 1);
    SQLBindCol(a->hstmt, i, SQL_C_CHAR, col.valor, col.bound_length, &col.dsize);
  }
  return true;
}

namespace {

// The cache of the connection the cursor's statements run on; nullptr when nothing is
// kept. The single connection's is made with it at start-up, and the table of the
// per-cursor ones is sized there too: threads run pages at once, and only the holder of
// a cursor number touches that number's cache.
StatementCache* cache_for(Process& p, int icursor) {
  OdbcConnections& c = connections(p);
  if (p.settings.tipodbc != 2) {
    SharedConnection* conn = shared_connection_of(c, icursor);
    return conn ? conn->cache.get() : nullptr;
  }
  if (icursor <= 0 || icursor >= static_cast<int>(c.ghdbc.size()) ||
      icursor >= static_cast<int>(c.gcache.size()) || !c.ghdbc[icursor])
    return nullptr;
  if (!c.gcache[icursor])
    c.gcache[icursor] = std::make_unique<StatementCache>(statement_cache_capacity());
  return c.gcache[icursor].get();
}

SQLHDBC connection_of(Process& p, int icursor) {
  OdbcConnections& c = connections(p);
  if (p.settings.tipodbc != 2) {
    SharedConnection* conn = shared_connection_of(c, icursor);
    return conn ? conn->dbc : SQL_NULL_HDBC;
  }
  return icursor > 0 && icursor < static_cast<int>(c.ghdbc.size()) ? c.ghdbc[icursor]
                                                                    : SQL_NULL_HDBC;
}

// What the driver says of a result column, as a kept statement compares it.
struct ColumnShape {
  SQLCHAR name[128];
  SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
};
bool describe_column(SQLHSTMT stmt, SQLUSMALLINT i, ColumnShape& out) {
  return odbc_ok(SQLDescribeCol(stmt, i, out.name, sizeof out.name, &out.name_length, &out.type,
                                &out.size, &out.digits, &out.nullable));
}

// Whether the result just executed has the kept statement's columns.
bool same_shape(const KeptStatement& k, SQLHSTMT stmt, SQLSMALLINT ncol) {
  if (static_cast<size_t>(ncol) != k.columns.size()) return false;
  for (SQLSMALLINT i = 0; i < ncol; ++i) {
    ColumnShape shape;
    if (!describe_column(stmt, static_cast<SQLUSMALLINT>(i + 1), shape)) return false;
    const KeptColumn& kc = k.columns[i];
    const size_t length = strnlen(reinterpret_cast<const char*>(shape.name), sizeof shape.name);
    if (shape.type != kc.type || shape.size != kc.size || shape.digits != kc.digits ||
        kc.name.size() != length || std::memcmp(kc.name.data(), shape.name, length) != 0)
      return false;
  }
  return true;
}

// The description describe_odbc_cursor gave, kept with the result's shape.
void keep_description(KeptStatement& k, const WorkArea* a, SQLHSTMT stmt) {
  k.columns.assign(static_cast<size_t>(std::max<int16_t>(a->ncol, 0)), KeptColumn{});
  for (int i = 0; i < a->ncol; ++i) {
    const ColumnEntry& col = a->sql_def[i];
    KeptColumn& kc = k.columns[i];
    ColumnShape shape;
    if (!describe_column(stmt, static_cast<SQLUSMALLINT>(i + 1), shape)) {
      k.columns.clear();  // never matches: the next run describes again
      k.bound_area = nullptr;
      return;
    }
    kc.name.assign(reinterpret_cast<const char*>(shape.name),
                   strnlen(reinterpret_cast<const char*>(shape.name), sizeof shape.name));
    kc.type = shape.type;
    kc.size = shape.size;
    kc.digits = shape.digits;
    kc.dbtype = col.dbtype;
    kc.precision = col.precision;
    kc.odbc_scale = col.odbc_scale;
    kc.odbc_precision = col.odbc_precision;
    kc.bound_length = col.bound_length;
    kc.dsize = col.dsize;
  }
  k.bound_area = a;
}

// The kept description into the cursor's column entries, as describe_odbc_cursor
// would have left them, bound again when the statement was bound to another area.
void restore_description(const KeptStatement& k, WorkArea* a, SQLHSTMT stmt, bool bind) {
  a->columns_written =
      std::max<int32_t>(a->columns_written, static_cast<int32_t>(k.columns.size()));
  for (size_t i = 0; i < k.columns.size(); ++i) {
    const KeptColumn& kc = k.columns[i];
    ColumnEntry& col = a->sql_def[i];
    const size_t length = std::min(kc.name.size(), sizeof col.nombre - 1);
    std::memcpy(col.nombre, kc.name.data(), length);
    col.nombre[length] = '\0';
    col.name_length = static_cast<int32_t>(length);
    col.dbtype = kc.dbtype;
    col.precision = kc.precision;
    col.odbc_scale = kc.odbc_scale;
    col.odbc_precision = kc.odbc_precision;
    col.valor[0] = '\0';
    col.bound_length = kc.bound_length;
    col.written_extent = std::max<int32_t>(
        {col.written_extent, col.bound_length + 1, static_cast<int32_t>(sizeof "[grafico]")});
    col.dsize = kc.dsize;
    if (bind && col.bound_length > 0)
      SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, col.valor, col.bound_length,
                 &col.dsize);
  }
}

enum class KeptRun { not_run, ran, failed_describe };

// Runs the statement on its kept, prepared form. not_run when there is none to use or
// it failed (the caller runs the text directly); otherwise rc is the execution's.
KeptRun run_kept(Process& p, int igene, int icursor, StatementCache& cache, KeptStatement& k,
                 SQLRETURN& rc) {
  OdbcConnections& c = connections(p);
  WorkArea* a = p.cursor[icursor].area;
  const bool first = !k.stmt;
  if (first) {
    SQLHDBC dbc = connection_of(p, icursor);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!dbc || !odbc_ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) {
      cache.give_back(&k, false);
      return KeptRun::not_run;
    }
    k.stmt = stmt;
    if (!odbc_ok(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(k.text.data())),
                            static_cast<SQLINTEGER>(k.text.size())))) {
      cache.give_back(&k, false);
      return KeptRun::not_run;
    }
  }
  if (k.bound_area != a) {
    // Bound to the buffers of another area, which may be gone by now.
    SQLFreeStmt(k.stmt, SQL_UNBIND);
    k.bound_area = nullptr;
  }
  rc = SQLExecute(k.stmt);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
    SQLFreeStmt(k.stmt, SQL_CLOSE);
    cache.give_back(&k, false);
    return KeptRun::not_run;
  }
  c.kept[icursor] = {&k, &cache, a->hstmt};
  a->hstmt = k.stmt;
  SQLLEN rows = 0;
  if (odbc_ok(SQLRowCount(k.stmt, &rows)) && rows > StatementCache::BIG_RESULT)
    cache.note_big_result(k.text);
  slot_log1f(p, igene,
             "daxdb_exec. rc=%d  (%d,%d,%d) SQL_SUCCESS,SQL_SUCESS_WITH_INFO,SQL_NO_DATA_FOUND\n",
             rc, 0, 1, 100);
  SQLSMALLINT ncol = 0;
  SQLNumResultCols(a->hstmt, &ncol);
  a->ncol = ncol;
  slot_log1f(p, igene, "daxdb_exec. cursor=%d ncol=%d\n", icursor, a->ncol);
  if (!first && same_shape(k, a->hstmt, ncol)) {
    restore_description(k, a, a->hstmt, k.bound_area != a);
    k.bound_area = a;
    return KeptRun::ran;
  }
  // First run, or the result changed its shape (the table was made again): described
  // and bound anew, as a direct run would.
  SQLFreeStmt(a->hstmt, SQL_UNBIND);
  if (!describe_odbc_cursor(p, igene, icursor)) return KeptRun::failed_describe;
  keep_description(k, a, a->hstmt);
  return KeptRun::ran;
}

}  // namespace

void note_session_statement(Process& p, int icursor, const std::string& sql) {
  if (StatementCache* cache = cache_for(p, icursor)) cache->session_statement(sql);
}

void give_back_kept_statement(Process& p, int icursor) {
  if (!p.odbc || icursor < 0 || static_cast<size_t>(icursor) >= p.odbc->kept.size()) return;
  OdbcConnections::CursorKept& held = p.odbc->kept[icursor];
  if (!held.entry) return;
  WorkArea* a = p.cursor[icursor].area;
  const bool closed = odbc_ok(SQLFreeStmt(held.entry->stmt, SQL_CLOSE));
  held.cache->give_back(held.entry, closed);
  if (a) a->hstmt = held.own;
  held = {};
}

bool exec_odbc(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc) {
  CursorEntry& e = p.cursor[icursor];
  WorkArea* a = e.area;
  e.hacer_odbc = hacer_odbc;
  a->ncol = 0;
  if (!ready_for_statement(p, igene, icursor)) return failed(p, igene, a);
  std::memcpy(a->ssql, sente.c_str(), sente.size() + 1);
  ConnectionCalls calls(p, icursor);
  give_back_kept_statement(p, icursor);
  if (!a->hstmt) {
    // A cursor whose connection could not be made (see the per-cursor mode settings).
    a->error = -1;
    std::snprintf(a->serror, sizeof a->serror, "Error: SQLExecDirect\nCursor sin conexion ODBC\n");
    return failed(p, igene, a);
  }
  // Discard what an earlier statement left: results, and the bindings of its columns.
  // Closing is enough: no statement of this cursor is running between calls, and a
  // cancel would interrupt every statement of the connection on some drivers (SQLite's).
  SQLFreeStmt(a->hstmt, SQL_CLOSE);
  SQLFreeStmt(a->hstmt, SQL_UNBIND);
  const StatementKind kind = statement_kind(sente);
  StatementCache* cache = kind != StatementKind::neutral ? cache_for(p, icursor) : nullptr;
  if (cache && kind == StatementKind::keepable) {
    if (KeptStatement* k = cache->take(sente)) {
      SQLRETURN rc = SQL_SUCCESS;
      switch (run_kept(p, igene, icursor, *cache, *k, rc)) {
        case KeptRun::ran:
          return true;
        case KeptRun::failed_describe:
          sql_log_entry(p, igene, bare_sql_line(a->ssql) + a->serror);
          return failed(p, igene, a);
        case KeptRun::not_run:
          break;  // run directly, as it always was
      }
    }
  }
  if (cache && kind == StatementKind::session) cache->session_statement(sente);
  SQLRETURN rc = SQLExecDirect(a->hstmt, reinterpret_cast<SQLCHAR*>(a->ssql),
                               static_cast<SQLINTEGER>(sente.size()));
  slot_log1f(p, igene,
             "daxdb_exec. rc=%d  (%d,%d,%d) SQL_SUCCESS,SQL_SUCESS_WITH_INFO,SQL_NO_DATA_FOUND\n",
             rc, 0, 1, 100);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
    Obtener_odbc_error(p, igene, icursor, "SQLExecDirect");
    return failed(p, igene, a);
  }
  SQLSMALLINT ncol = 0;
  SQLNumResultCols(a->hstmt, &ncol);
  a->ncol = ncol;
  slot_log1f(p, igene, "daxdb_exec. cursor=%d ncol=%d\n", icursor, a->ncol);
  SQLLEN rows = 0;
  if (cache && kind == StatementKind::keepable && odbc_ok(SQLRowCount(a->hstmt, &rows)) &&
      rows > StatementCache::BIG_RESULT)
    cache->note_big_result(sente);
  if (!describe_odbc_cursor(p, igene, icursor)) {
    sql_log_entry(p, igene, bare_sql_line(a->ssql) + a->serror);
    return failed(p, igene, a);
  }
  return true;
}

}  // namespace ketu
