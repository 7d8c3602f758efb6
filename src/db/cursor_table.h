// The cursor table: process-wide entries that a session slot claims, each owning a
// work area (statement, last error, one entry per result column) and the product
// handle its statements run on.
//
// The work area is as large as MDEF columns of MAX_ITEM_BUFFER_SIZE values, but it is
// taken from the system as zero pages and only the header and the columns a result has
// are ever written, so a cursor costs memory in proportion to the result it holds, and
// nothing once it is released.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace ketu {

constexpr int MDEF = 1200;
constexpr int MAX_ITEM_BUFFER_SIZE = 5001;
constexpr int MAX_STATEMENT = 29999;  // characters of a statement, before and after rewriting
constexpr int MAX_SERROR = 512;
constexpr int AREA_SIZE = 6251400;  // the size the traces report for a work area
constexpr int BUF400_SIZE = 66000;

// The short fields come before the value buffer, so that a column of a short value
// touches one page of memory, not two.
struct ColumnEntry {  // sql_def[i]
  char nombre[128];
  int32_t name_length;   // length of nombre, kept for the row writer
  int32_t value_length;  // length of valor as the last fetch left it
  int32_t bound_length;  // buffer length valor is bound with, 0 when not bound
  void* dbdato;
  int32_t precision;
  int32_t scale;
  long dsize;  // display size, then the length or null indicator of the fetched value
  int32_t dbtype;
  int32_t nullok;
  double dvalor;
  int32_t ivalor;
  int16_t indicador;
  uint16_t rcode;
  int32_t odbc_precision;
  int32_t odbc_scale;
  // Bytes of valor a layer that tracks its writes may have written (see clear_written).
  int32_t written_extent;
  // One byte more than the largest value, for the terminator of a value that fills
  // MAX_ITEM_BUFFER_SIZE whole.
  char valor[MAX_ITEM_BUFFER_SIZE + 1];
};

struct WorkArea {
  void* hstmt;  // the ODBC statement handle, opaque outside its layer
  int16_t ncol;
  void* dbproc;
  alignas(8) unsigned char cda[64];  // the Oracle cursor data area, opaque outside its layer
  int32_t ncolumnas;
  int32_t error;
  // Column entries a layer that tracks its writes has written, for clear_written.
  int32_t columns_written;
  char serror[MAX_SERROR];
  char ssql[30000];
  ColumnEntry sql_def[MDEF];
};

// hacer_odbc: which connection ran a cursor's last statement, for daxdb_fetch.
enum HacerOdbc : int {
  HACER_CONFIGURED = 0,  // the configured product
  HACER_AS400 = 1,       // the AS/400 link
  HACER_SQLSERVER = 2,   // SQL Server as the second product
  HACER_ODBC = 5,        // ODBC as the second product
};

// The reply buffer's counters, after its BUF400_SIZE bytes of text; fin is where the
// reply's data ends in the text (the line feed after it is not data).
struct Buf400Counters {
  int32_t top, atop, nfilas, cfilas, sigue, iposi, fin;
};

struct CursorEntry {
  // usado and igene are read by pages that do not own the entry (the owner check of
  // daxdb_exec and daxdb_fetch), so they are atomics; the rest belongs to the owner.
  std::atomic<int> usado{0};
  std::atomic<int> igene{0};
  int abierto = 0;
  int conarea = 0;
  int hacer_odbc = HACER_CONFIGURED;
  int top = 0;  // row limit of the statement being run (its TOP n), for the AS/400 link
  // Its last statement was refused before any product saw it: the rows of the one
  // before it, which the product may still hold, are not the page's any more.
  bool refused = false;
  WorkArea* area = nullptr;
  char* buf400 = nullptr;
};

// A fetched value as the traces show it: a column named for a password is masked.
std::string_view shown_value(const ColumnEntry& col);

// Zero-filled blocks whose untouched pages cost nothing, given back whole at release;
// nullptr when the system has no memory for one.
WorkArea* allocate_area();
// writes_tracked: only layers that keep columns_written and written_extent (ODBC,
// SQL Server, Oracle) wrote into the area, so clear_written alone makes it clean for
// the next cursor.
void free_area(WorkArea* area, bool writes_tracked = false);

// What a cursor of a tracking layer wrote, zeroed: the header, the statement text up to
// its terminator (every reader reads it as a string), and of each column written its
// fixed fields and the bytes of its value buffer a fetch may have filled. False when
// that is more than the head of the area, which then goes back to the system instead.
bool clear_written(WorkArea* area);
char* allocate_buf400();
void free_buf400(char* buf);

}  // namespace ketu
