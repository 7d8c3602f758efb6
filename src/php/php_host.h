// The page as PHP gives it: the core's Host over the running request. Every call that
// can leave through a Zend bailout (output, warnings, destructors of replaced globals)
// runs under zend_try; a bailout is remembered and re-raised by the binding once the
// core has returned and no C++ object or lock is alive.
#pragma once

#include <string>
#include <string_view>

#include "module/host.h"

#ifdef HAVE_CONFIG_H
#include "config.h"  // the phpize build's definitions
#endif

extern "C" {
#include "php.h"
}

namespace ketu::php {

class PhpHost final : public Host {
 public:
  void print(std::string_view text) override;
  void warn(std::string_view text) override;
  void set_global(std::string_view name, std::string_view value) override;
  void set_global(std::string_view name, long long value) override;
  std::string request_variable(const std::string& name) override;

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

 private:
  void assign_global(std::string_view name, zval* value);
  bool bailed_out_ = false;
};

}  // namespace ketu::php
