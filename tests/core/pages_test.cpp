// Zero-page blocks and their pool: every block taken reads as zero throughout, however
// its last taker wrote it, and the pool keeps no more than it may.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pages.h"

namespace ketu {
namespace {

// Takes blocks from a ZeroBlockPool, dirties chosen pages, gives them back and checks that the
// next take reads as zero; the second test checks the limit on kept blocks. Page numbers count
// from 0 in system pages, and a block is 200 whole pages plus 123 bytes, so page 200 is the
// partial last one.
const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
const size_t kBlock = 200 * kPage + 123;  // a block that ends inside a page

bool all_zero(const void* block, size_t size) {
  const char* bytes = static_cast<const char*>(block);
  return std::all_of(bytes, bytes + size, [](char c) { return c == 0; });
}

TEST(ZeroBlockPool, EveryBlockTakenReadsAsZeroWhateverItsLastTakerWrote) {
  struct Case {
    const char* what;
    std::vector<size_t> written_pages;
    bool last_byte = true;  // the block's last byte written too
  };
  const Case cases[] = {
      {"nothing written", {}},
      {"a few pages of the head, the first and the last byte", {0, 3, 7}},
      {"the head only, the tail untouched", {0, 5}, false},
      {"past the pages whose residency is looked up", {0, 150, 199}},
      {"the last, partial page", {200}},
      {"more pages than are zeroed in place",
       [] {
         std::vector<size_t> v;
         for (size_t i = 0; i < ZeroBlockPool::MAX_ZEROED_PAGES + 5; ++i) v.push_back(i);
         return v;
       }()},
  };
  // One pool serves the whole table, so a case starts with the block the case before it used.
  ZeroBlockPool pool(kBlock, 2);
  for (const Case& c : cases) {
    char* block = static_cast<char*>(pool.take());
    ASSERT_NE(block, nullptr) << c.what;
    ASSERT_TRUE(all_zero(block, kBlock)) << c.what;
    for (size_t page : c.written_pages) {
      const size_t at = page * kPage;
      // On page 200 only 123 bytes are left to fill. A page number above 200 would make the
      // subtraction wrap.
      std::memset(block + at, 0x5A, std::min(kPage, kBlock - at));
    }
    if (c.last_byte) block[kBlock - 1] = 1;
    pool.give_back(block);
    EXPECT_EQ(pool.kept(), 1u) << c.what;
    char* again = static_cast<char*>(pool.take());
    EXPECT_EQ(again, block) << c.what << ": the kept block is handed out again";
    EXPECT_TRUE(all_zero(again, kBlock)) << c.what;
    pool.give_back(again);
  }
}

TEST(ZeroBlockPool, KeepsNoMoreBlocksThanAllowed) {
  ZeroBlockPool pool(kBlock, 2);
  void* blocks[4];
  for (void*& b : blocks) {
    b = pool.take();
    ASSERT_NE(b, nullptr);
    static_cast<char*>(b)[10] = 7;
  }
  for (void* b : blocks) pool.give_back(b);
  // Two of the four blocks are kept, so the next four takes mix kept blocks with others, and both
  // kinds must read as zero.
  EXPECT_EQ(pool.kept(), 2u);
  for (void*& b : blocks) {
    b = pool.take();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(all_zero(b, kBlock));
  }
  EXPECT_EQ(pool.kept(), 0u);
  // A taken block is the taker's: with nothing kept, the test unmaps them itself, using the size
  // the pool was built with.
  for (void* b : blocks) unmap_pages(b, kBlock);
  pool.give_back(nullptr);
  EXPECT_EQ(pool.kept(), 0u);
}

}  // namespace
}  // namespace ketu
