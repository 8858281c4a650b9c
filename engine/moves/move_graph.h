// Internal: a move graph compiled for stepping. States by index (the graph's
// live states in slot order), the transitions out of each state in one array
// (slot order within a state), lengths turned into frame numbers once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvans::fsm {
struct FsmGraph;
}

namespace zelvans::moves {

constexpr double kFrameMs = 1000.0 / 60.0;
// Longest move the runtime plays: ten minutes.
constexpr float kMaxMoveMs = 600000.0f;

// A box riding on a model joint: size (height up from its base) and offset
// in the joint's space.
struct JointBox {
    std::uint8_t joint = 255;
    float width = 0, height = 0, depth = 0;
    float offset[3] = {0, 0, 0};
};
constexpr int kMaxMoveHitBoxes = 4;

// A transition out of a move.
struct Transition {
    std::int32_t to = 0;
    std::uint32_t joystick = 0;    // direction bits, 0 = N
    std::uint32_t buttons = 0;     // button bits, 0 = None
    bool commanded = false;        // has a command a player can give
    std::int32_t windowStart = 0;  // first frame a command is taken; commandable only when `commanded`
    bool never = false;            // active time 0: never by command
    float blendMs = 0;             // 0: the target's own crossfade
    std::uint8_t motion = 0;       // needed before the buttons; 0 none (the joystick code then counts)
    std::int32_t landing = -1;     // >= 0: fires on landing, with these frames of landing recovery
};

// A move an attack may be cancelled into: the condition (kCancelOn* bits of
// the .fsm) and the attack's frames, both included, in which it may.
struct Cancel {
    std::int32_t to = 0;
    std::uint8_t when = 0;
    std::int32_t first = 0, last = 0;
    bool route = false;  // opened by the character's route table
};

struct Move {
    std::string name;
    std::uint8_t type = 0, area = 0, stun = 0, stance = 0, blocking = 0, forwardType = 0;
    float lengthMs = 0;
    std::uint8_t animation = 0;  // slot in the model
    float animationScale = 1;    // length / animation duration
    bool hasPhases = false;
    std::int32_t activeStart = 0, recoveryStart = 0;  // frames
    std::int32_t totalFrames = 1, endingFrame = 1;
    float blendInMs = 0;
    float forward = 0, side = 0, up = 0, rotation = 0;
    std::uint8_t attackJoint = 255;  // model joint
    // Model joints whose boxes hit: the attacking joint, then the authored others.
    std::uint8_t hitJoints[5] = {255, 255, 255, 255, 255};
    std::uint8_t numHitJoints = 0;
    // Authored hit boxes, live on the active frames; none: the hit joints' boxes hit.
    JointBox hitBoxes[kMaxMoveHitBoxes];
    std::uint8_t numHitBoxes = 0;
    float damage = 0, pushback = 0;
    float minDistance = 0;  // MinAttackDistance: play ignores it, hosts read it
    // Attack data; negative stun: the defender's reaction move decides (see the match).
    std::int32_t hitstun = -1, blockstun = -1, hitstop = 0;
    float pushbackHit = 0, pushbackBlock = 0;
    bool releaseEnds = true;
    bool knocksDown = false;  // a hit sends the defender to its knockdown move
    // Frames that cannot be hit, first to last; -1 none.
    std::int32_t invincibleFirst = -1, invincibleLast = -1;
    std::int32_t firstTransition = 0, numTransitions = 0;
    // The arc the move starts from the ground; 0 frames: none.
    float jumpHeight = 0, jumpDistance = 0;
    std::int32_t jumpFrames = 0;
    // A hit launches the defender this high, falling over this many frames; 0 frames: none.
    float launchHeight = 0;
    std::int32_t launchFrames = 0;
    std::int32_t landingTransition = -1;  // its first landing line, index into Graph::transitions
    // A throw: its reach (0: not a throw), the victim's move by its name in the
    // victim's graph, the frame its damage lands on (-1: as the escape window closes).
    float throwReach = 0;
    std::string throwVictim;
    std::int32_t throwDamageFrame = -1;
    std::int32_t defaultTransition = -1;           // index into Graph::transitions
    std::uint8_t moveClass = 0;                    // kMoveClass* of the .fsm
    std::int32_t firstCancel = 0, numCancels = 0;  // into Graph::cancels
};

// Rule data of the whole character, defaults applied.
struct Character {
    float pushWidth = 0;                                                           // 0: the match's default
    std::vector<float> damageScaling{100.0f, 100.0f, 80.0f, 70.0f, 60.0f, 50.0f};  // percent per combo hit
    float scalingFloor = 30.0f;                                                    // percent
    std::int32_t stunDecay = 2;
    std::int32_t chargeFrames = 30;      // frames a charge motion is held
    std::vector<JointBox> hurtBoxes;     // none: the model's own boxes, else a cube on every joint
    std::int32_t juggleLimit = 3;        // hits a falling fighter takes in one juggle
    std::int32_t throwEscapeFrames = 8;  // frames after a throw takes this character in which it can break it
};

struct Graph {
    Character character;
    std::vector<Move> moves;
    std::vector<Transition> transitions;
    std::int32_t start = -1;
    // First Hit and Block move per stance (0 standing, 1 crouching), else any; -1 none.
    std::int32_t reaction[2][2] = {{-1, -1}, {-1, -1}};  // [type Hit=0/Block=1][stance]
    std::int32_t knockdown = -1;                         // the Hit move marked Knockdown, -1 none
    std::int32_t juggle = -1;                            // the Hit move marked Juggle, -1 none
    std::uint32_t throwButtons = 0;  // the buttons of the first command into a throw: its escape; 0 none
    // Each move's cancels, grouped by move: its own, then the character's routes.
    std::vector<Cancel> cancels;
};

// Loads an animation file for a state: true with the model slot and duration
// (ms), or false with the reason.
using AnimationLoader = std::function<bool(const std::string& fileName, std::uint8_t& slot, float& durationMs,
                                           std::string& reason)>;
// The model joint of a name, or 255.
using JointFinder = std::function<std::uint8_t(const char* name)>;

// Compiles the graph; every problem is appended as one line. True when
// there is none.
bool CompileGraph(const fsm::FsmGraph& doc, const AnimationLoader& loadAnimation,
                  const JointFinder& findJoint, Graph& graph, std::vector<std::string>& problems);

// First frame at or after a time: frame f is at f x 1000/60 ms.
std::int32_t FrameAt(double ms);

}  // namespace zelvans::moves
