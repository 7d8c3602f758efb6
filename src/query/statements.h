// The query interface: daxdb_exec runs a page's statement on a cursor, daxdb_fetch
// reads the next row of it, daxdb_diccio describes its columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/slots.h"

namespace ketu {

class Host;
struct Process;
struct WorkArea;

constexpr long long REFUSED_RC = -1;  // $daxrc of a statement refused without a native code

// daxdb_exec: the cursor number as text, or nullopt for FALSE (an over-long session).
std::optional<std::string> daxdb_exec(Process& p, Host& host, std::string_view sesion,
                                      std::string_view cursor, std::string_view statement);

// What daxdb_fetch and daxdb_diccio hand to the binding, which alone writes the
// caller's array: when make_array, the variable becomes an empty array first (its
// internal pointer reset either way unless untouched).
struct RowView {
  const WorkArea* area = nullptr;  // columns 0..ncol-1 of this area, keys sql_def[i].nombre
  int ncol = 0;
  bool empty_values = false;  // end of data: every column's value is ""
};

// Trivially destructible, so that the binding may write the row with no C++ object to
// unwind if the interpreter bails out.
struct FetchResult {
  std::string_view code;     // "", "10", "11", "12"
  bool touch_array = false;  // false: the array is left as it was
  bool make_array = false;
  RowView row;
};

FetchResult daxdb_fetch(Process& p, Host& host, std::string_view cursor, bool row_is_array);

// The cursor argument of daxdb_fetch and daxdb_diccio: its number and owner slot (0
// for a number outside the table, which no session holds, for a cursor of a slot
// taken back from this request, and for one of another client's session, refused in
// the name of function), with the owner slot held for the call.
struct CursorArgument {
  long long icursor = 0;
  int igene = 0;
  SlotCall call;
};
CursorArgument find_cursor(Process& p, Host& host, std::string_view cursor,
                           const char* function);
// The refusal of such an argument after its page message: "11" for cursor 0, "12" for
// a cursor held by no session; nullptr when the cursor can be read.
const char* refuse_cursor(const Process& p, Host& host, const CursorArgument& c);

struct DiccioResult {
  std::string code;
  bool touch_array = false;
  bool make_array = false;
  std::vector<std::pair<std::string, std::string>> entries;  // key "%d", entry text
};

DiccioResult daxdb_diccio(Process& p, Host& host, std::string_view cursor, bool dic_is_array);

}  // namespace ketu
