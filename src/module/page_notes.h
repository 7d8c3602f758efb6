// Text for the page from code that has no way to the page: the handlers a client
// library calls back inside one of its calls, where the interpreter must not be
// entered (a bailout would unwind through the library). Kept per thread, and printed
// by the PHP function once the library call has returned.
#pragma once

#include <string_view>

namespace ketu {

class Host;

void note_for_page(std::string_view text);
// Prints what was noted on this thread, and forgets it.
void print_page_notes(Host& host);

}  // namespace ketu
