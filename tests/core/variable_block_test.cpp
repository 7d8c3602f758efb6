// The variable block: append-only, first match wins, fixed areas that never grow.
#include <gtest/gtest.h>

#include <memory>

#include "module/variable_block.h"

namespace ketu {
namespace {

// Calls empty() on the new block before handing it over, so each test starts from the same reset
// state.
std::unique_ptr<VariableBlock> empty_block() {
  std::unique_ptr<VariableBlock> b(new VariableBlock);
  b->empty();
  return b;
}

// Append never replaces: the second "A" is stored and counted, giving 3, but lookup stops at
// "one". Names are case-sensitive, and an absent name reads as "".
TEST(VariableBlock, FirstVariableOfANameWins) {
  auto b = empty_block();
  ASSERT_EQ(b->append("A", "one"), VariableBlock::Append::ok);
  ASSERT_EQ(b->append("A", "two"), VariableBlock::Append::ok);
  ASSERT_EQ(b->append("a", "lower"), VariableBlock::Append::ok);
  EXPECT_EQ(b->lookup("A"), "one");
  EXPECT_EQ(b->lookup("a"), "lower");
  EXPECT_EQ(b->lookup("B"), "");
  EXPECT_EQ(b->count(), 3);
}

TEST(VariableBlock, FullAreasRefuseAndLeaveTheBlockUnchanged) {
  auto b = empty_block();
  // 54,999 bytes of value with their terminator fill the values area but one byte.
  ASSERT_EQ(b->append("V", std::string(MVARV - 2, 'x')), VariableBlock::Append::ok);
  // One byte is left and "yy" needs three with its terminator.
  EXPECT_EQ(b->append("W", "yy"), VariableBlock::Append::values_full);
  EXPECT_EQ(b->append("W", ""), VariableBlock::Append::ok);  // the terminator alone still fits
  EXPECT_EQ(b->count(), 2);

  auto n = empty_block();
  ASSERT_EQ(n->append(std::string(MVARS - 1, 'n'), "v"), VariableBlock::Append::ok);
  EXPECT_EQ(n->append("m", "v"), VariableBlock::Append::names_full);
  EXPECT_EQ(n->count(), 1);
  // Stays where the accepted "v" left it; a refused append that stored its value before checking
  // the name would move it.
  EXPECT_EQ(n->values_end, 1);
}

TEST(VariableBlock, NoMoreThanItsOffsetTablesHold) {
  auto b = empty_block();
  for (int i = 0; i < MAXVARS; ++i) ASSERT_EQ(b->append("n", ""), VariableBlock::Append::ok) << i;
  // Running out of offsets is also reported as names_full.
  EXPECT_EQ(b->append("n", ""), VariableBlock::Append::names_full);
  EXPECT_EQ(b->count(), MAXVARS);
}

TEST(VariableBlock, LookupComparesTheFirstHundredCharactersAndCutsValues) {
  auto b = empty_block();
  std::string long_name(120, 'N');
  ASSERT_EQ(b->append(long_name, std::string(MAX_LOOKUP_VALUE + 5, 'v')),
            VariableBlock::Append::ok);
  // The stored name is compared by its first 100 characters against the whole name asked for, so
  // even the identical 120-character name misses.
  EXPECT_EQ(b->lookup(long_name), "");
  EXPECT_EQ(b->lookup(std::string(100, 'N')).size(), MAX_LOOKUP_VALUE);
}

}  // namespace
}  // namespace ketu
