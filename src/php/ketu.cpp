// The ketu module: its entry and the PHP functions (start-up, directives and the
// information routine: module_startup.cpp).
// Each function parses its arguments, calls the core, and turns the result into a
// zval; nothing else lives here.
#include "php/php_host.h"

extern "C" {
#include "ext/standard/info.h"
}

#include <string>

#include "db/as400/as400.h"
#include "documents/documents.h"
#include "module/module_call.h"
#include "module/process.h"
#include "module/startup.h"
#include "module/version.h"
#include "query/statements.h"
#include "session/scramble.h"
#include "session/translation.h"
#include "session/users.h"
#include "session/variables.h"
#include "util/commands.h"
#include "util/script_loader.h"
#include "util/search_calls.h"

#include "php/ketu_arginfo.h"
#include "php/module_startup.h"
#include "php/page_values.h"

using ketu::php::PhpHost;
using ketu::php::prepare_array;

namespace {

ketu::Process& P() {
  return ketu::process();
}

// Runs one call of the core with a host for this request. Neither a C++ exception
// nor a bailout leaves it: the call's scope always ends here, then the page values it
// replaced are destroyed, and a bailout caught on the way is re-raised by the caller
// once every C++ object of the call is gone.
template <typename Fn>
[[nodiscard]] bool run_call(Fn&& fn) {
  PhpHost host;
  {
    ketu::ModuleCall call;
    host.guarded([&] {
      std::string refusal;
      bool ready = false;
      try {
        ready = ketu::ensure_own_process(P(), &refusal);
        if (ready) fn(host);
      } catch (...) {
        host.warn("ketu: error interno");
        return;
      }
      if (!ready) ketu::php::refuse_request(refusal);
    });
  }
  // Destroying a page value can run a PHP destructor, and that code may call this module again, so
  // it waits until the ModuleCall above has ended. It runs on every outcome, including after a
  // caught exception or bailout.
  host.release_replaced();
  return host.bailed_out();
}

// "10", the answer of every fetch past the end, interned once.
zend_string* no_row_code = nullptr;

// Copies the text into a PHP string, so the view needs to live only until this returns. The test
// is on content: any function that answers "10" gets the shared string without an allocation, not
// just daxdb_fetch.
void return_text(zval* return_value, std::string_view text) {
  if (no_row_code && text == "10")
    RETVAL_INTERNED_STR(no_row_code);
  else
    RETVAL_STRINGL_FAST(text.data(), text.size());
}

// Absence of a text becomes FALSE. An empty text is still a string, so a page has to use === to
// tell the two apart.
void return_maybe(zval* return_value, const ketu::MaybeText& text) {
  if (text)
    return_text(return_value, *text);
  else
    RETVAL_FALSE;
}

}  // namespace

// The module keeps its state in the core, not in PHP's per-thread globals; this block
// exists for its constructor, which PHP runs in every thread before the thread's first
// request: there each thread's cache of its resources is set, as the module's code on
// that thread reads the interpreter's globals through it.
ZEND_BEGIN_MODULE_GLOBALS(ketu)
int unused;
ZEND_END_MODULE_GLOBALS(ketu)
ZEND_DECLARE_MODULE_GLOBALS(ketu)

static PHP_GINIT_FUNCTION(ketu) {
#if defined(ZTS) && defined(COMPILE_DL_KETU)
  ZEND_TSRMLS_CACHE_UPDATE();
#endif
  ketu_globals->unused = 0;
}

PHP_MINIT_FUNCTION(ketu) {
#if defined(ZTS) && defined(COMPILE_DL_KETU)
  ZEND_TSRMLS_CACHE_UPDATE();
#endif
  no_row_code = zend_string_init_interned("10", 2, 1);
  ketu::watch_for_fork();
  ketu::php::module_startup(type, module_number);
  return SUCCESS;
}

PHP_RINIT_FUNCTION(ketu) {
#if defined(ZTS) && defined(COMPILE_DL_KETU)
  // The cache is a per-thread pointer, so it is set again for whichever thread serves this
  // request, before any code of the module reads interpreter globals on it.
  ZEND_TSRMLS_CACHE_UPDATE();
#endif
  ketu::begin_request();
  return SUCCESS;
}

// Calls that the request abandoned (see finish_abandoned_calls) are finished here.
PHP_RSHUTDOWN_FUNCTION(ketu) {
  ketu::finish_abandoned_calls();
  return SUCCESS;
}

PHP_MINFO_FUNCTION(ketu) {
  ketu::php::module_info(zend_module);
}

PHP_FUNCTION(daxdb_sesion) {
  ZEND_PARSE_PARAMETERS_NONE();
  if (run_call([&](PhpHost& host) { return_text(return_value, ketu::daxdb_sesion(P(), host)); }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_end) {
  char* sesion;
  size_t sesion_len;
  // On failure the parser has already raised the PHP error, so a bare return is enough, and
  // run_call is never entered. On success the pointers refer to the argument strings themselves,
  // which the PHP call frame keeps alive, so the core can be given pointer and length without a
  // copy.
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "s", &sesion, &sesion_len) == FAILURE) return;
  if (run_call([&](PhpHost& host) {
        RETVAL_BOOL(ketu::daxdb_end(P(), host, {sesion, sesion_len}));
      }))
    zend_bailout();
}

// Four strings are required, although the last is read and then ignored. Success leaves the return
// value null and only a refusal sets FALSE; both are falsy in PHP, so the page must test with ===
// false.
PHP_FUNCTION(daxdb_informa) {
  char *sesion, *name, *value, *unused;
  size_t sesion_len, name_len, value_len, unused_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "ssss", &sesion, &sesion_len, &name, &name_len, &value,
                            &value_len, &unused, &unused_len) == FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        if (!ketu::daxdb_informa(P(), host, {sesion, sesion_len}, {name, name_len},
                                 {value, value_len}))
          RETVAL_FALSE;
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_revisa) {
  char* sesion;
  size_t sesion_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "s", &sesion, &sesion_len) == FAILURE) return;
  if (run_call([&](PhpHost& host) {
        // Success leaves null, as in daxdb_informa, so a truth test in the page cannot tell it
        // from FALSE.
        if (!ketu::daxdb_revisa(P(), host, {sesion, sesion_len})) RETVAL_FALSE;
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_entorno) {
  char* sesion;
  size_t sesion_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "s", &sesion, &sesion_len) == FAILURE) return;
  if (run_call([&](PhpHost& host) {
        if (!ketu::daxdb_entorno(P(), host, {sesion, sesion_len})) RETVAL_FALSE;
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_exec) {
  char *sesion, *cursor, *sente;
  size_t sesion_len, cursor_len, sente_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "sss", &sesion, &sesion_len, &cursor, &cursor_len,
                            &sente, &sente_len) == FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        return_maybe(return_value, ketu::daxdb_exec(P(), host, {sesion, sesion_len},
                                                    {cursor, cursor_len}, {sente, sente_len}));
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_fetch) {
  char* cursor;
  size_t cursor_len;
  zval* row;
  // The fast parser: this function runs once per row.
  ZEND_PARSE_PARAMETERS_START(2, 2)
  Z_PARAM_STRING(cursor, cursor_len)
  Z_PARAM_ZVAL(row)
  ZEND_PARSE_PARAMETERS_END();
  if (run_call([&](PhpHost& host) {
        // Z_REFVAL_P follows the reference without checking that there is one, so the arginfo must
        // keep declaring this parameter by reference. The core never sees the zval: it learns only
        // whether the variable already holds an array, and answers with flags that say whether to
        // touch it and whether to make it an array.
        ketu::FetchResult r = ketu::daxdb_fetch(P(), host, {cursor, cursor_len},
                                                Z_TYPE_P(Z_REFVAL_P(row)) == IS_ARRAY);
        // No host.guarded here: run_call catches a bailout, and nothing of this call
        // needs unwinding (the row writer guards its own slow path).
        if (r.touch_array) {
          // When no table comes back the row is not written, but the result code below is still
          // returned.
          if (HashTable* ht = prepare_array(host, row, r.make_array))
            ketu::php::write_row(host, ht, r.row);
        }
        return_text(return_value, r.code);
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_diccio) {
  char* cursor;
  size_t cursor_len;
  zval* dic;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "sz", &cursor, &cursor_len, &dic) == FAILURE) return;
  if (run_call([&](PhpHost& host) {
        ketu::DiccioResult r = ketu::daxdb_diccio(P(), host, {cursor, cursor_len},
                                                  Z_TYPE_P(Z_REFVAL_P(dic)) == IS_ARRAY);
        if (r.touch_array) {
          // This guard stops a bailout raised while the entries are written, for example at the
          // memory limit. The lambda then goes on and r is destroyed normally; caught only by
          // run_call, the jump would skip r's destructor and leak what it owns.
          host.guarded([&] {
            if (HashTable* ht = prepare_array(host, dic, r.make_array))
              ketu::php::write_entries(host, ht, 0, r.entries);
          });
        }
        return_text(return_value, r.code);
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_encrip_on) {
  char* text;
  size_t text_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "s", &text, &text_len) == FAILURE) return;
  // The text is all the core needs: no session, Process or host is passed. The call still goes
  // through run_call, so an exception becomes a warning instead of crossing into PHP's C code.
  if (run_call([&](PhpHost&) {
        return_text(return_value, ketu::daxdb_encrip_on({text, text_len}));
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_encrip_off) {
  char* text;
  size_t text_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "s", &text, &text_len) == FAILURE) return;
  if (run_call([&](PhpHost&) {
        return_text(return_value, ketu::daxdb_encrip_off({text, text_len}));
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_killdll) {
  ZEND_PARSE_PARAMETERS_NONE();
  // What the page printed so far still reaches the client; an output callback that
  // bails out does not keep the process alive.
  zend_try {
    php_output_end_all();
  }
  zend_end_try();
  // Called directly and not through run_call, so no PhpHost or ModuleCall is open around it.
  ketu::daxdb_killdll(P());
}

PHP_FUNCTION(daxdb_putenv) {
  char *name, *value;
  size_t name_len, value_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "ss", &name, &name_len, &value, &value_len) == FAILURE)
    return;
  // Nothing is set as return value, so the page always gets null and cannot learn from it whether
  // the variable was stored.
  if (run_call([&](PhpHost&) { ketu::daxdb_putenv(P(), {name, name_len}, {value, value_len}); }))
    zend_bailout();
}

namespace {
// The functions of the form (session, name) -> string or FALSE.
using SessionNameFn = ketu::MaybeText (*)(ketu::Process&, ketu::Host&, std::string_view,
                                          std::string_view);
// The passed-through parameters are those of the PHP function that was called, so parsing here
// reads that function's arguments and errors carry its name. Adding a function of this form takes
// a one-line wrapper, provided that its core function has exactly the SessionNameFn signature.
void session_name_call(INTERNAL_FUNCTION_PARAMETERS, SessionNameFn fn) {
  char *sesion, *name;
  size_t sesion_len, name_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "ss", &sesion, &sesion_len, &name, &name_len) ==
      FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        return_maybe(return_value, fn(P(), host, {sesion, sesion_len}, {name, name_len}));
      }))
    zend_bailout();
}
using SessionFn = ketu::MaybeText (*)(ketu::Process&, ketu::Host&, std::string_view);
// The one-string counterpart of session_name_call, with the same mapping of a missing text to
// FALSE.
void session_call(INTERNAL_FUNCTION_PARAMETERS, SessionFn fn) {
  char* sesion;
  size_t sesion_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "s", &sesion, &sesion_len) == FAILURE) return;
  if (run_call([&](PhpHost& host) {
        return_maybe(return_value, fn(P(), host, {sesion, sesion_len}));
      }))
    zend_bailout();
}
}  // namespace

PHP_FUNCTION(daxdb_daxbase) {
  session_name_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_daxbase);
}
PHP_FUNCTION(daxdb_entolocal) {
  session_name_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_entolocal);
}
PHP_FUNCTION(daxdb_valor) {
  session_name_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_valor);
}
PHP_FUNCTION(daxdb_usuario) {
  session_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_usuario);
}
PHP_FUNCTION(daxdb_idioma) {
  session_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_idioma);
}

PHP_FUNCTION(daxdb_load) {
  char* path;
  size_t path_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "s", &path, &path_len) == FAILURE) return;
  if (run_call([&](PhpHost&) {
        return_text(return_value, ketu::daxdb_load(P(), {path, path_len}));
      }))
    zend_bailout();
}

// All four strings are mandatory, so a page that passes just user and password fails in the
// parser, yet the last two never reach the core. The answer is a text, not FALSE, for every
// outcome the core reports.
PHP_FUNCTION(daxdb_valida_usuario) {
  char *user, *password, *unused3, *unused4;
  size_t user_len, password_len, unused3_len, unused4_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "ssss", &user, &user_len, &password, &password_len,
                            &unused3, &unused3_len, &unused4, &unused4_len) == FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        return_text(return_value, ketu::daxdb_valida_usuario(P(), host, {user, user_len},
                                                             {password, password_len}));
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_tradu) {
  char *sesion, *key, *text;
  size_t sesion_len, key_len, text_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "sss", &sesion, &sesion_len, &key, &key_len, &text,
                            &text_len) == FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        return_maybe(return_value, ketu::daxdb_tradu(P(), host, {sesion, sesion_len},
                                                     {key, key_len}, {text, text_len}));
      }))
    zend_bailout();
}

PHP_FUNCTION(kdaxinfo) {
  ZEND_PARSE_PARAMETERS_NONE();
  // The report is printed to the page's output through the host; the function itself returns null.
  if (run_call([&](PhpHost& host) { host.print(ketu::kdaxinfo(P())); })) zend_bailout();
}

PHP_FUNCTION(daxdb_search_ini) {
  char *sesion, *documento;
  size_t sesion_len, documento_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "ss", &sesion, &sesion_len, &documento,
                            &documento_len) == FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        if (!ketu::daxdb_search_ini(P(), host, {sesion, sesion_len}, {documento, documento_len}))
          RETVAL_FALSE;
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_search_file) {
  char* a[7];
  size_t n[7];
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "sssssss", &a[0], &n[0], &a[1], &n[1], &a[2], &n[2],
                            &a[3], &n[3], &a[4], &n[4], &a[5], &n[5], &a[6], &n[6]) == FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        // The first string is the session and the other six fill SearchRequest by position: a[1]
        // goes to its first field, a[6] to its sixth. Reordering the fields of that struct would
        // silently swap the page's arguments.
        ketu::SearchRequest r{{a[1], n[1]}, {a[2], n[2]}, {a[3], n[3]},
                              {a[4], n[4]}, {a[5], n[5]}, {a[6], n[6]}};
        if (!ketu::daxdb_search_file(P(), host, {a[0], n[0]}, r)) RETVAL_FALSE;
      }))
    zend_bailout();
}

PHP_FUNCTION(daxdb_search_close) {
  session_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_search_close);
}

PHP_FUNCTION(daxdb_system) {
  session_name_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_system);
}

namespace {
// Turns the core's answer into what pages compare against. Success is the string "0", which PHP
// treats as false just like the FALSE given for no_session, so a page must use === to tell them
// apart. Both one-character strings are the engine's shared ones and need no allocation.
void return_document(zval* return_value, ketu::DocAnswer answer) {
  switch (answer) {
    case ketu::DocAnswer::done:
      RETVAL_INTERNED_STR(ZSTR_CHAR('0'));
      break;
    case ketu::DocAnswer::failed:
      RETVAL_INTERNED_STR(ZSTR_CHAR('1'));
      break;
    case ketu::DocAnswer::no_session:
      RETVAL_FALSE;
      break;
    // PHP hands the function a return value that is already null, so there is nothing to set.
    case ketu::DocAnswer::null:
      break;
  }
}

using DocumentFn = ketu::DocAnswer (*)(ketu::Process&, ketu::Host&, const ketu::DocumentArgs&);
// daxdb_graba_grafico and daxdb_lee_grafico take six strings, daxdb_pantalla_grafico
// five (no file).
void document_call(INTERNAL_FUNCTION_PARAMETERS, DocumentFn fn, bool with_file) {
  // Sized for the longer form. Without a file, s[5] and n[5] stay unset and must not be read.
  char* s[6];
  size_t n[6];
  ketu::DocumentArgs a;
  if (with_file) {
    if (zend_parse_parameters(ZEND_NUM_ARGS(), "ssssss", &s[0], &n[0], &s[1], &n[1], &s[2], &n[2],
                              &s[3], &n[3], &s[4], &n[4], &s[5], &n[5]) == FAILURE)
      return;
    a = {{s[0], n[0]}, {s[1], n[1]}, {s[2], n[2]}, {s[3], n[3]}, {s[4], n[4]}, {s[5], n[5]}};
  } else {
    if (zend_parse_parameters(ZEND_NUM_ARGS(), "sssss", &s[0], &n[0], &s[1], &n[1], &s[2], &n[2],
                              &s[3], &n[3], &s[4], &n[4]) == FAILURE)
      return;
    // The file is the fifth field of DocumentArgs. It is left empty here, and the fifth string of
    // the page moves to the sixth field, where the longer form puts its sixth string, so the core
    // finds each value in the same field either way.
    a = {{s[0], n[0]}, {s[1], n[1]}, {s[2], n[2]}, {s[3], n[3]}, {}, {s[4], n[4]}};
  }
  if (run_call([&](PhpHost& host) { return_document(return_value, fn(P(), host, a)); }))
    zend_bailout();
}

using ImageFn = ketu::DocAnswer (*)(ketu::Process&, ketu::Host&, std::string_view, std::string_view,
                                    std::string_view);
// Shares return_document with document_call, so the image functions answer with the same "0", "1",
// FALSE or null.
void image_call(INTERNAL_FUNCTION_PARAMETERS, ImageFn fn) {
  char *sesion, *fichero, *clave;
  size_t sesion_len, fichero_len, clave_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "sss", &sesion, &sesion_len, &fichero, &fichero_len,
                            &clave, &clave_len) == FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        return_document(return_value, fn(P(), host, {sesion, sesion_len}, {fichero, fichero_len},
                                         {clave, clave_len}));
      }))
    zend_bailout();
}
}  // namespace

PHP_FUNCTION(daxdb_graba_grafico) {
  document_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_graba_grafico, true);
}
PHP_FUNCTION(daxdb_lee_grafico) {
  document_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_lee_grafico, true);
}
PHP_FUNCTION(daxdb_pantalla_grafico) {
  document_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_pantalla_grafico, false);
}
PHP_FUNCTION(daxdb_grafico) {
  image_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_grafico);
}
PHP_FUNCTION(daxdb_graficot) {
  image_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_graficot);
}

PHP_FUNCTION(daxdb_ping) {
  char* sesion;
  size_t sesion_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "s", &sesion, &sesion_len) == FAILURE) {
    // A failed parse answers "1" here, where the other functions return without setting a value.
    RETVAL_STRING("1");
    return;
  }
  if (run_call([&](PhpHost& host) {
        return_text(return_value, ketu::daxdb_ping(P(), host, {sesion, sesion_len}));
      }))
    zend_bailout();
}

namespace {
using LinkCallFn = ketu::LinkCallResult (*)(ketu::Process&, ketu::Host&, std::string_view,
                                            std::string_view);
void link_call(INTERNAL_FUNCTION_PARAMETERS, LinkCallFn fn) {
  char *sesion, *text;
  size_t sesion_len, text_len;
  if (zend_parse_parameters(ZEND_NUM_ARGS(), "ss", &sesion, &sesion_len, &text, &text_len) ==
      FAILURE)
    return;
  if (run_call([&](PhpHost& host) {
        ketu::LinkCallResult r = fn(P(), host, {sesion, sesion_len}, {text, text_len});
        // Three outcomes: FALSE when is_false is set, which wins even if a value is present; the
        // text when there is one; otherwise the return value stays null.
        if (r.is_false)
          RETVAL_FALSE;
        else if (r.value)
          return_text(return_value, *r.value);
      }))
    zend_bailout();
}
}  // namespace

PHP_FUNCTION(daxdb_cmd) {
  link_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_cmd);
}
PHP_FUNCTION(daxdb_cls) {
  link_call(INTERNAL_FUNCTION_PARAM_PASSTHRU, ketu::daxdb_cls);
}

zend_module_entry ketu_module_entry = {
    STANDARD_MODULE_HEADER,
    "ketu",
    ext_functions,
    PHP_MINIT(ketu),
    nullptr,  // no module shutdown: the tables live as long as the process
    PHP_RINIT(ketu),
    PHP_RSHUTDOWN(ketu),
    PHP_MINFO(ketu),
    KETU_VERSION,
    PHP_MODULE_GLOBALS(ketu),
    PHP_GINIT(ketu),
    nullptr,  // nothing to destroy with a thread's globals
    nullptr,
    STANDARD_MODULE_PROPERTIES_EX,
};

#ifdef COMPILE_DL_KETU
#ifdef ZTS
// The definition of the cache that the ZEND_TSRMLS_CACHE_UPDATE calls fill. It must exist once in
// the whole shared library, so other sources may only declare it.
ZEND_TSRMLS_CACHE_DEFINE()
#endif
extern "C" {
// Defines get_module, which PHP looks up by that plain C name when it loads the extension as a
// shared library. Built into PHP, the module is reached through its entry directly and needs no
// such function.
ZEND_GET_MODULE(ketu)
}
#endif
