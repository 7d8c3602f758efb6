#include "module/page_variables.h"

#include "module/process.h"

namespace ketu {

std::string busca_post(const Process& p, int igene, std::string_view name) {
  if (igene == 0 || !p.slot_in_table(igene) || !p.general[igene].ipostmalloc ||
      !p.general[igene].post)
    return {};
  return std::string(p.general[igene].post->lookup(name));
}

std::string busca_entorno(const Process& p, int igene, std::string_view name) {
  if (igene == 0 || !p.slot_in_table(igene) || !p.general[igene].ientomalloc ||
      !p.general[igene].entorno)
    return {};
  return std::string(p.general[igene].entorno->lookup(name));
}

}  // namespace ketu
