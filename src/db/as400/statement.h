// What the statement and fetch branches share: the reply buffer of a cursor, the
// failures they publish, and the slot checks before an exchange.
#pragma once

#include <string>

#include "db/cursor_table.h"

namespace ketu {

struct Process;

constexpr int ERROR_NO_LINK = -9998;    // the slot has no working link
constexpr int ERROR_LINK_LOST = -9997;  // the exchange failed on the way
constexpr int ERROR_BAD_REPLY = -9996;  // the listener's reply does not read

inline Buf400Counters& counters400(char* buf400) {
  return *reinterpret_cast<Buf400Counters*>(buf400 + BUF400_SIZE);
}

constexpr int ERROR_DOCUMENT_REFUSED = -9995;  // a document the request cannot carry

// The number the connection message names, and that message: "Conexion ISERIE [%d] no
// disponible. Subsistema activo ?<br>".
long long iserie_number(const Process& p, int igene);
std::string unavailable_text(long long number);

// Copies the reply's data (its characters 0 to ilongi, cut to what arrived) into the
// text of the cursor's buffer, a line feed after it.
void keep_reply(char* buf400, const char* reply, int length, int ilongi);
// The same for a reply received into the buffer itself: only cut and marked.
void keep_reply_in_place(char* buf400, int length, int ilongi);

// The cursor's error for the page: its code and text, the session-log line.
void set_link_error(Process& p, int igene, WorkArea* a, int code, const std::string& text);
// The statement branch: the statement over the slot's link, a SELECT's column entries
// and first batch into the cursor, a failure in the cursor's error and sql.log. masked,
// when given, is what ssql, the traces and sql.log show instead of the statement (the
// sign-in's statement carries the password as a literal). True when it ran.
bool run_on_link(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc,
                 const std::string* masked);

// A reply that does not read: the cursor's error, and the slot's link closed.
void bad_reply(Process& p, int igene, WorkArea* a, const std::string& why);
// An exchange that failed: the cursor's error says what failed.
void lost_link(Process& p, int igene, WorkArea* a);

}  // namespace ketu
