// The module's start with PHP: its php.ini directives, when start-up runs in this SAPI,
// the information routine (php --ri ketu, phpinfo), and the answer of a server's worker
// whose own start-up failed.
#pragma once

#include <string>

#include "php/php_host.h"

namespace ketu::php {

// From the module initialisation: registers the directives, then runs start-up now
// (servers), leaves it to the first call of a module function (commands), or skips it
// (a server started to check its configuration).
void module_startup(int type, int module_number);

// The information routine.
void module_info(zend_module_entry* zend_module);

// A call in a worker that could not start: the page gets 503 (when its headers are not
// out yet) and a short text, the server's log the reason, and the request ends there
// as at exit.
void refuse_request(const std::string& why);

}  // namespace ketu::php
