/*
 * Replaces a page text by its translation in the session's language. The language comes from the
 * slot's page variable DAXIDIOMA, and the translation from the xw_ddescri row matching the key.
 * That row is read on icurtradu, a cursor the slot keeps between calls and which the login uses
 * too. Whenever a step finds nothing, the caller's text stands and the page is not told.
 */
#include "session/translation.h"

#include <algorithm>
#include <array>

#include "db/cursors.h"
#include "db/lookup.h"
#include "db/routing.h"
#include "module/host.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {
namespace {

// The languages in the order of their columns in xw_ddescri: language n is read from
// column n + 1 (the Spanish base text, language 1, sits in column 2).
constexpr std::array<const char*, 8> LANGUAGE_CODES = {"ES", "IN", "FR", "PT",
                                                       "CA", "AL", "IT", "RU"};
constexpr int MAX_LANGUAGE = static_cast<int>(LANGUAGE_CODES.size());

}  // namespace

int language_number(std::string_view daxidioma) {
  // The clamp to -1..9 makes the later cast to int exact and keeps bad numbers recognisable: 250
  // becomes 9, which traduce_clave refuses as above MAX_LANGUAGE.
  long long n = std::clamp<long long>(leading_number(daxidioma), -1, MAX_LANGUAGE + 1);
  for (int i = 0; i < MAX_LANGUAGE; ++i)
    if (daxidioma == LANGUAGE_CODES[i]) n = i + 1;
  return n == 0 ? 1 : static_cast<int>(n);
}

void traduce_clave(Process& p, Host& host, int igene, std::string_view key, std::string& text) {
  const int n = language_number(busca_post(p, igene, "DAXIDIOMA"));
  General& g = p.general[igene];
  // Only -1 asks for a cursor. A stored 0 is not retried here, and the test below then leaves the
  // text alone.
  if (n >= 2 && g.icurtradu == -1) g.icurtradu = nuevo_cursor(p, host, igene);
  const std::string key_text(key);
  slot_log1f(p, igene, "traduce_clave: igene:%d idioma=%d cursor=(%d) sclave(%s) (%s) tipobd=%d\n",
             igene, n, g.icurtradu, key_text.c_str(), text.c_str(), p.settings.tipobd);
  if (n <= 1 || g.icurtradu <= 0 || n > MAX_LANGUAGE) return;

  // The key travels as a bound value, so a quote in it never becomes SQL. With "select *" the
  // translation is found by position, which ties this code to the table's column order.
  const BoundQuery query{"select * from xw_ddescri where clave = ?", {key_text}};
  LookupOutcome found = first_row(p, translation_product(p.settings), igene, g.icurtradu, query);
  slot_log1f(p, igene, "traduce_clave5. rc=%d sql=[%s]\n", found.exec_rc, key_text.c_str());
  slot_log1f(p, igene, "traduce_clave. tras fecth rc=%d \n", found.fetch_rc);
  if (!found.row) return;
  const Row& row = *found.row;
  for (size_t i = 0; i < row.size(); ++i)
    slot_log1f(p, igene, "campo: (%d) (%s)\n", static_cast<int>(i), row[i].c_str());
  const size_t column = static_cast<size_t>(n) + 1;
  // A row too short for the language, or an empty translation, keeps the base text. Since n is at
  // least 2 here, column - 1 in the trace is a valid index too.
  if (column >= row.size() || row[column].empty()) return;
  slot_log1f(p, igene, "traduce.a: (%s) (%s)\n", row[column].c_str(), row[column - 1].c_str());
  text = row[column];
}

MaybeText daxdb_tradu(Process& p, Host& host, std::string_view sesion, std::string_view key,
                      std::string_view text) {
  auto igene = decode_session(p, host, sesion, "daxdb_tradu");
  if (!igene) return std::nullopt;
  std::string result(text);
  // Slot 0, or a slot no page holds, has no variables and no cursor of its own.
  if (*igene > 0 && p.general[*igene].used) traduce_clave(p, host, *igene, key, result);
  const std::string shown(text);
  slot_log1f(p, *igene, "daxdb_tradu1. Destino(%s)\n", shown.c_str());
  return result;
}

}  // namespace ketu
