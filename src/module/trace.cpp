#include "module/trace.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ketu {

std::string Trace::tmp_path(std::string_view name) const {
  return join_path(join_path(root_, "tmp"), name);
}

void Trace::line(std::string_view text) const {
  if (io_test.load(std::memory_order_relaxed) == 1) always(text);
}

void Trace::always(std::string_view text) const {
  if (silent) return;
  append_to_file(tmp_path(strprintf("ketu_%d.txt", pid_)), text);
}

void Trace::asigna(std::string_view text) const {
  if (io_test.load(std::memory_order_relaxed) == 1) asigna_always(text);
}

void Trace::asigna_always(std::string_view text) const {
  if (!silent) append_to_file(tmp_path("asigna.txt"), text);
}

void Trace::error_log_entry(std::string_view lines, std::string_view request_uri) const {
  std::string entry = dated_header(52);
  entry += lines;
  if (!request_uri.empty())
    entry +=
        strprintf("programa: [%.*s]\n\n", static_cast<int>(request_uri.size()), request_uri.data());
  if (!silent) append_to_file(tmp_path("sql.log"), entry);
}

void Trace::error_log_line(std::string_view text) const {
  if (!silent) append_to_file(tmp_path("sql.log"), text);
}

void Trace::fatal_event(std::string_view text) const {
  if (!silent) append_to_file(tmp_path("reboot.txt"), text);
  end_process(text);
}

void Trace::fatal_trace(std::string_view text) const {
  always(text);
  end_process(text);
}

std::string dated_header(int dashes) {
  LocalTime now = local_now();
  return date_mmddyy(now) + " " + time_hhmmss(now) + " " + std::string(dashes, '-') + "\n";
}

void end_process(std::string_view why) {
  std::fprintf(stderr, "ketu: %.*s%s", static_cast<int>(why.size()), why.data(),
               !why.empty() && why.back() == '\n' ? "" : "\n");
  std::fflush(nullptr);
  _exit(1);
}

namespace {

// The end of the connection-string entry that starts at from: the next ';' that is not
// inside a braced value ("{...}", where "}}" stands for one brace). A brace that is
// never closed runs to the end, so that all of what may be a password is masked.
size_t entry_end(std::string_view text, size_t from) {
  size_t at = text.find_first_of(";=", from);
  if (at == std::string_view::npos) return text.size();
  if (text[at] == '=') {
    size_t value = text.find_first_not_of(' ', at + 1);
    if (value != std::string_view::npos && text[value] == '{') {
      at = value + 1;
      while (at < text.size() && (text[at] != '}' || (at + 1 < text.size() && text[at + 1] == '}')))
        at += text[at] == '}' ? 2 : 1;
    }
    at = text.find(';', std::min(at, text.size()));
  }
  return at == std::string_view::npos ? text.size() : at;
}

}  // namespace

std::string mask_connection_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = entry_end(text, i);
    std::string_view entry = text.substr(i, end - i);
    size_t eq = entry.find('=');
    std::string key =
        to_upper(trim_right_blanks(entry.substr(0, eq == std::string_view::npos ? 0 : eq)));
    while (!key.empty() && key.front() == ' ') key.erase(0, 1);
    if (eq != std::string_view::npos && (key == "PWD" || key == "PASSWORD")) {
      out.append(entry.substr(0, eq + 1));
      out += "xxxxx";
    } else {
      out.append(entry);
    }
    if (end < text.size()) out += ';';
    i = end + 1;
  }
  return out;
}

std::string masked_value(std::string_view name, std::string_view value) {
  if (name == "WWW_PASSWD" || name == "WWW_PASSWDE") return "xxxxx";
  return mask_connection_string(value);
}

}  // namespace ketu
