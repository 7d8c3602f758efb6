#include "php/module_startup.h"

extern "C" {
#include "SAPI.h"
#include "Zend/zend_exceptions.h"
#include "Zend/zend_ini.h"
#include "ext/standard/info.h"
}

#include <cstring>
#include <vector>

#include "module/directives.h"
#include "module/module_info.h"
#include "module/process.h"
#include "module/startup.h"
#include "module/startup_moment.h"

namespace ketu::php {

namespace {

StartupMoment moment = StartupMoment::module_start;

// Every directive is PHP_INI_SYSTEM: the module's state is the process's, shared by
// every request of a worker (and every thread of a threaded server), so no value can be
// one directory's or one request's. A value is taken as given; start-up refuses one
// that is not a value of its directive, saying which.
ZEND_INI_MH(on_directive) {
#ifdef ZTS
  // Request threads share the settings: only the server's own configuration sets them.
  if (stage != ZEND_INI_STAGE_STARTUP) return SUCCESS;
#endif
  const auto* d = static_cast<const Directive*>(mh_arg1);
  set_directive_value(*d, {ZSTR_VAL(new_value), ZSTR_LEN(new_value)});
  return SUCCESS;
}

// Values that unscramble data (masks, alphabets) are not shown by phpinfo.
ZEND_INI_DISP(display_secret) {
  zend_string* value = type == ZEND_INI_DISPLAY_ORIG && ini_entry->modified ? ini_entry->orig_value
                                                                             : ini_entry->value;
  const auto* d = static_cast<const Directive*>(ini_entry->mh_arg1);
  const bool built_in = !value || ZSTR_LEN(value) == 0 || (d && zend_string_equals_cstr(
                                                              value, d->default_value,
                                                              std::strlen(d->default_value)));
  const char* text = built_in ? "built-in value" : "set (not shown)";
  if (sapi_module.phpinfo_as_text)
    ZEND_PUTS(text);
  else
    php_printf("<i>%s</i>", text);
}

std::vector<zend_ini_entry_def>& ini_entries() {
  static std::vector<zend_ini_entry_def> entries = [] {
    std::vector<zend_ini_entry_def> out;
    for (const Directive& d : directives()) {
      zend_ini_entry_def e{};
      e.name = d.name;
      e.name_length = static_cast<uint16_t>(std::strlen(d.name));
      e.on_modify = on_directive;
      e.mh_arg1 = const_cast<Directive*>(&d);
      e.value = d.default_value;
      e.value_length = static_cast<uint32_t>(std::strlen(d.default_value));
      e.displayer = d.secret ? display_secret : nullptr;
      e.modifiable = ZEND_INI_SYSTEM;
      out.push_back(e);
    }
    out.push_back(zend_ini_entry_def{});  // the end of the list
    return out;
  }();
  return entries;
}

void info_row(const InfoRow& r) {
  php_info_print_table_row(2, r.name.c_str(), r.value.c_str());
}

}  // namespace

void module_startup(int type, int module_number) {
  zend_register_ini_entries(ini_entries().data(), module_number);
  moment = startup_moment(sapi_module.name ? sapi_module.name : "", own_command_line());
  // A server's worker that cannot start answers its pages; a command ends as it did.
  fail_workers_softly(moment != StartupMoment::first_call);
  if (moment == StartupMoment::module_start) minit_ketu(process());
}

void module_info(zend_module_entry* zend_module) {
  // A worker forked after start-up shows its own number, not its parent's.
  if (started()) ensure_own_process(process());
  php_info_print_table_start();
  php_info_print_table_row(2, "ketu support", "enabled");
  for (const InfoRow& r : build_info_rows()) info_row(r);
  for (const InfoRow& r : process_info_rows(process(), startup_moment_text(moment))) info_row(r);
  php_info_print_table_end();
  DISPLAY_INI_ENTRIES();
}

void refuse_request(const std::string& why) {
  const std::string line = "ketu: this worker could not start; page answered 503: " + why;
  php_log_err(const_cast<char*>(line.c_str()));
  if (!SG(headers_sent)) {
    SG(sapi_headers).http_response_code = 503;
    sapi_add_header_ex(ZEND_STRL("Retry-After: 30"), 1, 1);
    sapi_add_header_ex(ZEND_STRL("Content-Type: text/plain; charset=UTF-8"), 1, 1);
  }
  static constexpr char text[] = "Service unavailable: the server cannot serve this page now.\n";
  PHPWRITE(text, sizeof text - 1);
  zend_throw_unwind_exit();
}

}  // namespace ketu::php
