#include "module/trace.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ketu {

std::string Trace::tmp_dir() const {
  return join_path(root(), "tmp");
}

std::string Trace::tmp_path(std::string_view name) const {
  return join_path(tmp_dir(), name);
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

void Trace::asignaf(const char* format, ...) const {
  if (io_test.load(std::memory_order_relaxed) != 1) return;
  va_list args;
  va_start(args, format);
  std::string text = vstrprintf(format, args);
  va_end(args);
  asigna_always(text);
}

void Trace::asigna_always(std::string_view text) const {
  if (!silent) append_to_file(tmp_path("asigna.txt"), text);
}

void Trace::error_log_entry(std::string_view lines, std::string_view request_uri) const {
  // Header, lines and request address are joined first and appended in one call, so entries from
  // several processes do not mix.
  std::string entry = dated_header(52);
  entry += lines;
  if (!request_uri.empty())
    entry += strprintf("programa: [%s]\n\n", mask_request_uri(request_uri).c_str());
  if (!silent) append_to_file(tmp_path("sql.log"), entry);
}

void Trace::error_log_line(std::string_view text) const {
  if (!silent) append_to_file(tmp_path("sql.log"), text);
}

void Trace::fatal_event(std::string_view text, std::string_view detail) const {
  if (!silent) append_to_file(tmp_path("reboot.txt"), text);
  end_process(text, detail);
}

void Trace::fatal_trace(std::string_view text, std::string_view detail) const {
  always(text);
  end_process(text, detail);
}

std::string dated_header(int dashes) {
  LocalTime now = local_now();
  return date_mmddyy(now) + " " + time_hhmmss(now) + " " + std::string(dashes, '-') + "\n";
}

namespace {

void error_stream_line(std::string_view text) {
  // A string_view need not end in a null byte, hence the explicit length; "abc" and "abc\n" both
  // come out as one ended line.
  std::fprintf(stderr, "ketu: %.*s%s", static_cast<int>(text.size()), text.data(),
               !text.empty() && text.back() == '\n' ? "" : "\n");
}

thread_local bool fail_softly = false;

std::string one_line(std::string_view text) {
  std::string out(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

}  // namespace

FailSoftly::FailSoftly() {
  fail_softly = true;
}
FailSoftly::~FailSoftly() {
  fail_softly = false;
}

void end_process(std::string_view why, std::string_view detail) {
  if (fail_softly) throw StartupFailure{one_line(detail), one_line(why)};
  if (!detail.empty()) error_stream_line(detail);
  error_stream_line(why);
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace ketu
