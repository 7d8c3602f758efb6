// What an operator or a health check asks of a running process (ketu_status): counters
// kept as process-wide atomics by the code that opens, closes and fails, and a report
// that reads them and the slot and cursor tables without taking any lock, so that it is
// cheap to ask every second and never waits on a page.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "db/product.h"

namespace ketu {

struct Process;

// The products a report counts connections and errors of, in its order.
constexpr std::array<Product, 4> status_products = {Product::odbc, Product::sqlserver,
                                                    Product::oracle, Product::as400};
const char* status_product_name(Product product);

// This process began (start-up, or a forked child made its own): uptime counts from
// here, and the connection counts inherited from a parent are dropped.
void status_process_started();
void status_connection_opened(Product product);
void status_connection_closed(Product product);
// A product answered an error (a statement, a connection, a link's transport).
void status_product_error(Product product);
// A slot was taken back from an idle session (KETU_SLOT_IDLE_SECONDS).
void status_session_reclaimed();
// A call was refused because its request is not the client its session belongs to.
void status_call_refused_by_binding();

struct ProductStatus {
  Product product = Product::none;
  long long connections = 0;
  long long errors = 0;
  long long last_error_time = 0;  // seconds since the epoch; 0 = none since start-up
};

struct LinkSlotStatus {
  int slot = 0;
  bool connected = false;
  int last_step = 0;  // the slot's last transport step (db/as400/link.h Petierror)
};

struct StatusReport {
  const char* version = "";
  int process_number = 0;
  long long uptime_seconds = 0;
  int slots_in_use = 0, slots_free = 0;
  int cursors_in_use = 0, cursors_free = 0;
  std::array<ProductStatus, status_products.size()> products{};
  long long sessions_reclaimed = 0;
  long long calls_refused_by_binding = 0;
  std::vector<LinkSlotStatus> links;  // every slot the AS/400 link serves, when in use
};

StatusReport status_report(Process& p);

// The AS/400 link's part of the report (db/as400/link_status.cpp): every slot it serves,
// when it is in use, and its connections.
void add_link_status(const Process& p, StatusReport& r);

// The name of a link slot's last transport step, as a report shows it.
const char* link_step_name(int step);

}  // namespace ketu
