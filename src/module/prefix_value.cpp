#include "module/prefix_value.h"

#include "platform/text.h"

namespace ketu {

std::optional<std::string> refuse_prefix_value(std::string_view merko) {
  bool loops = merko.starts_with("MERKO_") || merko.starts_with("merko_");
  for (std::string_view place : kPrefixPlaces) loops = loops || merko.find(place) != std::string_view::npos;
  if (!loops) return std::nullopt;
  return strprintf("minit_ketu. MERKO_ rechazado: (%.*s) contiene su propio patron\n",
                   static_cast<int>(merko.size()), merko.data());
}

}  // namespace ketu
