// The AS/400 link's part of the status report: each slot's state words, read as they
// stand while the slots' pages write them (atomics), without a lock.
#include "db/as400/link.h"
#include "module/process.h"
#include "module/status.h"

namespace ketu {

const char* link_step_name(int step) {
  switch (step) {
    case LINK_HEALTHY:
      return "healthy";
    case LINK_WOULD_BLOCK:
      return "would_block";
    case LINK_SEND_FAILED:
      return "send_failed";
    case LINK_RECV_FAILED:
      return "receive_failed";
    case LINK_PEER_CLOSED:
      return "peer_closed";
    case LINK_BAD_REPLY:
      return "bad_reply";
    case LINK_TIMED_OUT:
      return "timed_out";
    case LINK_OPENING:
      return "opening";
  }
  return "unknown";
}

void add_link_status(const Process& p, StatusReport& r) {
  const As400Link* link = p.as400.get();
  if (!link) return;
  const int nglobal = p.settings.nglobal;
  long long open = 0;
  for (int i = 1; i <= nglobal && slot_on_link(i); ++i) {
    const LinkSlot& s = link->slots[i];
    // A link that failed keeps its slot's failure (and refuses statements) until the
    // slot is released, but its socket is closed: not a connection.
    const int state = s.petierror.load(std::memory_order_relaxed);
    const bool connected =
        s.db400_conectado.load(std::memory_order_relaxed) == 1 && state == LINK_HEALTHY;
    open += connected;
    r.links.push_back({i, connected, state});
  }
  // The link's connections are its slots' sockets: counted here, not by the link.
  for (ProductStatus& ps : r.products)
    if (ps.product == Product::as400) ps.connections = open;
}

}  // namespace ketu
