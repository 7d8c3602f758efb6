// The ODBC side of a bound lookup (db/lookup.h).
#pragma once

#include "db/lookup.h"

namespace ketu {

LookupOutcome odbc_first_row(Process& p, int igene, int icursor, const BoundQuery& query);

}  // namespace ketu
