// The MERKO_ setting's value against the places the prefix mapping looks for MERKO_:
// a value that holds one of them would be found again and never stop. Start-up refuses
// such a value; the rewriting refuses a statement it would loop on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ketu {

// Where a table prefix starts in a statement: after a blank, an equals sign or a
// parenthesis, in either case.
inline constexpr std::string_view kPrefixPlaces[] = {" MERKO_", " merko_", "=MERKO_",
                                                     "=merko_", "(MERKO_", "(merko_"};

// The reason to refuse a MERKO_ value at start-up (one that the prefix mapping would
// find again and never stop on), or nullopt for a usable value.
std::optional<std::string> refuse_prefix_value(std::string_view merko);

}  // namespace ketu
