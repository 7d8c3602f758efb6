// daxdb_diccio: the name, kind and length of each column of a cursor's last result,
// in the form of the configured product.
#include "db/cursors.h"
#include "db/product.h"
#include "db/routing.h"
#include "module/host.h"
#include "module/process.h"
#include "query/statements.h"

namespace ketu {

DiccioResult daxdb_diccio(Process& p, Host& host, std::string_view cursor_arg, bool dic_is_array) {
  DiccioResult r;
  const CursorArgument c = find_cursor(p, host, cursor_arg, "daxdb_diccio");
  if (const char* refused = refuse_cursor(p, host, c)) {
    r.code = refused;
    return r;
  }
  const long long icursor = c.icursor;
  const int igene = c.igene;
  r.touch_array = true;
  if (!dic_is_array) {
    slot_log1(p, igene, "daxdb_fecth. Detecta que no es un array y lo inicializa\n");
    r.make_array = true;
  }
  const WorkArea* a = p.cursor[icursor].area;
  if (const ProductLayer* l = layer(diccio_product(p.settings)); l && l->diccio)
    l->diccio(p, igene, *a, r.entries);
  slot_log1f(p, igene, "daxdb_diccio. icursor=(%lld) [%s]\n", icursor, "");
  r.code = "";
  return r;
}

}  // namespace ketu
