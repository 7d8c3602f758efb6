// Releases asked for by nested calls of the module wait for the thread's outermost call.
#include <gtest/gtest.h>

#include <future>
#include <new>
#include <thread>

#include "module/module_call.h"
#include "module/slots.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu {
namespace {

using testing::prepare_process;
using testing::RecordingHost;
using testing::ScratchRoot;

TEST(ModuleCall, AnEndAskedForByANestedCallWaitsForTheOutermostOne) {
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 1, 10);
  RecordingHost host;
  ASSERT_EQ(daxdb_sesion(p, host), "1");
  {
    ModuleCall outer;
    {
      ModuleCall nested;
      EXPECT_TRUE(daxdb_end(p, host, "1"));
      EXPECT_TRUE(daxdb_end(p, host, "1"));
      EXPECT_EQ(p.general[1].used, 1);
    }
    EXPECT_EQ(p.general[1].used, 1);  // the outer call still reads the slot
  }
  EXPECT_EQ(p.general[1].used, 0);
  // Asked for twice, done once: the next session of the same slot stays.
  ASSERT_EQ(daxdb_sesion(p, host), "1");
  { ModuleCall later; }
  EXPECT_EQ(p.general[1].used, 1);
  {
    ModuleCall outermost;
    EXPECT_TRUE(daxdb_end(p, host, "1"));
    EXPECT_EQ(p.general[1].used, 0);
  }
  EXPECT_TRUE(host.page.empty()) << host.page;
}

TEST(ModuleCall, CallsAbandonedByTheRequestAreFinishedAtItsEnd) {
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 2, 10);
  RecordingHost host;
  ASSERT_EQ(daxdb_sesion(p, host), "1");
  // Two calls whose frames never return, as a fatal error leaves a suspended fiber.
  alignas(ModuleCall) unsigned char frames[2][sizeof(ModuleCall)];
  new (frames[0]) ModuleCall;
  new (frames[1]) ModuleCall;
  EXPECT_TRUE(daxdb_end(p, host, "1"));
  EXPECT_EQ(p.general[1].used, 1);
  finish_abandoned_calls();
  EXPECT_EQ(p.general[1].used, 0);
  // The count starts again from zero: the next outermost call releases at once.
  ASSERT_EQ(daxdb_sesion(p, host), "2");
  {
    ModuleCall call;
    EXPECT_TRUE(daxdb_end(p, host, "2"));
    EXPECT_EQ(p.general[2].used, 0);
  }
}

// A request thread's nested call never holds back another thread's release.
TEST(ModuleCallThreads, EachThreadCountsItsOwnCalls) {
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 2, 10);
  RecordingHost host;
  ASSERT_EQ(daxdb_sesion(p, host), "1");
  ASSERT_EQ(daxdb_sesion(p, host), "2");
  std::promise<void> asked, checked;
  std::thread nested_thread([&] {
    RecordingHost own;
    ModuleCall outer;
    ModuleCall nested;
    daxdb_end(p, own, "1");
    asked.set_value();
    checked.get_future().wait();
  });
  asked.get_future().wait();
  {
    ModuleCall call;
    RecordingHost own;
    EXPECT_TRUE(daxdb_end(p, own, "2"));
  }
  EXPECT_EQ(p.general[2].used, 0);
  EXPECT_EQ(p.general[1].used, 1);
  checked.set_value();
  nested_thread.join();
  EXPECT_EQ(p.general[1].used, 0);
}

}  // namespace
}  // namespace ketu
