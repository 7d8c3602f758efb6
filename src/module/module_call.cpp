#include "module/module_call.h"

#include <vector>

#include "module/slots.h"

namespace ketu {
namespace {

struct PendingRelease {
  Process* p;
  int igene;
};

thread_local int call_depth = 0;
thread_local std::vector<PendingRelease> pending;

void release_pending() {
  // The list is taken whole before any release runs, so none is ever done twice.
  std::vector<PendingRelease> now;
  now.swap(pending);
  for (const PendingRelease& r : now) liberar(*r.p, r.igene);
}

}  // namespace

ModuleCall::ModuleCall() {
  ++call_depth;
}

ModuleCall::~ModuleCall() {
  if (--call_depth == 0 && !pending.empty()) release_pending();
}

void liberar_when_idle(Process& p, int igene) {
  if (call_depth <= 1) {
    liberar(p, igene);
    return;
  }
  for (const PendingRelease& r : pending)
    if (r.p == &p && r.igene == igene) return;
  pending.push_back({&p, igene});
}

void finish_abandoned_calls() {
  call_depth = 0;
  if (!pending.empty()) release_pending();
}

}  // namespace ketu
