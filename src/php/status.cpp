// ketu_status(): the process's report (module/status.h) as a PHP array.
#include "php/php_host.h"

#include "module/process.h"
#include "module/startup.h"
#include "module/status.h"

namespace {

void add_count(zval* array, const char* key, long long value) {
  add_assoc_long(array, key, static_cast<zend_long>(value));
}

}  // namespace

PHP_FUNCTION(ketu_status) {
  ZEND_PARSE_PARAMETERS_NONE();
  ketu::Process& p = ketu::process();
  // A child forked after start-up reports its own number, not its parent's.
  try {
    ketu::ensure_own_process(p);
  } catch (...) {
  }
  const ketu::StatusReport r = ketu::status_report(p);

  array_init_size(return_value, 10);
  add_assoc_string(return_value, "version", r.version);
  add_count(return_value, "process", r.process_number);
  add_count(return_value, "uptime", r.uptime_seconds);

  zval slots, cursors;
  array_init_size(&slots, 2);
  add_count(&slots, "in_use", r.slots_in_use);
  add_count(&slots, "free", r.slots_free);
  add_assoc_zval(return_value, "slots", &slots);
  array_init_size(&cursors, 2);
  add_count(&cursors, "in_use", r.cursors_in_use);
  add_count(&cursors, "free", r.cursors_free);
  add_assoc_zval(return_value, "cursors", &cursors);

  zval products;
  array_init_size(&products, static_cast<uint32_t>(r.products.size()));
  for (const ketu::ProductStatus& ps : r.products) {
    zval entry;
    array_init_size(&entry, 3);
    add_count(&entry, "connections", ps.connections);
    add_count(&entry, "errors", ps.errors);
    if (ps.last_error_time)
      add_count(&entry, "last_error_time", ps.last_error_time);
    else
      add_assoc_null(&entry, "last_error_time");
    add_assoc_zval(&products, ketu::status_product_name(ps.product), &entry);
  }
  add_assoc_zval(return_value, "connections", &products);

  add_count(return_value, "sessions_reclaimed", r.sessions_reclaimed);
  add_count(return_value, "calls_refused_by_binding", r.calls_refused_by_binding);

  zval links;
  array_init_size(&links, static_cast<uint32_t>(r.links.size()));
  for (const ketu::LinkSlotStatus& l : r.links) {
    zval entry;
    array_init_size(&entry, 2);
    add_assoc_bool(&entry, "connected", l.connected);
    add_assoc_string(&entry, "state", ketu::link_step_name(l.last_step));
    add_index_zval(&links, l.slot, &entry);
  }
  add_assoc_zval(return_value, "as400_links", &links);
}
