// The call layer of the Oracle product, in the form of the version 7 call interface: a
// logon data area for the process, a cursor data area per cursor, and the operations
// on them (logon, open, parse, execute, describe, define, fetch, message text, close)
// with the return codes the product layer reads. The layer is the project's own: it
// runs its work through the driver manager, so it reaches Oracle through the vendor's
// ODBC driver in the field, and any other ODBC source in tests.
//
// Every operation answers 0 for success or the code it also leaves in the data area's
// rc: 1002, 1007, 1403, 1405, 1406 and 1455 as Oracle gives them, or, for a failure of
// the database, the driver's native code (-1 when it has none), never 0. The text of
// the last failure is kept with the data area for oerhms. A failed statement is rolled
// back on the logon, so the statements after it still run.
//
// A logon whose connection the server ended is made again at the next oparse or oopen:
// the call that met the loss fails with the driver's code, the next one runs on a new
// connection, which first runs the logon's session statements (olog_session_statements).
//
// Threads: calls on different cursors of one logon may come from different threads.
// On a driver that is not safe for that (anything but psqlODBC unless
// KETU_ODBC_SERIALIZE says otherwise) each call holds the logon's call lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ketu {

namespace oci {
constexpr int FETCH_OUT_OF_SEQUENCE = 1002;
constexpr int NOT_IN_SELECT_LIST = 1007;  // odescr past the last column
constexpr int NO_DATA_FOUND = 1403;
constexpr int NULL_VALUE_RETURNED = 1405;
constexpr int VALUE_TRUNCATED = 1406;
constexpr int INTEGER_OVERFLOW = 1455;  // a value that a 4-byte integer define cannot hold
constexpr int NO_DRIVER_CODE = -1;

constexpr int FT_SELECT = 4;  // cda.ft of a statement with a result set

// Internal (described) types.
constexpr int VARCHAR2_TYPE = 1;
constexpr int NUMBER_TYPE = 2;
constexpr int ROWID_TYPE = 11;
constexpr int DATE_TYPE = 12;
constexpr int CHAR_TYPE = 96;
constexpr int CLOB_TYPE = 112;
constexpr int BLOB_TYPE = 113;
// External (define) types.
constexpr int INTEGER_EXT = 3;
constexpr int FLOAT_EXT = 4;
constexpr int STRING_EXT = 5;
// The scale a floating column describes with.
constexpr int FLOATING_SCALE = -127;
}  // namespace oci

struct OciLogon;   // the connection behind a logon data area
struct OciCursor;  // the statement and defines behind a cursor data area

struct Lda {
  int32_t rc = 0;
  OciLogon* logon = nullptr;
};

// Lives in a cursor's work area, which starts zero-filled: all zero is a closed cursor.
struct Cda {
  int32_t rc;   // the code of the last call
  uint16_t ft;  // function type of the parsed statement (FT_SELECT: a result set)
  uint16_t reserved;
  OciCursor* cursor;
};

// An ODBC description mapped to an internal type, as odescr gives it.
struct DescribedType {
  int dbtype;
  int precision;
  int scale;
};
// type_name is the driver's name of the column's type: a long character column is a CLOB
// only when its type says so; any other (PostgreSQL's text and long varchar, SQLite's
// text, Oracle's LONG) is text like a VARCHAR2.
DescribedType describe_odbc_type(int sql_type, long column_size, int decimal_digits,
                                 std::string_view type_name = {});

// Logs on with the connection string of db/oracle/oci/logon.h (autocommit off). On failure
// lda->rc is the driver's code and oerhms gives its reason; nothing is left open.
int olog(Lda* lda, const char* uid, const char* pswd, const char* conn);
int ologof(Lda* lda);
// Forgets a logon inherited across fork without speaking on its connection.
void oforget(Lda* lda);
// Whether the database behind the logon is Oracle's (its session statements work).
bool olog_is_oracle(const Lda* lda);
// Whether calls on the logon are serialised (see above).
bool olog_serialized(const Lda* lda);
// The statements that set up the session of a new connection of the logon (Oracle's
// alter session, WWW_ORA_NLS), committed after them; one that fails is skipped.
void olog_session_statements(Lda* lda, std::vector<std::string> statements);
// Commits the logon's transaction: a read transaction ends, and the locks it holds go.
int ocom(Lda* lda);

int oopen(Cda* cda, Lda* lda);
int oclose(Cda* cda);
// Forgets a cursor of an inherited logon.
void oforget(Cda* cda);
// Prepares the statement (null-terminated); "commit work" and "rollback work" (or
// "commit", "rollback") end the logon's transaction at their oexec.
int oparse(Cda* cda, const char* sql);
// Binds a character value to the parse's marker at position (1-based); the value is
// read at oexec and must live until then.
int obndrn(Cda* cda, int position, const char* value, int length);
int oexec(Cda* cda);
// The select-list item at position (1-based): 1007 past the last one. cbufl is the
// name buffer's size on entry and the name's length on return.
int odescr(Cda* cda, int position, int32_t* dbsize, int16_t* dbtype, char* cbuf, int32_t* cbufl,
           int32_t* dsize, int16_t* prec, int16_t* scale, int16_t* nullok);
// Defines the output variable of the item at position: buf of bufl bytes of external
// type ftype (3 integer of 4 bytes, 4 floating of 8, 5 null-terminated text). At each
// ofetch indp gets -1 for NULL (else 0, or the whole length of a cut text), rlen the
// length and rcode the column's code (0, 1405, 1406, 1455). The variables must live
// until the cursor's next parse.
int odefin(Cda* cda, int position, void* buf, int bufl, int ftype, int scale, int16_t* indp,
           long* rlen, uint16_t* rcode);
// The next row into the defined variables: 0, or 1405 when a column was NULL, 1406 when a
// text was cut; 1403 at the end, 1002 without a result to read, 1455 when an integer
// define cannot hold a value.
int ofetch(Cda* cda);
// The text of the item at position of the row last fetched, read again into buf of bufl
// bytes (null-terminated): for a value its define's buffer cut (1406). rlen gets its
// whole length (-4 when the driver cannot tell). 0, or the failure's code.
int oreadtext(Cda* cda, int position, char* buf, int bufl, long* rlen);
// The message text of the cursor's (or logon's) last code, in buf of size bytes.
int oerhms(const Cda* cda, char* buf, int size);
int oerhms(const Lda* lda, char* buf, int size);

}  // namespace ketu
