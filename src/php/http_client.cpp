// What the binding of sessions needs of the request (module/binding.h): whether an
// HTTP client sent it, over HTTPS or not, with which Cookie header; whether the
// response's headers are out; and a way to add the module's Set-Cookie header.
#include "php/php_host.h"

extern "C" {
#include "SAPI.h"
#include "main/php_output.h"
}

#include <strings.h>

namespace ketu::php {

// A request has an HTTP client when its server gave it a method and sends headers:
// the command line and an embedding host give none.
Host::HttpClient PhpHost::http_client() {
  HttpClient c;
  c.present = SG(request_info).request_method != nullptr && !SG(request_info).no_headers;
  if (!c.present) return c;
  // The server's HTTPS variable, as Apache's mod_ssl, nginx and the FastCGI servers
  // set it ("on"; "off" or empty on plain HTTP).
  const std::string https = request_variable("HTTPS");
  c.https = !https.empty() && strcasecmp(https.c_str(), "off") != 0;
  // The header as the server received it: PHP's $_COOKIE keeps only the first of two
  // cookies of a name and decodes values, which would hide a second one.
  if (const char* cookies = SG(request_info).cookie_data) c.cookies = cookies;
  return c;
}

bool PhpHost::headers_sent(std::string& where) {
  if (!SG(headers_sent) && !SG(request_info).no_headers) return false;
  if (const char* file = php_output_get_start_filename())
    where = std::string(file) + ":" + std::to_string(php_output_get_start_lineno());
  return true;
}

bool PhpHost::add_header(std::string_view line) {
  bool added = false;
  guarded([&] {
    sapi_header_line header{};
    header.line = line.data();
    header.line_len = line.size();
    // Added beside the page's own headers (its other cookies stay). SAPI.h's flag macro
    // of the same name and value hides the enumerator, which C converts silently.
    added = sapi_header_op(static_cast<sapi_header_op_enum>(SAPI_HEADER_ADD), &header) == SUCCESS;
  });
  return added;
}

}  // namespace ketu::php
