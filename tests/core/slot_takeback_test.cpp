// Taking abandoned slots back (KETU_SLOT_IDLE_SECONDS): only when set, only idle slots
// with no call inside, released as daxdb_end releases them, and never again the old
// owner's. A thread stands for a request, as it does in the server.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "db/cursors.h"
#include "module/slots.h"
#include "platform/clock.h"
#include "query/statements.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu {
namespace {

using testing::prepare_process;
using testing::RecordingHost;
using testing::ScratchRoot;

void prepare(Process& p, const ScratchRoot& root, int nglobal, int idle_seconds) {
  prepare_process(p, root.str(), nglobal, 10);
  p.settings.slot_idle_seconds = idle_seconds;
  begin_request();
}

// Runs steps on one thread, one at a time when the test asks: a request that lives
// across what the test does in between.
class Request {
 public:
  Request() : thread_([this] { loop(); }) {}
  ~Request() {
    run([this] { stop_ = true; });
    thread_.join();
  }
  template <typename Fn>
  void run(Fn&& fn) {
    std::function<void()> step = std::forward<Fn>(fn);
    step_ = &step;
    pending_ = true;
    while (pending_.load()) std::this_thread::yield();
  }

 private:
  void loop() {
    begin_request();
    while (!stop_) {
      if (!pending_.load()) {
        std::this_thread::yield();
        continue;
      }
      (*step_)();
      pending_ = false;
    }
  }
  std::function<void()>* step_ = nullptr;
  std::atomic<bool> pending_{false};
  bool stop_ = false;
  std::thread thread_;
};

TEST(SlotTakeBack, WithoutTheSettingAnAbandonedSlotIsKept) {
  ScratchRoot root;
  Process p;
  prepare(p, root, 2, 0);
  RecordingHost host;
  ASSERT_EQ(daxdb_sesion(p, host), "1");
  ASSERT_EQ(daxdb_sesion(p, host), "2");
  advance_monotonic_for_tests(10LL * 24 * 3600 * 1000);
  EXPECT_EQ(daxdb_sesion(p, host), "-1");
  EXPECT_EQ(root.read_tmp("asigna.txt").find("Recupera"), std::string::npos);
}

TEST(SlotTakeBack, TheOldestIdleSlotIsReleasedAndClaimedAgain) {
  ScratchRoot root;
  Process p;
  prepare(p, root, 2, 2);
  RecordingHost host;
  ASSERT_EQ(daxdb_sesion(p, host), "1");
  ASSERT_EQ(daxdb_sesion(p, host), "2");
  ASSERT_TRUE(daxdb_informa(p, host, "1", "color", "azul"));
  const int icursor = nuevo_cursor(p, host, 1);
  ASSERT_GT(icursor, 0);
  advance_monotonic_for_tests(1000);
  EXPECT_TRUE(daxdb_revisa(p, host, "2"));  // slot 2 is in use again
  EXPECT_EQ(daxdb_sesion(p, host), "-1");   // slot 1 has been idle 1 s of 2
  advance_monotonic_for_tests(1500);
  EXPECT_EQ(daxdb_sesion(p, host), "1");  // 2.5 s against slot 2's 1.5 s
  EXPECT_EQ(p.cursor[icursor].usado, 0);
  EXPECT_EQ(p.cursor[icursor].area, nullptr);
  EXPECT_EQ(busca_post(p, 1, "COLOR"), "");
  EXPECT_EQ(p.general[1].used, 1);
  const std::string asigna = root.read_tmp("asigna.txt");
  EXPECT_NE(asigna.find("obtener_general. Recupera sesion inactiva igene=1 ugene=1 sin llamadas "
                        "(2 s) KETU_SLOT_IDLE_SECONDS=2\n"),
            std::string::npos)
      << asigna;
  EXPECT_EQ(daxdb_sesion(p, host), "-1");  // slot 1 is fresh, slot 2 not idle long enough
  EXPECT_TRUE(host.page.empty()) << host.page;
}

TEST(SlotTakeBack, TheOldOwnerFindsItsSessionGone) {
  ScratchRoot root;
  Process p;
  prepare(p, root, 1, 1);
  Request old_owner;
  RecordingHost old_host;
  old_owner.run([&] {
    ASSERT_EQ(daxdb_sesion(p, old_host), "1");
    ASSERT_EQ(daxdb_exec(p, old_host, "1", "0", "select 1"), "1");
  });
  advance_monotonic_for_tests(1500);
  RecordingHost host;
  ASSERT_EQ(daxdb_sesion(p, host), "1");  // the same number, another page's session
  ASSERT_EQ(daxdb_exec(p, host, "1", "0", "select 2"), "1");
  ASSERT_TRUE(daxdb_informa(p, host, "1", "DUENO", "nuevo"));

  old_owner.run([&] {
    old_host.page.clear();
    EXPECT_FALSE(daxdb_revisa(p, old_host, "1"));
    EXPECT_FALSE(daxdb_informa(p, old_host, "1", "DUENO", "viejo"));
    EXPECT_FALSE(daxdb_exec(p, old_host, "1", "1", "delete from t"));
    EXPECT_EQ(daxdb_fetch(p, old_host, "1", true).code, "12");
    EXPECT_FALSE(daxdb_end(p, old_host, "1"));
    EXPECT_NE(old_host.page.find("daxdb_revisa - conexion (1) ya no es de esta pagina.<br>"),
              std::string::npos)
        << old_host.page;
  });
  EXPECT_EQ(p.general[1].used, 1);
  EXPECT_EQ(busca_post(p, 1, "DUENO"), "nuevo");
  EXPECT_EQ(p.cursor[1].igene, 1);
  EXPECT_STREQ(p.cursor[1].area->ssql, "select 2");
  EXPECT_TRUE(daxdb_end(p, host, "1"));
}

// Blocks the first time the core sets a result global: a call that stays inside its slot.
class BlockingHost : public RecordingHost {
 public:
  std::atomic<bool> inside{false}, release{false};
  void set_global(std::string_view name, std::string_view value) override {
    if (!inside.exchange(true))
      while (!release.load()) std::this_thread::yield();
    RecordingHost::set_global(name, value);
  }
};

TEST(SlotTakeBack, ASlotWithACallInsideIsNotTaken) {
  ScratchRoot root;
  Process p;
  prepare(p, root, 1, 1);
  BlockingHost blocking;
  std::thread owner([&] {
    begin_request();
    RecordingHost host;
    ASSERT_EQ(daxdb_sesion(p, host), "1");
    EXPECT_EQ(daxdb_exec(p, blocking, "1", "0", "select 1"), "1");
  });
  while (!blocking.inside.load()) std::this_thread::yield();
  advance_monotonic_for_tests(5000);
  RecordingHost host;
  EXPECT_EQ(daxdb_sesion(p, host), "-1");
  blocking.release = true;
  owner.join();
  EXPECT_EQ(p.cursor[1].usado, 1);         // the call ended with its cursor whole
  EXPECT_EQ(daxdb_sesion(p, host), "-1");  // its last call has just ended
  advance_monotonic_for_tests(1500);
  EXPECT_EQ(daxdb_sesion(p, host), "1");
  EXPECT_EQ(p.cursor[1].usado, 0);
}

// Pages that end or abandon their sessions while idle ones are taken back under them.
TEST(SlotTakeBackThreads, TakingBackNeverRacesACall) {
  ScratchRoot root;
  Process p;
  prepare(p, root, 4, 1);
  p.settings.ncursor = 20;
  init_cursor_table(p);
  std::atomic<bool> done{false};
  std::thread clock([&] {
    while (!done.load()) {
      advance_monotonic_for_tests(300);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::vector<std::thread> pages;
  for (int t = 0; t < 6; ++t) {
    pages.emplace_back([&, t] {
      RecordingHost host;
      for (int i = 0; i < 300; ++i) {
        begin_request();
        // Time passes with the pages too, so that abandoned slots grow idle however the
        // machine schedules the clock thread.
        if (i % 4 == 0) advance_monotonic_for_tests(300);
        std::string s = daxdb_sesion(p, host);
        if (s == "-1") continue;
        daxdb_informa(p, host, s, "PAGINA", std::to_string(t));
        auto c = daxdb_exec(p, host, s, "0", "select 1");
        if (c && *c != "0") daxdb_fetch(p, host, *c, true);
        daxdb_valor(p, host, s, "PAGINA");
        if ((i + t) % 3 == 0) daxdb_end(p, host, s);  // the others abandon theirs
        host.page.clear();
      }
    });
  }
  for (auto& t : pages) t.join();
  done = true;
  clock.join();
  EXPECT_NE(root.read_tmp("asigna.txt").find("Recupera sesion inactiva"), std::string::npos);
  // Every cursor still held belongs to a slot in use.
  for (int i = 1; i < p.settings.ncursor; ++i) {
    if (p.cursor[i].usado) {
      EXPECT_EQ(p.general[p.cursor[i].igene].used, 1) << i;
    }
  }
}

}  // namespace
}  // namespace ketu
