#include "module/page_notes.h"

#include <string>

#include "module/host.h"

namespace ketu {
namespace {
thread_local std::string notes;
// Whether notes holds any: a plain value in the static thread-local block, read by
// every call of the page (once per fetched row) without reaching the string's own
// thread-local slot.
thread_local bool noted __attribute__((tls_model("initial-exec"))) = false;
}  // namespace

void note_for_page(std::string_view text) {
  if (text.empty()) return;
  notes += text;
  noted = true;
}

void print_page_notes(Host& host) {
  if (!noted) return;
  noted = false;
  const std::string text = std::move(notes);  // the page may call the module again
  notes.clear();
  host.print(text);
}

}  // namespace ketu
