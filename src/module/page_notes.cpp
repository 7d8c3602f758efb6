#include "module/page_notes.h"

#include <string>

#include "module/host.h"

namespace ketu {
namespace {
thread_local std::string notes;
}  // namespace

void note_for_page(std::string_view text) {
  notes += text;
}

void print_page_notes(Host& host) {
  if (notes.empty()) return;
  const std::string text = std::move(notes);  // the page may call the module again
  notes.clear();
  host.print(text);
}

}  // namespace ketu
