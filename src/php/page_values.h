// Writing a call's results into the page's variables: the globals, and the arrays of
// daxdb_fetch and daxdb_diccio.
//
// A value goes where the page keeps it. Through a reference it stays bound, and a
// reference held by a typed property takes it exactly as the page's own assignment
// would: PHP's coercion, or a TypeError that leaves the target as it was and stops the
// writing of further values. What a write replaces is retired to the host. The check
// of a typed reference can still run page code (an error handler for a deprecation),
// so the writers hold what they write into and never read the core's state after it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "php/php_host.h"

namespace ketu {
struct RowView;
}

namespace ketu::php {

// (key, value) pairs that the call owns.
using Entries = std::vector<std::pair<std::string, std::string>>;

// Stores value (owned) into target, which may be a reference; false when a typed
// reference refused it (a TypeError is then pending).
bool assign_value(PhpHost& host, zval* target, zval* value);

// The array of a by-reference argument: made an empty array first when make_array,
// then separated and its internal pointer reset. nullptr when it is not, or cannot
// become, an array, or when an exception is pending.
HashTable* prepare_array(PhpHost& host, zval* target, bool make_array);

// Writes the columns of a fetched row by their names into ht. Only the writing that can
// run page code is guarded: the caller catches a bailout of the rest.
void write_row(PhpHost& host, HashTable* ht, const RowView& row);

// Writes entries by key into ht; entry i is looked for first at position first + i.
void write_entries(PhpHost& host, HashTable* ht, uint32_t first, const Entries& entries);

}  // namespace ketu::php
