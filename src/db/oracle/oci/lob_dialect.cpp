/*
 * Answers with SQL fragments, or with a yes or no, chosen by the product lob_dialect recognises in
 * the driver's reported name. Nothing here runs a statement or keeps state: a caller gets the
 * dialect once and passes it to the other functions, joining their text into its own statements.
 * The staging texts ignore the dialect and are in PostgreSQL's syntax, so they go with a true
 * writes_by_stage.
 */
#include "db/oracle/oci/lob_dialect.h"

#include <sqlext.h>

#include "platform/text.h"

namespace ketu::oci8 {

LobDialect lob_dialect(std::string_view dbms_name) {
  const std::string name = to_upper(dbms_name);
  if (name.find("POSTGRES") != std::string::npos) return LobDialect::postgresql;
  if (name.find("SQLITE") != std::string::npos) return LobDialect::sqlite;
  return LobDialect::oracle;
}

std::string_view empty_blob(LobDialect d) {
  switch (d) {
    case LobDialect::postgresql:
      return "''::bytea";
    case LobDialect::sqlite:
      return "X''";
    case LobDialect::oracle:
      break;
  }
  return "EMPTY_BLOB()";
}

std::string_view row_lock_clause(LobDialect d) {
  return d == LobDialect::sqlite ? "" : " FOR UPDATE";
}

std::string_view read_lock_clause(LobDialect d) {
  return d == LobDialect::postgresql ? " FOR SHARE" : "";
}

// SQLite's length() counts characters for text, so the cast makes it count bytes: a UTF-8 "ñ"
// gives 2, not 1.
std::string length_of(LobDialect d, std::string_view column) {
  const std::string c(column);
  switch (d) {
    case LobDialect::postgresql:
      return "octet_length(" + c + ")";
    case LobDialect::sqlite:
      return "length(CAST(" + c + " AS BLOB))";
    case LobDialect::oracle:
      break;
  }
  return "DBMS_LOB.GETLENGTH(" + c + ")";
}

bool reads_by_range(LobDialect d) {
  return d == LobDialect::postgresql;
}

std::string range_of(LobDialect d, std::string_view column, unsigned long long offset,
                     unsigned long long length) {
  const std::string c(column);
  if (d == LobDialect::postgresql)
    return strprintf("substring(%s FROM %llu FOR %llu)", c.c_str(), offset, length);
  return strprintf("substr(%s, %llu, %llu)", c.c_str(), offset, length);
}

bool writes_by_stage(LobDialect d) {
  return d == LobDialect::postgresql;
}

std::string_view stage_table(LobDialect) {
  return "CREATE TEMPORARY TABLE IF NOT EXISTS ketu_lob_pieces (n integer, piece bytea) "
         "ON COMMIT DELETE ROWS";
}

std::string stage_piece(LobDialect, unsigned long long n) {
  return strprintf("INSERT INTO ketu_lob_pieces (n, piece) VALUES (%llu, ?)", n);
}

// Rows have no order of their own, so ORDER BY n restores the document. Over an empty table the
// aggregate is NULL, not an empty bytea.
std::string_view stage_value(LobDialect) {
  return "(SELECT string_agg(piece, ''::bytea ORDER BY n) FROM ketu_lob_pieces)";
}

// ON COMMIT empties the table only at a commit; a second write in the same transaction would
// otherwise gather the first one's pieces too.
std::string_view stage_clear(LobDialect) {
  return "DELETE FROM ketu_lob_pieces";
}

short binary_parameter_type(LobDialect d) {
  return d == LobDialect::postgresql ? SQL_VARBINARY : SQL_LONGVARBINARY;
}

}  // namespace ketu::oci8
