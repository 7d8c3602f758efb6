// The page as PHP gives it: the core's Host over the running request. Every call that
// can leave through a Zend bailout (output, warnings, the checks of typed references)
// runs under zend_try; a bailout is remembered and re-raised by the binding once the
// core has returned and no C++ object or lock is alive.
//
// A value of the page that the call replaces is not destroyed at once: its destructor
// could call the module again while the call still reads its own state. It is kept
// until the call is over (release_replaced).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "module/host.h"

#ifdef HAVE_CONFIG_H
#include "config.h"  // the phpize build's definitions
#endif

extern "C" {
#include "php.h"
}

// On a thread-safe PHP each request thread reaches the interpreter's globals through
// its own copy of the cache of its resources (ZEND_ENABLE_STATIC_TSRMLS_CACHE, set by
// the build); ketu.cpp defines it and sets it in every thread's globals constructor.
#if defined(ZTS) && defined(COMPILE_DL_KETU)
ZEND_TSRMLS_CACHE_EXTERN()
#endif

namespace ketu::php {

class PhpHost final : public Host {
 public:
  void print(std::string_view text) override;
  bool output_gone() override;
  void warn(std::string_view text) override;
  void set_global(std::string_view name, std::string_view value) override;
  void set_global(std::string_view name, long long value) override;
  std::string request_variable(const std::string& name) override;
  void server_log(std::string_view text) override;
  // The request's client, its headers and cookie (php/http_client.cpp).
  HttpClient http_client() override;
  bool headers_sent(std::string& where) override;
  bool add_header(std::string_view line) override;

  bool bailed_out() const { return bailed_out_; }

  // Runs fn, which may call into the interpreter, catching a bailout.
  template <typename Fn>
  void guarded(Fn&& fn) {
    if (bailed_out_) return;  // the request is already being torn down
    zend_try {
      fn();
    }
    zend_catch {
      bailed_out_ = true;
    }
    zend_end_try();
  }

  // Takes a value that an assignment replaced. A string or a scalar dies at once: its
  // end runs no page code. Anything else (an object, an array, a reference...) waits.
  void retire(zval* old) {
    if (Z_REFCOUNTED_P(old) && Z_TYPE_P(old) != IS_STRING)
      replaced_.push_back(*old);
    else
      zval_ptr_dtor_nogc(old);
  }

  // Destroys the values kept by retire. Called once the call is over: their destructors
  // may run page code, which may call the module again. After a bailout they are left
  // to the end of the request.
  void release_replaced();

 private:
  void assign_global(std::string_view name, zval* value);
  bool bailed_out_ = false;
  std::vector<zval> replaced_;
};

}  // namespace ketu::php
