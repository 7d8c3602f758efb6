// Slot allocation, release, session numbers and their decoding.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "module/slots.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu {
namespace {

using testing::prepare_process;
using testing::RecordingHost;
using testing::ScratchRoot;

// Exercises the life of a session slot: claiming a number, decoding it on later calls, logging and
// releasing. Each test builds its own Process over a scratch directory, and a RecordingHost
// collects the page text and warnings that the calls produce. Claims go round the table from the
// last position searched, so the expected numbers depend on the exact order of the claims and
// releases before them. The final test drives the lower-level claim and release directly from
// several threads.
TEST(Slots, RoundRobinTakesTheSlotAfterTheLastOneHandedOut) {
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 3, 10);
  RecordingHost host;
  EXPECT_EQ(daxdb_sesion(p, host), "1");
  EXPECT_EQ(daxdb_sesion(p, host), "2");
  EXPECT_EQ(daxdb_sesion(p, host), "3");
  EXPECT_TRUE(daxdb_end(p, host, "2"));
  EXPECT_EQ(daxdb_sesion(p, host), "2");  // wraps to 1 (busy), takes 2
  EXPECT_EQ(daxdb_sesion(p, host), "-1");
  EXPECT_NE(root.read_tmp("asigna.txt").find("Error . Todas ocupadas 2 veces"), std::string::npos);
  // The failed search stopped at slot 1, so the next one starts after it.
  EXPECT_TRUE(daxdb_end(p, host, "1"));
  EXPECT_TRUE(daxdb_end(p, host, "2"));
  EXPECT_EQ(daxdb_sesion(p, host), "2");
  EXPECT_EQ(daxdb_sesion(p, host), "1");
}

TEST(Slots, SessionNumbersOfLaterProcessesAreOffsetByTheirNumber) {
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 400, 10);
  // With 400 slots per process, slot 1 of process 2 is numbered 1 + (2 - 1) * 400 = 401. Releasing
  // "401" must map back to slot 1 of this table.
  p.iproces = 2;
  RecordingHost host;
  EXPECT_EQ(daxdb_sesion(p, host), "401");
  EXPECT_TRUE(daxdb_end(p, host, "401"));
  EXPECT_EQ(p.general[1].used, 0);
  EXPECT_TRUE(host.page.empty()) << host.page;
}

TEST(Slots, NoSlotsWhenGlobalIsZero) {
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 0, 10);
  RecordingHost host;
  EXPECT_EQ(daxdb_sesion(p, host), "-1");
}

struct DecodeCase {
  const char* sesion;
  bool accepted;
  const char* page;
  size_t warnings;
};

TEST(Slots, DecodingTellsThePageAndRefusesWhatLiesOutsideTheTable) {
  // Acceptance means that the number lies within the table of 4, not that the slot is in use: "0"
  // and "2" are accepted although the page is told they are unused. "abc" reads as 0. The
  // ten-digit number passes the length check and is refused by range, quoted as it was written;
  // eleven characters are refused earlier, with a warning and no page text.
  const DecodeCase cases[] = {
      {"1", true, "", 0},
      {"0", true, "t - Numero de conexion igual a cero.<br>t - conexion (0) no esta usada.<br>", 0},
      {"2", true, "t - conexion (2) no esta usada.<br>", 0},
      {"5", false, "t - conexion (5) no esta usada.<br>", 0},
      {"-3", false, "t - conexion (-3) no esta usada.<br>", 0},
      {"abc", true, "t - Numero de conexion igual a cero.<br>t - conexion (0) no esta usada.<br>",
       0},
      {"9999999999", false, "t - conexion (9999999999) no esta usada.<br>", 0},
      {"12345678901", false, "", 1},
  };
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 4, 10);
  RecordingHost claim;
  // Slot 1 is claimed through a separate host, so the page of each case holds only what decoding
  // wrote.
  ASSERT_EQ(daxdb_sesion(p, claim), "1");
  for (const DecodeCase& c : cases) {
    RecordingHost host;
    auto igene = decode_session(p, host, c.sesion, "t");
    EXPECT_EQ(igene.has_value(), c.accepted) << c.sesion;
    EXPECT_EQ(host.page, c.page) << c.sesion;
    EXPECT_EQ(host.warnings.size(), c.warnings) << c.sesion;
    if (c.warnings) {
      EXPECT_EQ(host.warnings[0], "Sesion pasa de la maxima longitud");
    }
  }
}

TEST(Slots, SessionLogHasItsHeaderAndIsClosedAtRelease) {
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 4, 10, 2);
  RecordingHost host;
  ASSERT_EQ(daxdb_sesion(p, host), "1");
  EXPECT_TRUE(p.general[1].abierto);
  EXPECT_TRUE(daxdb_end(p, host, "1"));
  EXPECT_FALSE(p.general[1].abierto);
  std::string log = root.read_tmp("f1.log");
  EXPECT_EQ(log.substr(0, 2), "\n\n");
  EXPECT_NE(log.find(" " + std::string(72, '-') + "\n"), std::string::npos);
  EXPECT_NE(log.find("Libera 1. ientomalloc=1 (159012) ipostmalloc=1 (159012)\n"),
            std::string::npos);
}

TEST(Slots, UnwritableSessionLogIsReportedInThePageAndTheSlotStillWorks) {
  ScratchRoot root;
  Process p;
  // The directory "missing" does not exist, so opening the log fails with errno 2, yet the claim
  // still returns a number.
  prepare_process(p, root.str() + "/missing", 4, 10, 1);
  RecordingHost host;
  ASSERT_EQ(daxdb_sesion(p, host), "1");
  // Searching backwards from position 0 can match only at the start, which makes this a "begins
  // with" check.
  EXPECT_EQ(host.page.rfind("Error apertura: " + root.str() + "/missing/tmp/f1.log errno=2\n", 0),
            0u)
      << host.page;
  EXPECT_FALSE(p.general[1].abierto);
}

// Many request threads claiming and releasing at once never share a slot.
TEST(SlotThreads, ASlotIsNeverHandedOutTwice) {
  ScratchRoot root;
  Process p;
  prepare_process(p, root.str(), 16, 10);
  // Counts the current holders of each slot, indexed by slot number; the extra element is there
  // because slots are numbered from 1.
  std::array<std::atomic<int>, MGLOBAL + 1> owners{};
  std::atomic<int> collisions{0}, claims{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      RecordingHost host;
      for (int i = 0; i < 2000; ++i) {
        int igene = obtener_general(p, host);
        if (igene < 0) continue;
        claims++;
        // fetch_add returns the count before the addition, so anything but 0 means another thread
        // holds this slot. The count must drop before liberar: once the slot is free, another
        // thread may claim it and would see a stale holder.
        if (owners[igene].fetch_add(1) != 0) collisions++;
        owners[igene].fetch_sub(1);
        liberar(p, igene);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(collisions.load(), 0);
  // Without this, a run in which no claim succeeded would pass with no collisions.
  EXPECT_GT(claims.load(), 0);
}

}  // namespace
}  // namespace ketu
