// The move graph of a .fsm file: states, transitions and shortcuts in fixed
// slot arrays, the character's joint names and rules, and the queries the
// file reader, writer, validator and move compiler ask of them. Editing (the
// selection, moving, deleting) belongs to the editor, which builds on this.
//
// Records never move. Every reference between records (a transition's ends,
// a shortcut's target, the starting state) is a slot index, kNone when it
// refers to nothing. A slot is live while its inUse flag is set; slot order
// is the order of drawing, saving and hit testing.
#pragma once

#include <cstdint>

#include "formats/names.h"

namespace zelvans::fsm {

constexpr int kMaxStates = 256;
constexpr int kMaxTransitions = 512;
constexpr int kMaxShortcuts = 256;
constexpr int kMaxJoints = 128;
constexpr int kMaxPoints = 8;
constexpr int kNameSize = 64;  // 63 characters and a terminating zero
constexpr std::int32_t kNone = -1;
constexpr std::uint32_t kStartingStateFlag = 1;
constexpr std::int32_t kDefaultStateBoxSize = 100;
// Attacking joint of a state whose joint is not among the joint names.
constexpr std::uint8_t kNoJoint = 255;
// Name written for an empty name or an unattached line end.
constexpr const char* kNoneName = "<None>";

// The last frame a rule may name in a move: ten minutes, the longest move.
constexpr std::int32_t kMaxMoveFrames = 36000;

constexpr int kMaxHitJoints = 4;
constexpr int kMaxHitBoxes = 4;    // per attack
constexpr int kMaxHurtBoxes = 32;  // per character

// A box riding on a joint (an index into the joint names): width along x,
// height along +y from its base, depth along z, offset in the joint's space.
// One box per joint in each list.
struct FsmBox {
    std::uint8_t joint = 0;
    float width = 0, height = 0, depth = 0;
    float offset[3] = {0, 0, 0};
};

// When a cancel may fire, judged by the attack's contact so far: bits.
constexpr std::uint8_t kCancelOnHit = 1;
constexpr std::uint8_t kCancelOnBlock = 2;
constexpr std::uint8_t kCancelOnWhiff = 4;
constexpr int kMaxCancels = 4;       // per state
constexpr int kMaxCancelRoutes = 8;  // per character
// The class of a move, for the character's cancel routes.
constexpr std::uint8_t kMoveClassNone = 0;
constexpr std::uint8_t kMoveClassNormal = 1;
constexpr std::uint8_t kMoveClassSpecial = 2;
constexpr std::uint8_t kMoveClassSuper = 3;

// A move this attack may be cancelled into: when (kCancelOn* bits) and the
// frames of the attack (from 0, both included) in which it may.
struct FsmCancel {
    std::int32_t target = kNone;  // state slot
    std::uint8_t when = 0;
    std::int32_t first = 0, last = 0;
};

// A route of the character: every move of class `from` may be cancelled into
// every move of class `to` when `when` holds.
struct FsmCancelRoute {
    std::uint8_t from = 0, to = 0, when = 0;
};

// Rule data of a move that the state record of the file has no field for.
// Saved in the file's trailing Rules section, only where authored, so a file
// without it reads and saves as before. Negative frames: not authored.
struct FsmMoveRules {
    std::int32_t hitstunFrames = -1;
    std::int32_t blockstunFrames = -1;
    std::int32_t hitstopFrames = -1;
    std::uint8_t hasPushbackHit = 0, hasPushbackBlock = 0;
    float pushbackHit = 0, pushbackBlock = 0;
    std::uint8_t releaseEnds = 1;  // 0: a move entered by a held direction plays on when it is released
    // Joints (indices into the joint names) whose boxes also hit, beside the attacking joint.
    std::uint8_t numHitJoints = 0;
    std::uint8_t hitJoints[kMaxHitJoints] = {};
    // The attack's own hit boxes, live on its active frames; none: the boxes
    // of the attacking and hit joints hit.
    std::uint8_t numHitBoxes = 0;
    FsmBox hitBoxes[kMaxHitBoxes];
    std::uint8_t knocksDown = 0;  // 1: the attack's hit sends the defender to its knockdown
    std::uint8_t knockdown = 0;   // 1: this Hit move is the character's knockdown
    // Frames of the move (first and last, from 0) in which it cannot be hit; negative: none.
    std::int32_t invincibleFirst = -1, invincibleLast = -1;
    // The arc the move starts when entered on the ground: peak height, distance
    // forward (negative: back) and frames to landing; 0 frames: no jump.
    float jumpHeight = 0, jumpDistance = 0;
    std::int32_t jumpFrames = 0;
    // A hit of the attack launches the defender this high, falling back over
    // this many frames; 0 frames: no launch.
    float launchHeight = 0;
    std::int32_t launchFrames = 0;
    std::uint8_t juggle = 0;  // 1: this Hit move is played while falling in a juggle
    // A throw: reach > 0 (0: not a throw), the victim's move named in the
    // victim's own graph, and the frame of the throw its damage lands on
    // (negative: when the escape window closes).
    float throwReach = 0;
    char throwVictim[kNameSize] = {};
    std::int32_t throwDamageFrame = -1;
    std::uint8_t moveClass = kMoveClassNone;  // kMoveClass*, for the character's cancel routes
    std::uint8_t numCancels = 0;
    FsmCancel cancels[kMaxCancels];
};

constexpr int kMaxScalingSteps = 16;

// Rule data of the whole character, also in the Rules section.
struct FsmCharacterRules {
    float pushWidth = 0;                         // 0: not authored
    std::uint8_t scalingSteps = 0;               // 0: not authored
    float damageScaling[kMaxScalingSteps] = {};  // percent of damage for the combo's 1st, 2nd, ... hit
    float scalingFloor = -1;                     // percent; negative: not authored
    std::int32_t stunDecay =
        -1;  // frames of hitstun lost per earlier hit of the combo; negative: not authored
    std::int32_t chargeFrames = -1;  // frames a charge motion is held; negative: not authored
    // The boxes the character is hit on; none: the model's own, else a cube on every joint.
    std::uint8_t numHurtBoxes = 0;
    FsmBox hurtBoxes[kMaxHurtBoxes];
    std::int32_t juggleLimit = -1;  // hits a falling fighter takes in one juggle; negative: not authored
    // Frames after a throw connects in which the thrown character breaks it
    // with its own throw command; negative: not authored.
    std::int32_t throwEscapeFrames = -1;
    std::uint8_t numCancelRoutes = 0;
    FsmCancelRoute cancelRoutes[kMaxCancelRoutes];
};

struct FsmState {
    std::uint8_t inUse = 0;
    std::int32_t x = 5, y = 5;
    char name[kNameSize] = {};
    char animationFileName[kNameSize] = {};
    float animationLength = 0;
    // Codes hold the file's 32-bit number, so one outside its list keeps the
    // value written (checks report it; saving writes it back).
    std::uint32_t moveType = 0;
    float translation[3] = {0, 0, 0};  // forward, sideway, upward
    float rotation = 0;
    std::uint32_t translationForwardType = 0;
    float startupPercentage = 0;
    float attackPercentage = 0;
    float recoveryPercentage = 0;
    float startingTransitionPercentage = 0;
    float endingTransitionPercentage = 0;
    std::uint32_t attackingJoint = 0;  // index into FsmGraph::jointNames
    std::uint32_t attackArea = 0;
    float attackDamage = 0;
    float minAttackDistance = 0;
    float pushbackSide = 0;
    std::uint32_t stunCapability = 0;
    std::uint32_t stance = 0;
    std::uint32_t blockingCapability = 0;
    std::uint32_t flags = 0;  // kStartingStateFlag: marked as the starting state
    FsmMoveRules rules;
};

struct FsmShortcut {
    std::uint8_t inUse = 0;
    std::int32_t x = 5, y = 5;
    std::int32_t target = kNone;  // state slot
};

struct FsmPoint {
    std::uint8_t inUse = 0;
    std::int32_t x = 0, y = 0;
};

struct FsmTransition {
    FsmPoint points[kMaxPoints];  // the first countPoints are in use
    std::int32_t fromState = kNone;
    std::int32_t toState = kNone;
    std::int32_t fromShortcut = kNone;
    std::int32_t toShortcut = kNone;
    std::uint8_t inUse = 0;
    std::uint8_t connected = 0;  // drawn green when set, red when clear
    // State slots whose names the ends carry (a shortcut's target when
    // attached through a shortcut), kNone for no name.
    std::int32_t toName = kNone;
    std::int32_t fromName = kNone;
    std::uint32_t joystickCommand = 0;
    std::uint32_t buttonCommand = 0;
    float activeTimePercentage = 0;
    float blendingLength = 0;
    // The motion its command needs before the buttons (a code of MotionNotation),
    // 0 none; kept in the Rules section. Its JoyStickCommand is the motion's
    // last direction.
    std::uint8_t motion = 0;
    // Negative: a line of commands. Else the line fires when the fighter lands
    // in its source move, and the fighter cannot act for this many frames of
    // landing recovery; kept in the Rules section.
    std::int32_t landingFrames = -1;
};

// Every record of a graph, copyable as a whole.
struct FsmGraph {
    std::int32_t stateBoxSize = kDefaultStateBoxSize;  // only loading changes it
    std::uint32_t numStates = 0;
    std::uint32_t numTransitions = 0;
    std::uint32_t numShortcuts = 0;
    std::uint8_t numJoints = 0;
    char jointNames[kMaxJoints][kNameSize] = {};
    FsmTransition transitions[kMaxTransitions];
    FsmState states[kMaxStates];
    FsmShortcut shortcuts[kMaxShortcuts];
    std::int32_t startingState = kNone;
    FsmCharacterRules character;

    // Building, as the reader does: the first free slot, reset to its initial
    // values. Return the new slot, or kNone when the array is full.
    std::int32_t addState(std::int32_t x, std::int32_t y);
    std::int32_t addShortcut(std::int32_t x, std::int32_t y, std::int32_t target);
    // Two points: (x, y) and (x + 100, y), both ends unattached.
    std::int32_t addTransition(std::int32_t x, std::int32_t y);
    // Replaces the joint names (at most kMaxJoints; longer names are cut to
    // 63 characters). Entries beyond the new count keep their old text.
    void setJointNames(const char* const* names, int count);

    bool validState(std::int32_t s) const { return s >= 0 && s < kMaxStates && states[s].inUse; }
    bool validShortcut(std::int32_t c) const { return c >= 0 && c < kMaxShortcuts && shortcuts[c].inUse; }
    bool validTransition(std::int32_t t) const {
        return t >= 0 && t < kMaxTransitions && transitions[t].inUse;
    }
    // First state whose name matches, ASCII letters compared without case.
    std::int32_t findStateByName(const char* name) const;
    // The index of the joint name (letter case aside), or kNone.
    std::int32_t findJointByName(const char* name) const;
    int countPoints(std::int32_t transition) const;
    // The name a reference carries: "" for kNone or a free slot.
    const char* stateName(std::int32_t state) const;
    // Name of the state a shortcut stands for, "" when it has none.
    const char* shortcutTargetName(std::int32_t shortcut) const;

    // Whether the end is attached to a state or a shortcut.
    bool fromAttached(std::int32_t transition) const;
    bool toAttached(std::int32_t transition) const;
    // Sets each line's connected mark from its ends.
    void refreshConnected();
};

// Whether a box may join a list of `count` boxes holding at most `capacity`:
// sizes more than 0, every value finite and at most 1000000 in size, and its
// joint not in the list yet. The file reader and the dialogs both ask.
bool BoxFits(const FsmBox& box, const FsmBox* boxes, int count, int capacity);

// The engine's name rules, for the graph's fixed-size names.
inline bool NamesEqualIgnoringCase(const char* a, const char* b) {
    return zelvans::EqualNoCase(a, b);
}
// Copies at most 63 characters and zero-fills the rest.
inline void CopyName(char (&to)[kNameSize], const char* from) {
    zelvans::CopyName(to, kNameSize, from);
}

}  // namespace zelvans::fsm
