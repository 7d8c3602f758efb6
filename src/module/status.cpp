#include "module/status.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "module/process.h"
#include "module/version.h"

namespace ketu {
namespace {

struct ProductCounters {
  std::atomic<long long> connections{0};
  std::atomic<long long> errors{0};
  std::atomic<long long> last_error_time{0};
};

std::array<ProductCounters, status_products.size()> product_counters;
std::atomic<long long> started_ms{0};
std::atomic<long long> sessions_reclaimed{0};
std::atomic<long long> calls_refused{0};

long long monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ProductCounters* counters_of(Product product) {
  for (size_t i = 0; i < status_products.size(); ++i)
    if (status_products[i] == product) return &product_counters[i];
  return nullptr;
}

// Set when the module is loaded, so that a process whose start-up never ran still has
// an uptime.
[[maybe_unused]] const bool loaded = [] {
  started_ms.store(monotonic_ms(), std::memory_order_relaxed);
  return true;
}();

}  // namespace

const char* status_product_name(Product product) {
  switch (product) {
    case Product::odbc:
      return "odbc";
    case Product::sqlserver:
      return "sqlserver";
    case Product::oracle:
      return "oracle";
    case Product::as400:
      return "as400";
    case Product::none:
      break;
  }
  return "none";
}

void status_process_started() {
  started_ms.store(monotonic_ms(), std::memory_order_relaxed);
  for (ProductCounters& c : product_counters) c.connections.store(0, std::memory_order_relaxed);
}

void status_connection_opened(Product product) {
  if (ProductCounters* c = counters_of(product)) c->connections.fetch_add(1, std::memory_order_relaxed);
}

void status_connection_closed(Product product) {
  if (ProductCounters* c = counters_of(product)) c->connections.fetch_sub(1, std::memory_order_relaxed);
}

void status_product_error(Product product) {
  if (ProductCounters* c = counters_of(product)) {
    c->errors.fetch_add(1, std::memory_order_relaxed);
    c->last_error_time.store(static_cast<long long>(std::time(nullptr)), std::memory_order_relaxed);
  }
}

void status_session_reclaimed() {
  sessions_reclaimed.fetch_add(1, std::memory_order_relaxed);
}

void status_call_refused_by_binding() {
  calls_refused.fetch_add(1, std::memory_order_relaxed);
}


StatusReport status_report(Process& p) {
  StatusReport r;
  r.version = KETU_VERSION;
  r.process_number = p.iproces;
  r.uptime_seconds = (monotonic_ms() - started_ms.load(std::memory_order_relaxed)) / 1000;
  // Slot 0 and cursor 0 are the process's own, never a page's.
  const int nglobal = p.settings.nglobal;
  for (int i = 1; i <= nglobal && i <= MGLOBAL; ++i)
    (p.general[i].used.load(std::memory_order_relaxed) ? r.slots_in_use : r.slots_free)++;
  const int ncursor = p.settings.ncursor;
  for (int i = 1; i < ncursor && i <= MCURSOR; ++i)
    (p.cursor[i].usado.load(std::memory_order_relaxed) ? r.cursors_in_use : r.cursors_free)++;
  for (size_t i = 0; i < status_products.size(); ++i) {
    const ProductCounters& c = product_counters[i];
    r.products[i] = {status_products[i], c.connections.load(std::memory_order_relaxed),
                     c.errors.load(std::memory_order_relaxed),
                     c.last_error_time.load(std::memory_order_relaxed)};
  }
  r.sessions_reclaimed = sessions_reclaimed.load(std::memory_order_relaxed);
  r.calls_refused_by_binding = calls_refused.load(std::memory_order_relaxed);
  add_link_status(p, r);
  return r;
}

}  // namespace ketu
