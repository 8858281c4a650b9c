// The rules that need no model, case by case: guard, contact outcome, stun,
// damage scaling, advantage, input and the saved state.
#include <gtest/gtest.h>
#include <zelvans/moves.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "formats/fsm/fsm_values.h"
#include "moves/move_input.h"
#include "moves/move_rules.h"
#include "moves/move_state.h"

namespace {

using namespace zelvans::moves;

constexpr std::uint8_t kStand = MOVE_STANCE_STANDING, kCrouch = MOVE_STANCE_CROUCHING;
constexpr std::uint8_t kHighMid = MOVE_BLOCKING_HIGH_MID, kLow = MOVE_BLOCKING_LOW;

TEST(GuardRules, EachStanceAndAreaAsTheGuardModelSays) {
    struct Case {
        std::uint8_t area, moveType, stance, blocking, phase;
        bool back;
        Outcome expected;
    };
    const Case cases[] = {
        // Standing guard: High and Mid, holding back, in a Movement or Block move.
        {MOVE_AREA_HIGH, MOVE_TYPE_MOVEMENT, kStand, kHighMid, 0, true, Outcome::kBlock},
        {MOVE_AREA_MID, MOVE_TYPE_MOVEMENT, kStand, kHighMid, 0, true, Outcome::kBlock},
        {MOVE_AREA_LOW, MOVE_TYPE_MOVEMENT, kStand, kHighMid, 0, true, Outcome::kHit},
        {MOVE_AREA_MID, MOVE_TYPE_BLOCK, kStand, kHighMid, 0, true, Outcome::kBlock},
        {MOVE_AREA_MID, MOVE_TYPE_MOVEMENT, kStand, kHighMid, 0, false, Outcome::kHit},
        // Crouching guard: Low; Mid hits a crouching fighter; High passes over it.
        {MOVE_AREA_LOW, MOVE_TYPE_MOVEMENT, kCrouch, kLow, 0, true, Outcome::kBlock},
        {MOVE_AREA_MID, MOVE_TYPE_MOVEMENT, kCrouch, kLow, 0, true, Outcome::kHit},
        {MOVE_AREA_HIGH, MOVE_TYPE_MOVEMENT, kCrouch, kLow, 0, true, Outcome::kWhiff},
        {MOVE_AREA_HIGH, MOVE_TYPE_HIT, kCrouch, 0, 0, false, Outcome::kWhiff},
        // Nothing guards Unblockable; a move without the capability does not guard.
        {MOVE_AREA_UNBLOCKABLE, MOVE_TYPE_MOVEMENT, kStand, kHighMid, 0, true, Outcome::kHit},
        {MOVE_AREA_HIGH, MOVE_TYPE_MOVEMENT, kStand, MOVE_BLOCKING_NONE, 0, true, Outcome::kHit},
        // Hit and Attack moves never guard; an attack starting up or active is counter-hit.
        {MOVE_AREA_HIGH, MOVE_TYPE_HIT, kStand, kHighMid, 0, true, Outcome::kHit},
        {MOVE_AREA_HIGH, MOVE_TYPE_ATTACK, kStand, kHighMid, MOVE_PHASE_STARTUP, true, Outcome::kCounterHit},
        {MOVE_AREA_HIGH, MOVE_TYPE_ATTACK, kStand, kHighMid, MOVE_PHASE_ACTIVE, false, Outcome::kCounterHit},
        {MOVE_AREA_HIGH, MOVE_TYPE_ATTACK, kStand, kHighMid, MOVE_PHASE_RECOVERY, false, Outcome::kHit},
    };
    for (const Case& c : cases) {
        const Defence d{c.area, c.moveType, c.stance, c.blocking, c.phase, c.back};
        EXPECT_EQ(Classify(d), c.expected) << int(c.area) << " " << int(c.moveType) << " " << int(c.stance)
                                           << " " << int(c.blocking) << " " << int(c.phase) << " " << c.back;
    }
}

Move Attack(std::int32_t hitstun, std::int32_t blockstun, std::uint8_t stun = MOVE_STUN_NONE) {
    Move m;
    m.type = MOVE_TYPE_ATTACK;
    m.area = MOVE_AREA_MID;
    m.hasPhases = true;
    m.activeStart = 5;
    m.recoveryStart = 9;
    m.totalFrames = m.endingFrame = 24;
    m.attackJoint = 3;
    m.hitstun = hitstun;
    m.blockstun = blockstun;
    m.stun = stun;
    return m;
}

TEST(StunRules, AttackDataElseTheReactionMove) {
    Move reaction;
    reaction.endingFrame = 20;
    reaction.totalFrames = 30;
    struct Case {
        Move attack;
        const Move* reaction;
        Outcome outcome;
        std::int32_t expected;
    };
    const Case cases[] = {
        {Attack(22, 18), &reaction, Outcome::kHit, 22},
        {Attack(22, 18), &reaction, Outcome::kBlock, 18},
        {Attack(-1, -1), &reaction, Outcome::kHit, 20},  // none authored: the reaction's ending frame
        {Attack(-1, -1), &reaction, Outcome::kBlock, 20},
        {Attack(-1, -1), nullptr, Outcome::kHit, 0},                      // no reaction move: no stun
        {Attack(10, 8, MOVE_STUN_ALWAYS), &reaction, Outcome::kHit, 30},  // through the whole Hit move
        {Attack(10, 8, MOVE_STUN_ALWAYS), &reaction, Outcome::kBlock, 8},
        {Attack(10, 8, MOVE_STUN_ON_COUNTER), &reaction, Outcome::kHit, 10},
        {Attack(10, 8, MOVE_STUN_ON_COUNTER), &reaction, Outcome::kCounterHit, 30},
        {Attack(40, 8, MOVE_STUN_ALWAYS), &reaction, Outcome::kHit, 40},
        {Attack(22, 18), &reaction, Outcome::kWhiff, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StunFrames(c.attack, c.reaction, c.outcome), c.expected)
            << c.attack.hitstun << " " << int(c.attack.stun) << " " << int(c.outcome);
}

TEST(ComboRules, StunDecaysAndDamageScalesToItsFloor) {
    // Each earlier hit takes the decay off; at least one frame stays.
    const struct {
        std::int32_t stun;
        std::uint16_t hit;
        std::int32_t decay, expected;
    } stuns[] = {{22, 1, 3, 22}, {22, 2, 3, 19}, {22, 5, 3, 10}, {22, 9, 3, 1},
                 {22, 40, 3, 1}, {22, 9, 0, 22}, {0, 3, 3, 0}};
    for (const auto& c : stuns)
        EXPECT_EQ(DecayedStun(c.stun, c.hit, c.decay), c.expected)
            << c.stun << " " << c.hit << " " << c.decay;

    Character character;
    character.damageScaling = {100, 100, 80, 50};
    character.scalingFloor = 60;
    const struct {
        std::uint16_t hit;
        float expected;
    } damages[] = {{1, 10.0f}, {2, 10.0f}, {3, 8.0f}, {4, 6.0f}, {9, 6.0f}};  // 50 % is under the floor
    for (const auto& c : damages) EXPECT_FLOAT_EQ(ScaledDamage(10.0f, character, c.hit), c.expected) << c.hit;
}

TEST(FrameRules, AdvantageAndWhatConnects) {
    // The attacker acts from its ending frame, the defender when its stun ends:
    // 22 frames of stun against 24 - 5 = 19 frames of recovery from contact.
    EXPECT_EQ(Advantage(Attack(22, 18), 22), 3);
    EXPECT_EQ(Advantage(Attack(22, 18), 18), -1);
    Move attack = Attack(22, 18);
    EXPECT_TRUE(Connects(attack));
    for (auto spoil :
         {+[](Move& m) { m.area = MOVE_AREA_FAKE; }, +[](Move& m) { m.hasPhases = false; },
          +[](Move& m) { m.recoveryStart = m.activeStart; }, +[](Move& m) { m.attackJoint = 255; },
          +[](Move& m) { m.type = MOVE_TYPE_MOVEMENT; }}) {
        Move m = attack;
        spoil(m);
        EXPECT_FALSE(Connects(m));
    }
}

TEST(InputRules, DirectionsBecomeCommandsDigitsAndAHistory) {
    using zelvans::fsm::kJoyBack;
    using zelvans::fsm::kJoyDown;
    using zelvans::fsm::kJoyForward;
    using zelvans::fsm::kJoyUp;
    const struct {
        std::uint8_t held;
        bool facingRight;
        std::uint32_t command;
        std::uint8_t digit;
    } cases[] = {
        {0, true, 0, 5},
        {MOVE_INPUT_RIGHT, true, kJoyForward, 6},
        {MOVE_INPUT_RIGHT, false, kJoyBack, 4},
        {MOVE_INPUT_DOWN | MOVE_INPUT_LEFT, true, kJoyDown | kJoyBack, 1},
        {MOVE_INPUT_DOWN | MOVE_INPUT_LEFT, false, kJoyDown | kJoyForward, 3},
        {MOVE_INPUT_UP | MOVE_INPUT_RIGHT, true, kJoyUp | kJoyForward, 9},
        {MOVE_INPUT_UP | MOVE_INPUT_DOWN | MOVE_INPUT_LEFT | MOVE_INPUT_RIGHT, true, 0,
         5},  // opposites cancel
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeldCommand(c.held, c.facingRight), c.command) << int(c.held);
        EXPECT_EQ(NumpadOf(c.command), c.digit) << int(c.held);
    }
    // A quarter circle forward, 2 3 6, newest first in the history.
    InputState in;
    for (std::uint8_t held :
         {MOVE_INPUT_DOWN, std::uint8_t(MOVE_INPUT_DOWN | MOVE_INPUT_RIGHT), MOVE_INPUT_RIGHT})
        TakeInput(in, {held, 0}, true, false);
    EXPECT_EQ(in.history[0], 6);
    EXPECT_EQ(in.history[1], 3);
    EXPECT_EQ(in.history[2], 2);
    EXPECT_EQ(in.history[3], 5);
}

TEST(InputRules, PressesWaitSixFramesExceptWhileFrozen) {
    InputState in;
    TakeInput(in, {0, MOVE_BUTTON_LP}, true, false);
    for (int f = 0; f < 10; ++f) TakeInput(in, {0, MOVE_BUTTON_LP}, true, true);  // hitstop: held, no ageing
    EXPECT_TRUE(BufferHas(in, MOVE_BUTTON_LP));
    for (int f = 1; f < kBufferFrames; ++f) TakeInput(in, {0, 0}, true, false);
    EXPECT_TRUE(BufferHas(in, MOVE_BUTTON_LP));
    TakeInput(in, {0, 0}, true, false);
    EXPECT_FALSE(BufferHas(in, MOVE_BUTTON_LP));
}

TEST(ReleaseRules, TheVerticalBitElseTheHorizontalOne) {
    using zelvans::fsm::kJoyBack;
    using zelvans::fsm::kJoyDown;
    using zelvans::fsm::kJoyForward;
    EXPECT_EQ(ReleaseBits(kJoyForward), kJoyForward);
    EXPECT_EQ(ReleaseBits(kJoyDown | kJoyBack), kJoyDown);  // a crouching guard ends when down is let go
    EXPECT_TRUE(Released(kJoyDown, kJoyBack));
    EXPECT_FALSE(Released(kJoyDown, kJoyDown | kJoyForward));
    EXPECT_FALSE(Released(0, 0));
}

// Every field of the state is in its saved form: changing any one changes the hash.
TEST(StateRules, EveryFieldChangesTheHashAndSurvivesARoundTrip) {
    MatchState base;
    const std::uint64_t baseHash = HashState(base);
    std::size_t fields = 0;
    VisitFields(base, [&fields](auto&) { ++fields; });
    for (std::size_t i = 0; i < fields; ++i) {
        MatchState changed;
        std::size_t at = 0;
        VisitFields(changed, [&](auto& v) {
            if (at++ == i) v = static_cast<std::remove_reference_t<decltype(v)>>(v + 1);
        });
        EXPECT_NE(HashState(changed), baseHash) << "field " << i;
    }
    // Bytes read back give the same state.
    Graph graph;
    graph.moves.resize(3);
    for (Move& m : graph.moves) m.totalFrames = 40;
    MatchState s;
    s.frame = 77;
    s.timer = 300;
    s.fighters[1].move = 2;
    s.fighters[1].frame = 12;
    s.fighters[0].stun = 9;
    s.fighters[0].combo = 3;
    s.fighters[0].input.history[4] = 3;
    s.fighters[0].input.chargeDown = 1;  // the run of down the history shows
    std::vector<std::uint8_t> bytes(StateBytes());
    WriteState(s, bytes.data());
    const StateLimits limits{{&graph, &graph}, 600, 2};
    MatchState read;
    ASSERT_TRUE(ReadState(bytes.data(), bytes.size(), limits, read));
    EXPECT_EQ(HashState(read), HashState(s));
    bytes[bytes.size() - 1] = 3;  // P2 with more round wins than the match needs
    EXPECT_FALSE(ReadState(bytes.data(), bytes.size(), limits, read));
}

}  // namespace
