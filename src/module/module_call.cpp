#include "module/module_call.h"

#include <memory>
#include <vector>

#include "module/slots.h"

namespace ketu {
namespace {

struct PendingRelease {
  Process* p;
  int igene;
};

// Plain values in the static thread-local block: the count is on the path of every
// call (once per fetched row), so it costs no lookup and no initialisation check. The
// list exists only while a release waits.
thread_local int call_depth __attribute__((tls_model("initial-exec"))) = 0;
thread_local std::vector<PendingRelease>* pending __attribute__((tls_model("initial-exec"))) =
    nullptr;

void release_pending() {
  // The list is taken whole before any release runs, so none is ever done twice.
  std::unique_ptr<std::vector<PendingRelease>> now(pending);
  pending = nullptr;
  if (now)
    for (const PendingRelease& r : *now) liberar(*r.p, r.igene);
}

}  // namespace

ModuleCall::ModuleCall() {
  ++call_depth;
}

ModuleCall::~ModuleCall() {
  if (--call_depth == 0 && pending) release_pending();
}

void liberar_when_idle(Process& p, int igene) {
  if (call_depth <= 1) {
    liberar(p, igene);
    return;
  }
  if (!pending) pending = new std::vector<PendingRelease>;
  for (const PendingRelease& r : *pending)
    if (r.p == &p && r.igene == igene) return;
  pending->push_back({&p, igene});
}

void finish_abandoned_calls() {
  call_depth = 0;
  release_pending();
}

}  // namespace ketu
