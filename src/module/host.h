// The page seen from the core. PHP implements this per request (src/php/); core
// tests implement it with a recorder. Each call may reach the interpreter, so the
// core never calls it while holding a lock; and the page code it runs (an output
// callback, an error handler) may call the module again, so what the core still needs
// after a call is copied first or stays valid (a release asked for meanwhile waits,
// see module/module_call.h).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ketu {

class Host {
 public:
  virtual ~Host() = default;
  // Writes text into the page output.
  virtual void print(std::string_view text) = 0;
  // Whether the page output can take no more (the request is being torn down, or its
  // client has gone): a long write into the page stops.
  virtual bool output_gone() { return false; }
  // Raises an interpreter warning (E_WARNING) with a fixed text.
  virtual void warn(std::string_view text) = 0;
  // Replaces the script global (or defines it) with a string or an integer value.
  virtual void set_global(std::string_view name, std::string_view value) = 0;
  virtual void set_global(std::string_view name, long long value) = 0;
  // A request variable (DOCUMENT_ROOT, REMOTE_USER...): the server's variables first,
  // then the process environment; "" when absent.
  virtual std::string request_variable(const std::string& name) = 0;
  // The HTTP client of the request, which sessions are bound to (module/binding.h):
  // whether there is one at all (the command line and an embedding host have none),
  // whether it came over HTTPS, and its Cookie header as received.
  struct HttpClient {
    bool present = false;
    bool https = false;
    std::string cookies;
  };
  virtual HttpClient http_client() { return {}; }
  // Whether the response's headers are already out; where then tells the place the
  // output started ("file:line"), when known.
  virtual bool headers_sent(std::string& where) {
    (void)where;
    return false;
  }
  // Adds a header line ("Set-Cookie: ...") to the response; false when it cannot.
  virtual bool add_header(std::string_view line) {
    (void)line;
    return false;
  }
  // Writes a line for the operator to the server's error stream, never to the page.
  // The text may end with its line feed.
  virtual void server_log(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::fprintf(stderr, "ketu: %.*s\n", static_cast<int>(text.size()), text.data());
  }
};

}  // namespace ketu
