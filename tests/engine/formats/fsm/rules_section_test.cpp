// The Rules section after the transitions: only what a designer authored is
// written, it reads back as written, and a bad section is refused with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "formats/fsm/fsm_cancel.h"
#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_reasons.h"
#include "formats/fsm/fsm_values.h"

using namespace zelvans::fsm;

namespace {

// Builds three joints, hips (0), r_shin (1) and r_foot (2), and two states, Idle (0) and Kick (1).
// Nothing is authored, so writing this graph produces no Rules section.
std::unique_ptr<FsmGraph> TwoStates() {
    auto doc = std::make_unique<FsmGraph>();
    const char* joints[] = {"hips", "r_shin", "r_foot"};
    doc->setJointNames(joints, 3);
    for (const char* name : {"Idle", "Kick"}) {
        const std::int32_t s = doc->addState(0, 0);
        CopyName(doc->states[s].name, name);
    }
    return doc;
}

// Builds a complete one-joint, one-state, zero-transition file as text. Each bad case appends its
// section after this text, so "Idle" is the only state name and "hips" the only joint name a case
// can refer to.
std::string Header() {
    return "StateBoxSize 100\nNumJoints 1\nNumStates 1\nNumTransitions 0\nNumShortcuts 0\nJoint: hips\n"
           "State 0 0\n{\nName Idle\nAnimationFileName idle.zva\nAnimationLength 1\nType 0\n"
           "Translation 0 0 0\nTranslationForwardType 0\nRotation 0\nStartupPercentage 0\n"
           "AttackPercentage 0\nRecoveryPercentage 0\nStartingTransitionPercentage 0\n"
           "EndingTransitionPercentage 0\nAttackingJoint 0\nAttackArea 0\nAttackDamage 0\n"
           "MinAttackDistance 0\nPushbackSide 0\nStunCapability 0\nStance 0\nBlockingCapability 0\nFlags "
           "1\n}\n";
}

// Authored values land in a Rules section that follows the unchanged records. Only fields that
// were set appear, in a fixed order, and reading the text then writing it again gives the same
// bytes.
TEST(FsmRules, AuthoredRulesComeBackAndNothingElseIsWritten) {
    auto doc = TwoStates();
    // The baseline text without rules, used below as the expected prefix.
    const std::string plain = WriteFsm(*doc);
    EXPECT_EQ(plain.find("Rules"), std::string::npos);

    FsmMoveRules& kick = doc->states[1].rules;
    kick.hitstunFrames = 22;
    // A zero hitstop is still written (Hitstop 0 is in the expected text). An unset integer rule,
    // such as blockstunFrames below, reads back as -1 and is not written.
    kick.hitstopFrames = 0;
    // hasPushbackBlock is what lets pushbackBlock be written. hasPushbackHit stays 0, so no
    // PushbackHit line appears and it reads back as 0.
    kick.hasPushbackBlock = 1;
    kick.pushbackBlock = 14.5f;
    kick.releaseEnds = 0;
    // Hit joints are stored as joint indices but written as names after their count: 1 and 2
    // become "r_shin r_foot".
    kick.numHitJoints = 2;
    kick.hitJoints[0] = 1;
    kick.hitJoints[1] = 2;
    // Character-wide rules have no State block of their own. damageScaling holds one entry for
    // each of the scalingSteps steps, 3 here.
    doc->character.pushWidth = 40.0f;
    doc->character.scalingSteps = 3;
    doc->character.damageScaling[0] = 100;
    doc->character.damageScaling[1] = 80;
    doc->character.damageScaling[2] = 60;
    doc->character.stunDecay = 3;
    const std::string text = WriteFsm(*doc);
    // The new text must begin with exactly the plain text, so adding rules never changes the
    // record lines before them.
    ASSERT_EQ(text.compare(0, plain.size(), plain), 0) << "the records are written as before";
    // Floats are written with six decimals (14.5 becomes 14.500000). Keyword lines sit two tabs
    // deep inside a State block that is named by the state's name.
    EXPECT_NE(text.find("\tState Kick\n\t{\n\t\tHitstun 22\n\t\tHitstop 0\n\t\tPushbackBlock 14.500000\n"
                        "\t\tReleaseEnds 0\n\t\tHitJoints 2 r_shin r_foot\n\t}\n"),
              std::string::npos)
        << text;
    // Idle has nothing authored, so it gets no State block at all.
    EXPECT_EQ(text.find("State Idle\n\t{"), std::string::npos) << "nothing authored for Idle";

    FsmGraph read;
    const char* reason = "";
    ASSERT_TRUE(ReadFsm(text.data(), text.size(), read, &reason)) << reason;
    const FsmMoveRules& r = read.states[1].rules;
    EXPECT_EQ(r.hitstunFrames, 22);
    // Not set before writing, so it reads back as the unset value -1.
    EXPECT_EQ(r.blockstunFrames, -1);
    EXPECT_EQ(r.hitstopFrames, 0);
    EXPECT_EQ(r.hasPushbackHit, 0);
    EXPECT_FLOAT_EQ(r.pushbackBlock, 14.5f);
    EXPECT_EQ(r.releaseEnds, 0);
    ASSERT_EQ(r.numHitJoints, 2);
    EXPECT_EQ(r.hitJoints[1], 2);
    EXPECT_FLOAT_EQ(read.character.pushWidth, 40.0f);
    EXPECT_EQ(read.character.scalingSteps, 3);
    EXPECT_FLOAT_EQ(read.character.damageScaling[2], 60.0f);
    // scalingFloor was never set and reads back negative, which is how an unset floor shows.
    EXPECT_LT(read.character.scalingFloor, 0.0f);
    EXPECT_EQ(read.character.stunDecay, 3);
    // Writing what was read must reproduce the text byte for byte.
    EXPECT_EQ(WriteFsm(read), text);
}

// Covers boxes, knockdowns and invincible frames, with some rules on Idle and some on Kick, so
// both states get blocks.
TEST(FsmRules, BoxesKnockdownsAndInvincibleFramesComeBack) {
    auto doc = TwoStates();
    FsmMoveRules& kick = doc->states[1].rules;
    kick.knocksDown = 1;
    doc->states[0].rules.knockdown = 1;
    // An invincible window of frames 0 to 41 is written as "Invincible 0 41".
    doc->states[0].rules.invincibleFirst = 0;
    doc->states[0].rules.invincibleLast = 41;
    kick.numHitBoxes = 2;
    // FsmBox holds a joint index, three sizes (the third is depth), then an x, y, z offset. Joint
    // 2 is written as r_foot.
    kick.hitBoxes[0] = FsmBox{2, 14, 12, 24, {0, -10, 4}};
    kick.hitBoxes[1] = FsmBox{1, 13, 41, 13, {0, -41, 0}};
    doc->character.numHurtBoxes = 1;
    // Hurt boxes belong to the character, not to a move, so their line sits one tab deep.
    doc->character.hurtBoxes[0] = FsmBox{0, 30, 20, 22, {0, -10, 0.5f}};
    const std::string text = WriteFsm(*doc);
    EXPECT_NE(text.find("\tHurtBox hips 30.000000 20.000000 22.000000 0.000000 -10.000000 0.500000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\tState Idle\n\t{\n\t\tKnockdown 1\n\t\tInvincible 0 41\n\t}\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\tKnocksDown 1\n"), std::string::npos) << text;
    // Hit boxes are written in array order: hitBoxes[0] (r_foot) comes before hitBoxes[1]
    // (r_shin).
    EXPECT_NE(text.find("\t\tHitBox r_foot 14.000000 12.000000 24.000000 0.000000 -10.000000 4.000000\n"
                        "\t\tHitBox r_shin "),
              std::string::npos)
        << text;

    FsmGraph read;
    const char* reason = "";
    ASSERT_TRUE(ReadFsm(text.data(), text.size(), read, &reason)) << reason;
    ASSERT_EQ(read.states[1].rules.numHitBoxes, 2);
    EXPECT_EQ(read.states[1].rules.hitBoxes[1].joint, 1);
    EXPECT_FLOAT_EQ(read.states[1].rules.hitBoxes[0].offset[2], 4.0f);
    ASSERT_EQ(read.character.numHurtBoxes, 1);
    EXPECT_FLOAT_EQ(read.character.hurtBoxes[0].depth, 22.0f);
    EXPECT_EQ(read.states[1].rules.knocksDown, 1);
    EXPECT_EQ(read.states[0].rules.invincibleLast, 41);
    EXPECT_EQ(WriteFsm(read), text);
}

// Jump and juggle data sits on a state, launch data on Kick, the juggle limit on the character,
// and landing frames on a transition.
TEST(FsmRules, TheAirsDataComesBack) {
    auto doc = TwoStates();
    FsmMoveRules& idle = doc->states[0].rules;
    idle.jumpHeight = 90;
    // A negative jump distance is accepted and kept.
    idle.jumpDistance = -110;
    idle.jumpFrames = 40;
    idle.juggle = 1;
    doc->states[1].rules.launchHeight = 120;
    doc->states[1].rules.launchFrames = 60;
    doc->character.juggleLimit = 4;
    const std::int32_t t = doc->addTransition(0, 0);
    // Both the state end and the name end of the line are set to the same index. Transition slot 0
    // is written as "Transition 1", since lines are numbered from 1.
    doc->transitions[t].fromState = doc->transitions[t].fromName = 0;
    doc->transitions[t].toState = doc->transitions[t].toName = 1;
    doc->transitions[t].landingFrames = 3;
    const std::string text = WriteFsm(*doc);
    // Juggle is written just before Jump, and Jump carries height, distance and frames on one
    // line.
    for (const char* line : {"\tJuggleLimit 4\n", "\t\tJuggle 1\n\t\tJump 90.000000 -110.000000 40\n",
                             "\t\tLaunch 120.000000 60\n", "\tTransition 1\n\t{\n\t\tLanding 3\n\t}\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    FsmGraph read;
    const char* reason = "";
    ASSERT_TRUE(ReadFsm(text.data(), text.size(), read, &reason)) << reason;
    EXPECT_FLOAT_EQ(read.states[0].rules.jumpDistance, -110.0f);
    EXPECT_EQ(read.states[1].rules.launchFrames, 60);
    EXPECT_EQ(read.character.juggleLimit, 4);
    EXPECT_EQ(read.transitions[t].landingFrames, 3);
    EXPECT_EQ(WriteFsm(read), text);
}

TEST(FsmRules, ThrowsAndTheEscapeWindowComeBack) {
    auto doc = TwoStates();
    FsmMoveRules& kick = doc->states[1].rules;
    kick.throwReach = 60.0f;
    // The victim name is not checked against this graph's states, so "Thrown" reads back even
    // though no such state exists here.
    std::strcpy(kick.throwVictim, "Thrown");  // a move of the victim's graph, not of this one
    kick.throwDamageFrame = 31;
    // A zero escape window counts as authored and is written.
    doc->character.throwEscapeFrames = 0;
    const std::string text = WriteFsm(*doc);
    EXPECT_NE(text.find("\tThrowEscapeFrames 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\tThrowDamageFrame 31\n\t\tThrow 60.000000\n\t\tThrowVictim Thrown\n"),
              std::string::npos)
        << text;
    FsmGraph read;
    // A null reason pointer is accepted.
    ASSERT_TRUE(ReadFsm(text.data(), text.size(), read, nullptr));
    EXPECT_FLOAT_EQ(read.states[1].rules.throwReach, 60.0f);
    EXPECT_STREQ(read.states[1].rules.throwVictim, "Thrown");
    EXPECT_EQ(read.states[1].rules.throwDamageFrame, 31);
    EXPECT_EQ(read.character.throwEscapeFrames, 0);
    // Idle never had a throw, so its reach reads back as 0. "Throw 0" is refused in the bad cases,
    // so a zero reach can only mean that no throw was authored.
    EXPECT_EQ(read.states[0].rules.throwReach, 0.0f);
    EXPECT_EQ(WriteFsm(read), text);
}

// A move's class and cancels, and the character's routes, read back as written;
// a file without them keeps its bytes (above).
TEST(FsmRules, CancelsAndRoutesComeBack) {
    auto doc = TwoStates();
    FsmMoveRules& kick = doc->states[1].rules;
    kick.moveClass = kMoveClassNormal;
    kick.numCancels = 2;
    // A cancel holds its target state, a mask of when it may fire, and a first and last frame. It
    // is written as the target's name, the conditions joined with "+", and the window: "Idle
    // Hit+Block 9 17".
    kick.cancels[0] = FsmCancel{0, kCancelOnHit | kCancelOnBlock, 9, 17};
    // A move may cancel into itself, and a one-frame window (20 to 20) is valid.
    kick.cancels[1] = FsmCancel{1, kCancelOnWhiff, 20, 20};
    doc->character.numCancelRoutes = 1;
    // A route allows cancels from one move class to another under the given conditions. It is
    // written by class and condition names.
    doc->character.cancelRoutes[0] = FsmCancelRoute{kMoveClassSpecial, kMoveClassSuper, kCancelOnHit};
    const std::string text = WriteFsm(*doc);
    EXPECT_NE(text.find("\tCancelRoute Special Super Hit\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tState Kick\n\t{\n\t\tClass Normal\n\t\tCancel Idle Hit+Block 9 17\n"
                        "\t\tCancel Kick Whiff 20 20\n\t}\n"),
              std::string::npos)
        << text;
    FsmGraph read;
    const char* reason = "";
    ASSERT_TRUE(ReadFsm(text.data(), text.size(), read, &reason)) << reason;
    ASSERT_EQ(read.states[1].rules.numCancels, 2);
    EXPECT_EQ(read.states[1].rules.cancels[0].target, 0);
    EXPECT_EQ(read.states[1].rules.cancels[0].when, kCancelOnHit | kCancelOnBlock);
    EXPECT_EQ(read.states[1].rules.cancels[1].last, 20);
    EXPECT_EQ(read.states[1].rules.moveClass, kMoveClassNormal);
    ASSERT_EQ(read.character.numCancelRoutes, 1);
    EXPECT_EQ(read.character.cancelRoutes[0].to, kMoveClassSuper);
    EXPECT_EQ(WriteFsm(read), text);
    // A state going away takes the cancels into it along.
    DropCancelsInto(read, 0);
    ASSERT_EQ(read.states[1].rules.numCancels, 1);
    EXPECT_EQ(read.states[1].rules.cancels[0].target, 1);
}

// Rules on values: Hitstun is 0 to 600; ReleaseEnds and KnocksDown are 0 or 1; Jump height and
// Throw reach must be above 0; Jump and ThrowDamageFrame frames are at most 600; Launch frames
// must be above 0; JuggleLimit 0 and 100 are refused; ThrowEscapeFrames is 0 to 60; Invincible
// needs 0 ≤ first ≤ last ≤ 36000. A "nan" anywhere a number is expected is refused as a bad value.
TEST(FsmRules, ABadSectionIsRefusedWithItsReason) {
    // Rules on names and boxes: HitJoints must name imported joints, and five repeats of hips are
    // refused. HurtBox sizes must be above 0, offsets finite and under 2000000, and only one hurt
    // box per joint. A HitBox size cannot be negative, and PushWidth 0 is refused. A line missing
    // its last number fails with kReasonNotANumber instead.
    const struct {
        // Rules on cancels: the target must be a known state, and each condition word must be
        // known and given once. A window with first above last, or last beyond 36000, is refused.
        // A second Cancel into the same target is refused even when its condition and window
        // differ.
        const char* section;
        // Rules on classes: Class and CancelRoute accept only known class words, None cannot be a
        // route's source class, and Never is not a condition. A second route between the same two
        // classes is refused.
        const char* reason;
    } cases[] = {
        {"Rules\n{\nGravity 3\n}\n", text::kReasonUnknownRule},
        {"Rules\n{\nState Idle\n{\nHitstun 3\nWobble 1\n}\n}\n", text::kReasonUnknownRule},
        {"Rules\n{\nState Punch\n{\n}\n}\n", text::kReasonRuleState},
        {"Rules\n{\nState Idle\n{\nHitstun -1\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nHitstun 601\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nReleaseEnds 2\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nPushbackHit nan\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nHitJoints 1 tail\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nHitJoints 5 hips hips hips hips hips\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nDamageScaling 17 1\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nHurtBox tail 1 1 1 0 0 0\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nKnocksDown 2\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nJump 0 10 40\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nJump 90 nan 40\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nJump 90 10 601\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nLaunch 90 0\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nJuggleLimit 0\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nJuggleLimit 100\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nThrow 0\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nThrow nan\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nThrowDamageFrame 601\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nThrowEscapeFrames 61\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nThrowEscapeFrames -1\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nInvincible 5 3\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nInvincible -1 3\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nInvincible 0 36001\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nHurtBox hips 0 1 1 0 0 0\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nHurtBox hips 1 1 1 0 nan 0\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nHurtBox hips 1 1 1 0 0 2000000\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nHurtBox hips 1 1 1 0 0 0\nHurtBox hips 2 2 2 0 0 0\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nHurtBox hips 1 1 1 0 0\n}\n", text::kReasonNotANumber},
        {"Rules\n{\nState Idle\n{\nHitBox hips 1 -1 1 0 0 0\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nPushWidth 0\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nCancel Punch Hit 0 5\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nCancel Idle Hop 0 5\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nCancel Idle Hit+Hit 0 5\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nCancel Idle Hit 5 3\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nCancel Idle Hit 0 36001\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nCancel Idle Hit 0 3\nCancel Idle Block 4 5\n}\n}\n",
         text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nCancel Idle Hit 0\n}\n}\n", text::kReasonNotANumber},
        {"Rules\n{\nState Idle\n{\nClass Boss\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nCancelRoute Normal Boss Hit\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nCancelRoute None Special Hit\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nCancelRoute Normal Special Never\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nCancelRoute Normal Special Hit\nCancelRoute Normal Special Block\n}\n",
         text::kReasonRuleValue},
        {"Rules\n{\nState Idle\n{\nHitstun 3\n", text::kReasonTruncated},
        {"Rules\nPushWidth 3\n", text::kReasonUnknownRule},
    };
    // Keywords that are unknown, even after a valid line inside a State block, fail with
    // kReasonUnknownRule, and so does "Rules" without its opening brace. An unknown state name
    // gives kReasonRuleState, and missing closing braces give kReasonTruncated.
    for (const auto& c : cases) {
        const std::string file = Header() + c.section;
        FsmGraph doc;
        const char* reason = "";
        EXPECT_FALSE(ReadFsm(file.data(), file.size(), doc, &reason)) << c.section;
        // STREQ compares the text of the reason, so each case must fail for exactly the stated
        // reason, not merely fail.
        EXPECT_STREQ(reason, c.reason) << c.section;
    }
    // Words after the transitions that are no Rules section are passed over, as before.
    const std::string trailing = Header() + "written by another tool\n";
    FsmGraph doc;
    const char* reason = "";
    // Trailing text that does not start a Rules section is skipped, and the read succeeds.
    EXPECT_TRUE(ReadFsm(trailing.data(), trailing.size(), doc, &reason)) << reason;
}

// A line's motion is kept by the line's place among the file's transitions;
// the records keep today's codes (the joystick code is the motion's last direction).
TEST(FsmRules, MotionsComeBackByTheLinesPlaceAndBadOnesAreRefused) {
    auto doc = TwoStates();
    // Three lines from Idle to Kick, each on its own button (LP shifted by 0, 1 and 2), so no two
    // share a command.
    for (std::int32_t t = 0; t < 3; ++t) {
        const std::int32_t line = doc->addTransition(0, 10 * t);
        doc->transitions[line].fromState = doc->transitions[line].fromName = 0;
        doc->transitions[line].toState = doc->transitions[line].toName = 1;
        doc->transitions[line].buttonCommand = kButtonLP << t;
        doc->transitions[line].activeTimePercentage = 100;
    }
    doc->transitions[0].inUse = 0;  // a free slot: the file's first line is slot 1
    // Still no Rules section, because no motion or charge value is set yet.
    const std::string plain = WriteFsm(*doc);
    EXPECT_EQ(plain.find("Rules"), std::string::npos);
    // The notation is turned into a motion code. This one is a charge motion, and its last
    // direction is forward, which matches joystickCommand.
    doc->transitions[2].motion = MotionOfNotation("[4]6");
    // The record keeps the forward joystick code, so a reader that skips the Rules section still
    // sees a forward press on this line.
    doc->transitions[2].joystickCommand = kJoyForward;
    doc->character.chargeFrames = 45;
    const std::string text = WriteFsm(*doc);
    EXPECT_NE(text.find("JoyStickCommand 4\n"), std::string::npos) << "F: what a reader without motions sees";
    // ChargeFrames is character-wide and is written before the per-line Transition blocks.
    EXPECT_NE(text.find("Rules\n{\n\tChargeFrames 45\n\tTransition 2\n\t{\n\t\tMotion [4]6\n\t}\n}\n"),
              std::string::npos)
        << text;
    FsmGraph read;
    const char* reason = "";
    ASSERT_TRUE(ReadFsm(text.data(), text.size(), read, &reason)) << reason;
    EXPECT_EQ(read.transitions[0].motion, kMotionNone);
    EXPECT_EQ(read.transitions[1].motion, MotionOfNotation("[4]6"));
    EXPECT_EQ(read.transitions[1].joystickCommand, kJoyForward);
    EXPECT_EQ(read.character.chargeFrames, 45);
    EXPECT_EQ(WriteFsm(read), text);

    // The baseline holds two lines, so only "Transition 1" and "Transition 2" are valid targets. 3
    // and 0 fail with kReasonRuleTransition.
    const std::string records = plain;  // two lines, no Rules section
    // Motion text that is no known motion, such as 2369 or a single direction 6, fails with
    // kReasonRuleMotion. Charge is not a transition keyword, and a Transition without its brace
    // fails as an unknown rule. ChargeFrames must be 1 to 250 and Landing 0 to 600.
    const struct {
        const char* section;
        const char* reason;
    } cases[] = {
        {"Rules\n{\nTransition 3\n{\nMotion 236\n}\n}\n", text::kReasonRuleTransition},
        {"Rules\n{\nTransition 0\n{\nMotion 236\n}\n}\n", text::kReasonRuleTransition},
        {"Rules\n{\nTransition 1\n{\nMotion 2369\n}\n}\n", text::kReasonRuleMotion},
        {"Rules\n{\nTransition 1\n{\nMotion 6\n}\n}\n", text::kReasonRuleMotion},
        {"Rules\n{\nTransition 1\n{\nCharge 30\n}\n}\n", text::kReasonUnknownRule},
        {"Rules\n{\nTransition 1\nMotion 236\n}\n", text::kReasonUnknownRule},
        {"Rules\n{\nTransition one\n{\n}\n}\n", text::kReasonNotANumber},
        {"Rules\n{\nTransition 1\n{\nMotion 236\n", text::kReasonTruncated},
        {"Rules\n{\nChargeFrames 0\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nChargeFrames 251\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nTransition 1\n{\nLanding -1\n}\n}\n", text::kReasonRuleValue},
        {"Rules\n{\nTransition 1\n{\nLanding 601\n}\n}\n", text::kReasonRuleValue},
    };
    for (const auto& c : cases) {
        const std::string file = records + c.section;
        FsmGraph bad;
        // The reason is reset so that each case's reason is checked on its own.
        reason = "";
        EXPECT_FALSE(ReadFsm(file.data(), file.size(), bad, &reason)) << c.section;
        EXPECT_STREQ(reason, c.reason) << c.section;
    }
}

}  // namespace
