// The products a statement can run on, and what each of them provides to the product-
// neutral code (daxdb_exec, daxdb_fetch, daxdb_diccio, the cursor table, start-up, the
// login and the translation): one constant table of operations per product. A product
// fills the operations it has; a null one is answered by the caller as "no connection
// of this process can do that".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ketu {

class Host;
struct Process;
struct WorkArea;

// A query whose values enter as bound parameters, never as statement text, and the
// first row it finds: what the login and the translation ask of a product.
struct BoundQuery {
  std::string sql;                  // with one ? marker per parameter
  std::vector<std::string> params;  // character values, in marker order
};

using Row = std::vector<std::string>;

struct LookupOutcome {
  int exec_rc = 0;   // the product's answer to the statement, and to the read of its
  int fetch_rc = 0;  // first row: for the callers' traces
  // The columns of the first row, trailing blanks removed (NULL as ""); nullopt when
  // there is no row, when the statement failed (the product layer has then written the
  // cursor's error and its sql.log entry), or when no layer of this process runs it.
  std::optional<Row> row;
};

enum class Product { none, odbc, sqlserver, oracle, as400 };

enum class FetchStatus {
  row,           // the row is in the cursor's column entries
  no_row,        // end of the result, or the statement failed ("10")
  product_error  // the product's own fetch error ("13", Oracle)
};

struct FetchOutcome {
  FetchStatus status = FetchStatus::no_row;
  int ncol = 0;  // the columns of the result (every one of them "" when there is no row)
};

using DiccioEntries = std::vector<std::pair<std::string, std::string>>;  // key "%d", entry

// Where the bytes of a document read go: a file or the page. write answers false when
// they can go no further (a full disk, a page whose output is gone): the read stops.
class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  virtual bool write(const char* data, size_t size) = 0;
};

// One document call as the product-neutral part hands it to a product: names already
// checked, the row condition built (documents/condition.h).
struct DocumentCall {
  Process& p;
  Host& host;
  int igene = 0;
  int icursor = 0;            // the slot's document cursor (icurgrafico)
  int second_cursor = 0;      // a cursor of this call only, for products that write on one
  const char* function = "";  // the PHP function, for its traces
  std::string table, column;
  std::string condition;         // the row condition, its values as literals
  std::string key, key_columns;  // as the page gave them (the AS/400 sends the key as its
                                 // relative record number), and for the products' traces
  bool table_hint = false;       // whether the product takes "WITH (NOLOCK)"
  int fd = -1;                   // store: the open file of file_size bytes
  int open_errno = 0;            // the file could not be opened (by_record_number ways only)
  long long file_size = 0;
  std::string file;              // the file's path, for traces
  DocumentSink* sink = nullptr;  // read: where the bytes go
  bool to_page = false;          // read: the sink is the page (daxdb_pantalla_grafico)
};

enum class DocResult {
  done,     // "0"
  failed,   // "1": the cursor's error and serror say why (sql.log has its entry)
  no_file,  // null: the file to store could not be read
};

struct ProductLayer {
  const char* name;
  // The start-up connection or login of the process, and its forgetting in a child
  // that a server forked after start-up (the parent's handles are never used there).
  void (*open_process)(Process& p);
  void (*forget_inherited)(Process& p);
  // The product side of a cursor being opened (its entry already claimed, under the
  // cursor lock), of its release, and of its work area being freed.
  void (*open_cursor)(Process& p, int igene, int icursor, const std::string& nombrebd);
  void (*close_cursor)(Process& p, int igene, int icursor);
  void (*free_area_handles)(Process& p, int icursor);
  // The product side of a session slot's release (liberar), after its cursors.
  void (*release_slot)(Process& p, int igene);
  // The daxdb_exec branch with its traces: true when the statement ran; false leaves
  // the cursor's error and serror for the page. hacer_odbc is what the cursor records.
  bool (*exec)(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc);
  // The daxdb_fetch branch with its traces: the next row into the column entries.
  FetchOutcome (*fetch)(Process& p, int igene, int icursor);
  // The daxdb_diccio entries of the cursor's last result.
  void (*diccio)(Process& p, int igene, const WorkArea& a, DiccioEntries& out);
  // The first row of a bound query (login, translation).
  LookupOutcome (*first_row)(Process& p, int igene, int icursor, const BoundQuery& query);
  // Documents: whether the call's table has its column and the column can hold a
  // document (a long text or binary column of the product), asked before any row or
  // byte is touched; failed leaves the reason on the document cursor. Then the file
  // into the column of the row, the column's value into the sink,
  // and the DOCU value of an image table's row into the sink.
  DocResult (*check_document)(DocumentCall& call);
  DocResult (*store_document)(DocumentCall& call);
  DocResult (*read_document)(DocumentCall& call);
  DocResult (*read_image)(DocumentCall& call);
  // Whether the product's document transfer counts the condition's rows itself, in the
  // session and transaction it moves the bytes in (the Oracle layer's, apart from the
  // logon); otherwise the documents code counts them with first_row.
  bool document_counts_rows = false;
};

// The table of a product; nullptr for Product::none.
const ProductLayer* layer(Product product);
// Every product's side of a slot's release, and of a forked child dropping what it
// inherited (each product that has one).
void release_slot_in_products(Process& p, int igene);
void forget_inherited_in_products(Process& p);

}  // namespace ketu
