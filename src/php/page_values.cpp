#include "php/page_values.h"

#include <string_view>

#include "db/cursor_table.h"
#include "platform/short_bytes.h"
#include "query/statements.h"

namespace ketu::php {
namespace {

// A typed reference takes the value only as PHP's assignment would. The check may run
// page code, which may drop the reference: it is held until the call is over.
bool assign_to_typed_reference(PhpHost& host, zend_reference* ref, zval* value) {
  zval held;
  ZVAL_REF(&held, ref);
  GC_ADDREF(ref);
  const bool accepted = zend_verify_ref_assignable_zval(ref, value, ZEND_ARG_USES_STRICT_TYPES());
  if (accepted) {
    zval old;
    ZVAL_COPY_VALUE(&old, &ref->val);
    ZVAL_COPY_VALUE(&ref->val, value);
    host.retire(&old);
  } else {
    zval_ptr_dtor(value);
  }
  host.retire(&held);
  return accepted;
}

bool is_typed_reference(const zval* v) {
  return Z_ISREF_P(v) && ZEND_REF_HAS_TYPE_SOURCES(Z_REF_P(v));
}

// The element of key in ht. A row array that a page reuses holds the columns in
// their order, so the bucket at the column's position is tried before hashing.
[[gnu::always_inline]] inline zval* find_element(HashTable* ht, uint32_t position,
                                                 std::string_view key) {
  if (!HT_IS_PACKED(ht) && position < ht->nNumUsed) {
    Bucket* b = ht->arData + position;
    if (b->key && Z_TYPE(b->val) != IS_UNDEF && ZSTR_LEN(b->key) == key.size() &&
        equal_short(ZSTR_VAL(b->key), key.data(), key.size()))
      return &b->val;
  }
  return zend_symtable_str_find(ht, key.data(), key.size());
}

// Sets one element by key, reusing the element's own string when nobody else holds it.
// Runs no page code: false, with nothing done, when the element is a typed reference.
[[gnu::always_inline]] inline bool put_element_quietly(PhpHost& host, HashTable* ht,
                                                       uint32_t position, std::string_view key,
                                                       std::string_view value) {
  zval* existing = find_element(ht, position, key);
  if (!existing) {
    zval v;
    ZVAL_STRINGL_FAST(&v, value.data(), value.size());
    zend_symtable_str_update(ht, key.data(), key.size(), &v);
    return true;
  }
  if (Z_ISREF_P(existing)) {
    if (ZEND_REF_HAS_TYPE_SOURCES(Z_REF_P(existing))) return false;
    existing = Z_REFVAL_P(existing);
  }
  if (Z_TYPE_P(existing) == IS_STRING && !ZSTR_IS_INTERNED(Z_STR_P(existing)) &&
      GC_REFCOUNT(Z_STR_P(existing)) == 1 && value.size() > 1) {
    zend_string* s = Z_STR_P(existing);
    // A length that needs a block of another size is reallocated; within the same
    // block only the length changes, as the allocator would have done.
    if (ZEND_MM_ALIGNED_SIZE(_ZSTR_STRUCT_SIZE(ZSTR_LEN(s))) !=
        ZEND_MM_ALIGNED_SIZE(_ZSTR_STRUCT_SIZE(value.size()))) {
      s = zend_string_realloc(s, value.size(), 0);
      ZVAL_STR(existing, s);
    } else {
      ZSTR_LEN(s) = value.size();
    }
    copy_short(ZSTR_VAL(s), value.data(), value.size());
    ZSTR_VAL(s)[value.size()] = '\0';
    zend_string_forget_hash_val(s);
    return true;
  }
  zval old;
  ZVAL_COPY_VALUE(&old, existing);
  ZVAL_STRINGL_FAST(existing, value.data(), value.size());
  host.retire(&old);
  return true;
}

std::string_view column_value(const RowView& row, int i) {
  if (row.empty_values) return {};
  const ColumnEntry& col = row.area->sql_def[i];
  return {col.valor, static_cast<size_t>(col.value_length)};
}

std::string_view column_name(const RowView& row, int i) {
  const ColumnEntry& col = row.area->sql_def[i];
  return {col.nombre, static_cast<size_t>(col.name_length)};
}

}  // namespace

bool assign_value(PhpHost& host, zval* target, zval* value) {
  if (Z_ISREF_P(target)) {
    if (ZEND_REF_HAS_TYPE_SOURCES(Z_REF_P(target)))
      return assign_to_typed_reference(host, Z_REF_P(target), value);
    target = Z_REFVAL_P(target);
  }
  zval old;
  ZVAL_COPY_VALUE(&old, target);
  ZVAL_COPY_VALUE(target, value);
  host.retire(&old);
  return true;
}

HashTable* prepare_array(PhpHost& host, zval* target, bool make_array) {
  if (EG(exception)) return nullptr;
  if (make_array) {
    zval empty;
    ZVAL_ARR(&empty, zend_new_array(0));
    if (!assign_value(host, target, &empty)) return nullptr;
  }
  ZVAL_DEREF(target);
  if (Z_TYPE_P(target) != IS_ARRAY) return nullptr;
  SEPARATE_ARRAY(target);
  HashTable* ht = Z_ARRVAL_P(target);
  zend_hash_internal_pointer_reset(ht);
  return ht;
}

void write_row(PhpHost& host, HashTable* ht, const RowView& row_asked) {
  // A copy of its own, which no write into the array can alias: what it says is
  // loaded once, not once per column.
  const RowView row = row_asked;
  for (int i = 0; i < row.ncol; ++i) {
    if (put_element_quietly(host, ht, i, column_name(row, i), column_value(row, i))) continue;
    // A typed reference: its check may run page code, which may call the module and
    // reuse this cursor. The rest of the row is copied before any of it runs.
    host.guarded([&] {
      Entries rest;
      rest.reserve(row.ncol - i);
      for (int j = i; j < row.ncol; ++j)
        rest.emplace_back(column_name(row, j), column_value(row, j));
      write_entries(host, ht, i, rest);
    });
    return;
  }
}

void write_entries(PhpHost& host, HashTable* ht, uint32_t first, const Entries& entries) {
  // Held while page code may run, so that the array outlives it; the page writes into
  // a copy of its own meanwhile.
  zval held;
  ZVAL_ARR(&held, ht);
  GC_ADDREF(ht);
  for (uint32_t i = 0; i < entries.size() && !EG(exception); ++i) {
    const auto& [key, value] = entries[i];
    zval* existing = find_element(ht, first + i, key);
    if (existing && is_typed_reference(existing)) {
      zval v;
      ZVAL_STRINGL_FAST(&v, value.data(), value.size());
      assign_value(host, existing, &v);
    } else {
      put_element_quietly(host, ht, first + i, key, value);
    }
  }
  host.retire(&held);
}

}  // namespace ketu::php
