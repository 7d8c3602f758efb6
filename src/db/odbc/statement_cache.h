// Statements kept prepared per ODBC connection. A small page runs the same few
// statement texts over and over; the driver's SQLExecDirect parses and plans each one
// anew (on SQLite more than half of a page), so a text seen again on the same
// connection is prepared once on a statement handle of its own and only executed from
// then on, its result's column descriptions kept beside it.
//
// Only texts whose prepared form cannot give another result are kept: a plain SELECT
// (not SELECT ... INTO, one statement, no ';'). A statement that changes the schema or
// the session (SET, USE, ALTER, CREATE, DROP, EXEC...) drops every kept statement of
// its connection, except the same session statements run again in the same order (the
// openings of cursors on the single connection repeat "use" and "set dateformat").
// A text is prepared at its second run, so a statement run once runs as it always did,
// and a text whose result has more than a thousand rows is never prepared (a big read
// prepared on the server takes psqlODBC a second copy of its rows). A kept statement whose execution fails is dropped and the text run
// directly, as it would have been; after each execution the result's shape (number,
// names, types and sizes of its columns) is compared with the kept one, so a table
// dropped and made again with other columns is described anew.
//
// Bounded by KETU_STATEMENT_CACHE entries per connection (default 32, 0 = none), the
// least recently used dropped first; the entries die with their connection and are
// never shared between connections. An entry serves one cursor at a time: a second
// cursor running the same text meanwhile runs it directly.
#pragma once

#include <sql.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/odbc/layer.h"  // statement_cache_capacity

namespace ketu {

struct WorkArea;

// What the kept statement's result looked like, to be checked cheaply after each
// execution (SQLDescribeCol), and the column entry fields its description gave.
struct KeptColumn {
  std::string name;
  SQLSMALLINT type = 0;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
  // The column entry as describe_odbc_cursor left it.
  int32_t dbtype = 0, precision = 0, odbc_scale = 0, odbc_precision = 0, bound_length = 0;
  long dsize = 0;
};

struct KeptStatement {
  std::string text;
  SQLHSTMT stmt = SQL_NULL_HSTMT;  // none while the text has been seen only once
  bool in_use = false;
  bool dropped = false;  // no longer in the cache: freed when its cursor gives it back
  bool direct_only = false;  // its result is big: always run directly (see note_big_result)
  std::vector<KeptColumn> columns;
  const WorkArea* bound_area = nullptr;  // whose column buffers its columns are bound to
};

// How a statement text stands towards the kept statements.
enum class StatementKind {
  keepable,  // a plain SELECT
  neutral,   // changes rows, not how a kept SELECT reads (INSERT, UPDATE, DELETE...)
  session,   // may change the schema or the session: drops the kept statements
};
StatementKind statement_kind(std::string_view sql);

class StatementCache {
 public:
  explicit StatementCache(size_t capacity);
  ~StatementCache();  // frees every kept statement (the caller holds the driver's calls)
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The entry of a keepable text for one cursor, marked in use: with a prepared
  // statement when the text was kept before, without one (the caller prepares it) at
  // the text's second run. nullptr at its first run, when it is in use by another
  // cursor, or when nothing is kept.
  KeptStatement* take(std::string_view text);
  // The cursor is done with the entry: its cursor is closed by the caller. ok false
  // drops it (its execution or preparation failed).
  void give_back(KeptStatement* entry, bool ok);
  // The text's result had more than BIG_RESULT rows: it is run directly from now on and
  // never prepared (psqlODBC keeps a second copy of every row of a result of a statement
  // prepared on the server, which doubles the memory of a big read).
  static constexpr SQLLEN BIG_RESULT = 1000;
  void note_big_result(std::string_view text);
  // A session or schema statement was run on the connection.
  void session_statement(std::string_view text);
  // Drops every entry (entries in use are freed when given back).
  void clear();

  size_t size() const;

 private:
  void drop_locked(std::list<std::unique_ptr<KeptStatement>>::iterator it);
  void trim_locked();

  const size_t capacity_;
  mutable std::mutex lock_;
  // Most recently used first; index_ keys view the texts of the entries.
  std::list<std::unique_ptr<KeptStatement>> entries_;
  std::unordered_map<std::string_view, std::list<std::unique_ptr<KeptStatement>>::iterator> index_;
  // The session statements run since the entries were last dropped, and how far a
  // repetition of them has come.
  std::vector<std::string> session_;
  size_t session_at_ = 0;
  bool kept_since_clear_ = false;
};

}  // namespace ketu
