#include "php/php_host.h"

extern "C" {
#include "SAPI.h"
#include "ext/standard/info.h"
}

#include "php/page_values.h"
#include "platform/environment.h"

namespace ketu::php {

void PhpHost::print(std::string_view text) {
  guarded([&] { PHPWRITE(text.data(), text.size()); });
}

bool PhpHost::output_gone() {
  return bailed_out_ || (PG(connection_status) & PHP_CONNECTION_ABORTED) != 0;
}

void PhpHost::warn(std::string_view text) {
  guarded([&] { zend_error(E_WARNING, "%.*s", static_cast<int>(text.size()), text.data()); });
}

// The global is replaced where it lives: through a reference it stays bound (and a
// typed one checks the value), and a compiled variable of the main script is written
// in its slot. Once the page has an exception pending, no further global is written.
void PhpHost::assign_global(std::string_view name, zval* value) {
  if (EG(exception)) {
    zval_ptr_dtor(value);
    return;
  }
  zend_array* symbols = &EG(symbol_table);
  zval* slot = zend_hash_str_find(symbols, name.data(), name.size());
  if (slot && Z_TYPE_P(slot) == IS_INDIRECT) slot = Z_INDIRECT_P(slot);
  if (!slot) {
    zend_hash_str_update(symbols, name.data(), name.size(), value);
    return;
  }
  assign_value(*this, slot, value);
}

void PhpHost::set_global(std::string_view name, std::string_view value) {
  guarded([&] {
    zval v;
    ZVAL_STRINGL_FAST(&v, value.data(), value.size());
    assign_global(name, &v);
  });
}

void PhpHost::set_global(std::string_view name, long long value) {
  guarded([&] {
    zval v;
    ZVAL_LONG(&v, static_cast<zend_long>(value));
    assign_global(name, &v);
  });
}

void PhpHost::release_replaced() {
  if (replaced_.empty()) return;  // the common case: every call of a fetch loop
  guarded([&] {
    // In the order they were replaced, as the page's own assignments would have
    // destroyed them. Nested calls keep lists of their own.
    for (zval& old : replaced_) {
      zval dying;
      ZVAL_COPY_VALUE(&dying, &old);
      ZVAL_UNDEF(&old);
      zval_ptr_dtor(&dying);
    }
    replaced_.clear();
  });
}

std::string PhpHost::request_variable(const std::string& name) {
  std::string out;
  guarded([&] {
    // The server's own variables first (FastCGI parameters are not environment).
    if (char* value = sapi_getenv(const_cast<char*>(name.c_str()), name.size())) {
      out = value;
      efree(value);
      return;
    }
    if (zend_is_auto_global_str(ZEND_STRL("_SERVER"))) {
      zval* server = &PG(http_globals)[TRACK_VARS_SERVER];
      if (Z_TYPE_P(server) == IS_ARRAY) {
        zval* value = zend_hash_str_find(Z_ARRVAL_P(server), name.data(), name.size());
        if (value && Z_TYPE_P(value) == IS_STRING) {
          out.assign(Z_STRVAL_P(value), Z_STRLEN_P(value));
          return;
        }
      }
    }
  });
  if (out.empty() && !bailed_out_) out = env_get(name);
  return out;
}

// The server's own log: the error_log file when one is set, else the SAPI's logger
// (standard error of the CLI and the built-in server, php-fpm's log, Apache's).
void PhpHost::server_log(std::string_view text) {
  guarded([&] {
    std::string line = "ketu: ";
    line.append(text);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    php_log_err(line.data());
  });
}

}  // namespace ketu::php
