// The match text the tools share, checked without running a program.
#include <gtest/gtest.h>

#include "move_text.h"

namespace {

// The training view names the fighter the advantage belongs to: the attacker.
TEST(MoveText, AdvantageSaysWhose) {
    EXPECT_EQ(movetext::AdvantageText(0, 14), "advantage P1 +14");
    EXPECT_EQ(movetext::AdvantageText(1, -3), "advantage P2 -3");
    EXPECT_EQ(movetext::AdvantageText(1, 0), "advantage P2 0");
}

}  // namespace
