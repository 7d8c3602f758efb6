// The few places where the statements of the LOB transfers differ between the products
// that can stand behind the call layer's driver. The product is the one the driver
// reports (SQL_DBMS_NAME); any product it does not know is taken as Oracle, which is
// what the layer serves in the field.
#pragma once

#include <string>
#include <string_view>

namespace ketu::oci8 {

enum class LobDialect {
  oracle,      // BLOB: EMPTY_BLOB(), FOR UPDATE, DBMS_LOB.GETLENGTH; the driver streams LOBs
  postgresql,  // bytea: '' as the empty value, FOR UPDATE, octet_length; written through a
               // temporary table of pieces, read by ranges
  sqlite,      // blob: X'' as the empty value, no row locks (the file lock serves)
};

LobDialect lob_dialect(std::string_view dbms_name);

// The value of an empty BLOB in a statement.
std::string_view empty_blob(LobDialect d);
// What ends a SELECT that locks the row it reads ("" where the product has no such lock).
// The lock a read's SELECT takes on its row, so that the read's statements see one
// version of the value: PostgreSQL reads by ranges in statements of their own, each of
// which would otherwise see what a store committed in between. A write waits for the
// read's commit, a read for the write's.
std::string_view read_lock_clause(LobDialect d);
std::string_view row_lock_clause(LobDialect d);
// The length in bytes of the column's value, as an expression.
std::string length_of(LobDialect d, std::string_view column);
// Whether a long value is read by ranges of bytes, one statement a piece, rather than
// streamed from one row: a driver that fetches the whole row into memory first
// (psqlODBC) would otherwise hold the entire document.
bool reads_by_range(LobDialect d);
// The bytes from offset (1: the first) on, at most length of them, as an expression.
std::string range_of(LobDialect d, std::string_view column, unsigned long long offset,
                     unsigned long long length);
// Whether a write goes in pieces into a table of the session on the server, which its
// end turns into the column's value, rather than streamed into one UPDATE: a driver that
// gathers a whole parameter in memory (psqlODBC) would otherwise hold the document, and
// more than once.
bool writes_by_stage(LobDialect d);
// The statements of a staged write: the table of the pieces (made once per session,
// emptied at every commit), the n-th piece (from 0) as the parameter, the value of the
// whole, and the emptying of the table once the value is in.
std::string_view stage_table(LobDialect d);
std::string stage_piece(LobDialect d, unsigned long long n);
std::string_view stage_value(LobDialect d);
std::string_view stage_clear(LobDialect d);
// The SQL type a binary parameter is given: psqlODBC takes a long binary parameter for a
// large object, not for a bytea.
short binary_parameter_type(LobDialect d);

}  // namespace ketu::oci8
