// The move runtime: plays two characters from their move graphs (.fsm files)
// and their controllers, one fixed step of 1/60 s at a time, with attacks,
// hits and blocks.
//
// CZelvansMoveGraph compiles one character's .fsm against its model: states by
// index, transitions per state, the attacking joints resolved and the
// animations loaded into the model once. CZelvansMatch runs two compiled
// characters: Step once per frame, read each fighter and the frame's events,
// Save / Load / Hash the whole match state for rollback. Nothing reads the
// wall clock; the same inputs from the same start give the same states.
//
// The match poses its models itself: it pauses each model's clock and sets its
// reading to the match time of the model's move, so a host that also calls
// CZelvansWorld::AdvanceAllAnimation should leave the animated models out of
// the mask (or call Pose afterwards). The rules are in docs/moves.md.
#pragma once

#include <zelvans/export.h>
#include <zelvans/math.h>

#include <cstddef>
#include <cstdint>

class CZelvansModelAnimated;

/// Held directions and buttons of one controller for one frame. The button
/// bits are the .fsm button codes.
constexpr std::uint8_t MOVE_INPUT_UP = 1;
constexpr std::uint8_t MOVE_INPUT_DOWN = 2;
constexpr std::uint8_t MOVE_INPUT_LEFT = 4;
constexpr std::uint8_t MOVE_INPUT_RIGHT = 8;
constexpr std::uint8_t MOVE_BUTTON_LP = 16;
constexpr std::uint8_t MOVE_BUTTON_RP = 32;
constexpr std::uint8_t MOVE_BUTTON_LK = 64;
constexpr std::uint8_t MOVE_BUTTON_RK = 128;

/// One controller for one frame.
struct ZelvansMoveInput {
    std::uint8_t directions;  ///< MOVE_INPUT_* bits held
    std::uint8_t buttons;     ///< MOVE_BUTTON_* bits held
};

/// Move types, attack areas and phases as the .fsm codes them.
constexpr std::uint8_t MOVE_TYPE_MOVEMENT = 0;
constexpr std::uint8_t MOVE_TYPE_ATTACK = 1;
constexpr std::uint8_t MOVE_TYPE_HIT = 2;
constexpr std::uint8_t MOVE_TYPE_BLOCK = 3;
constexpr std::uint8_t MOVE_AREA_FAKE = 0;
constexpr std::uint8_t MOVE_AREA_HIGH = 1;
constexpr std::uint8_t MOVE_AREA_MID = 2;
constexpr std::uint8_t MOVE_AREA_LOW = 3;
constexpr std::uint8_t MOVE_AREA_UNBLOCKABLE = 4;
constexpr std::uint8_t MOVE_PHASE_NONE = 0;  ///< a move without phases
constexpr std::uint8_t MOVE_PHASE_STARTUP = 1;
constexpr std::uint8_t MOVE_PHASE_ACTIVE = 2;
constexpr std::uint8_t MOVE_PHASE_RECOVERY = 3;
/// Stances, blocking and stun capabilities and forward types as the .fsm codes them.
constexpr std::uint8_t MOVE_STANCE_STANDING = 0;
constexpr std::uint8_t MOVE_STANCE_CROUCHING = 1;
constexpr std::uint8_t MOVE_BLOCKING_NONE = 0;
constexpr std::uint8_t MOVE_BLOCKING_HIGH_MID = 1;  ///< the standing guard
constexpr std::uint8_t MOVE_BLOCKING_LOW = 2;       ///< the crouching guard
constexpr std::uint8_t MOVE_STUN_NONE = 0;          ///< hitstun only
constexpr std::uint8_t MOVE_STUN_ALWAYS = 1;        ///< holds the defender through its whole Hit move
constexpr std::uint8_t MOVE_STUN_ON_COUNTER = 2;    ///< the same, on a counter hit only
constexpr std::uint8_t MOVE_FORWARD_WHOLE = 0;      ///< translation over the whole move
constexpr std::uint8_t MOVE_FORWARD_STARTUP = 1;
constexpr std::uint8_t MOVE_FORWARD_RECOVERY = 2;
constexpr std::uint8_t MOVE_FORWARD_BOTH = 3;

/// The second key joint (CZelvansModelAnimated::AddOBB) of the hit boxes a
/// match adds to a model on an attack's active frames. They ride on their
/// joint, are never hit themselves (skipCollision), and are gone outside those
/// frames. Every other box of a fighter's model is a hurt box.
constexpr std::uint8_t MOVE_HIT_BOX_KEY = 254;

/// One move of a compiled graph, lengths in frames of 1/60 s.
struct ZelvansMoveInfo {
    /// The state's name.
    char name[64];
    std::uint8_t type;         ///< MOVE_TYPE_*
    std::uint8_t area;         ///< MOVE_AREA_*, attacks only
    std::uint8_t stance;       ///< MOVE_STANCE_*
    std::uint8_t blocking;     ///< MOVE_BLOCKING_*
    std::uint8_t stun;         ///< MOVE_STUN_*
    std::int32_t totalFrames;  ///< the move's length L
    /// Frames before the first active frame (the first active frame's number).
    std::int32_t startupFrames;
    /// Frames of the active phase.
    std::int32_t activeFrames;
    /// Frames of the recovery phase.
    std::int32_t recoveryFrames;
    std::int32_t endingFrame;  ///< where its default transition fires
    /// The move's length L in milliseconds.
    float lengthMs;
    /// AttackDamage.
    float damage;
    /// PushbackSide.
    float pushback;
    std::uint8_t attackJoint;  ///< the model joint an attack hits with; 255 none
    float minAttackDistance;   ///< the designer's reach of an attack; play ignores it
    /// Attack data, with the defaults already applied (docs/moves.md, "Hitstun, blockstun, hitstop").
    std::int32_t hitstunFrames;    ///< the defender's stun on a hit, from the contact frame
    std::int32_t blockstunFrames;  ///< on a block
    std::int32_t hitstopFrames;    ///< both fighters freeze this long on contact
    float pushbackHit;             ///< units the defender is pushed on a hit
    float pushbackBlock;           ///< on a block
    std::uint8_t releaseEnds;   ///< 1: a Movement move entered by a held direction ends when it is released
    std::uint8_t connects;      ///< 0: the attack can never connect (Fake area, no phases, no joint)
    std::uint8_t numHitJoints;  ///< the model joints whose boxes hit: the attacking joint first
    /// The joints, numHitJoints of them.
    std::uint8_t hitJoints[5];
    /// Authored hit boxes of the attack (0: the boxes on hitJoints hit).
    std::uint8_t numHitBoxes;
    /// Frame advantage on hit when the attack connects on its first active
    /// frame, from the rules the match plays, against the graph's own standing
    /// reactions: the frames the attacker can act before the defender
    /// (negative: after). For an attack that knocks down, the knockdown is
    /// counted as the stun (the get-up comes after it).
    std::int32_t advantageOnHit;
    /// The same on block.
    std::int32_t advantageOnBlock;
    /// Frames the move crossfades in from the move before it when the line
    /// taken sets no blend of its own (0: none).
    std::int32_t blendInFrames;
    /// 1: a hit sends the defender to its knockdown move (this graph has one).
    std::uint8_t knocksDown;
    /// 1: this is the character's knockdown, the Hit move a knockdown or a KO plays; never hit.
    std::uint8_t knockdown;
    /// The first frame (from 0) in which the move cannot be hit; -1 none.
    std::int32_t invincibleFirst;
    /// The last such frame; -1 none.
    std::int32_t invincibleLast;
    /// Frames of the arc the move starts from the ground; 0: no jump.
    std::int32_t jumpFrames;
    /// The jump's peak height above the ground.
    float jumpHeight;
    /// The jump's distance forward at landing (negative: back).
    float jumpDistance;
    /// Frames a launched defender's fall takes from the ground; 0: the attack does not launch.
    std::int32_t launchFrames;
    /// How high the attack launches the defender.
    float launchHeight;
    /// 1: this is the character's juggle, the Hit move played while falling after an air hit.
    std::uint8_t juggle;
    /// Frames of landing recovery of the move's landing line; -1: the move has none.
    std::int32_t landingFrames;
    /// A throw's reach (0: not a throw): the greatest distance between the
    /// fighters' positions at which it takes a grounded, unstunned opponent.
    float throwReach;
    /// The frame of the throw its damage lands on (never inside the victim's
    /// escape window); -1: when the window closes.
    std::int32_t throwDamageFrame;
    /// MOVE_CLASS_*: the class the character's cancel routes know it by.
    std::uint8_t moveClass;
};

/// Classes of moves, for a character's cancel routes (docs/moves.md, "Cancels").
constexpr std::uint8_t MOVE_CLASS_NONE = 0;
constexpr std::uint8_t MOVE_CLASS_NORMAL = 1;   ///< a normal attack
constexpr std::uint8_t MOVE_CLASS_SPECIAL = 2;  ///< a special move
constexpr std::uint8_t MOVE_CLASS_SUPER = 3;    ///< a super move

/// When a cancel may fire, judged by the attack's contact so far: bits.
constexpr std::uint8_t MOVE_CANCEL_ON_HIT = 1;
constexpr std::uint8_t MOVE_CANCEL_ON_BLOCK = 2;  ///< the attack was blocked
constexpr std::uint8_t MOVE_CANCEL_ON_WHIFF = 4;  ///< the attack has made no contact

/// A move an attack can be cancelled into: the target's own commands out of
/// the starting state then fire from the attack, in its window.
struct ZelvansMoveCancel {
    /// The move it cancels into.
    std::int32_t toMove;
    std::uint8_t when;        ///< MOVE_CANCEL_ON_* bits
    std::int32_t firstFrame;  ///< the first frame of the attack it may fire on
    std::int32_t lastFrame;   ///< the last such frame
    std::uint8_t fromRoute;   ///< 1: opened by the character's route table, not listed by the move
};

/// Motions a command can need before its buttons, in numpad notation relative
/// to facing (6 forward, 2 down, 4 back); see docs/moves.md, "Motion inputs".
constexpr std::uint8_t MOVE_MOTION_NONE = 0;
constexpr std::uint8_t MOVE_MOTION_QCF = 1;        ///< 236, quarter circle forward
constexpr std::uint8_t MOVE_MOTION_QCB = 2;        ///< 214, quarter circle back
constexpr std::uint8_t MOVE_MOTION_DP = 3;         ///< 623, forward, down, down-forward
constexpr std::uint8_t MOVE_MOTION_RDP = 4;        ///< 421, back, down, down-back
constexpr std::uint8_t MOVE_MOTION_HCF = 5;        ///< 41236, half circle forward
constexpr std::uint8_t MOVE_MOTION_HCB = 6;        ///< 63214, half circle back
constexpr std::uint8_t MOVE_MOTION_CHARGE_BF = 7;  ///< [4]6, back held, then forward
constexpr std::uint8_t MOVE_MOTION_CHARGE_DU = 8;  ///< [2]8, down held, then up
constexpr std::uint8_t MOVE_MOTION_DASH = 9;       ///< 66, forward tapped twice
constexpr std::uint8_t MOVE_MOTION_BACKDASH = 10;  ///< 44, back tapped twice

/// The notation of a MOVE_MOTION_* code ("236", "[4]6", "66"); "" for none
/// or an unknown code.
ZELVANS_API const char* ZelvansMotionNotation(std::uint8_t motion);

/// A transition out of a move, as a player would command it.
struct ZelvansMoveCommand {
    /// The move the transition goes to.
    std::int32_t toMove;
    std::uint32_t joystick;    ///< .fsm direction bits relative to the opponent (1 U, 2 D, 4 F, 8 B); 0 = N
    std::uint32_t buttons;     ///< MOVE_BUTTON_* bits; 0 = None
    std::int32_t windowStart;  ///< first frame of the move the command is taken
    std::uint8_t commanded;    ///< 1 when a player can give it; 0 for a default line
    std::uint8_t
        motion;  ///< MOVE_MOTION_* needed before the buttons; the joystick is then its last direction
    /// Frames of landing recovery when the line fires on landing; -1 for any other line.
    std::int32_t landingFrames;
};

/// One character's move graph compiled for play against its model.
class ZELVANS_API CZelvansMoveGraph {
public:
    CZelvansMoveGraph();
    ~CZelvansMoveGraph();
    CZelvansMoveGraph(const CZelvansMoveGraph&) = delete;
    CZelvansMoveGraph& operator=(const CZelvansMoveGraph&) = delete;

    /// Reads the .fsm file and compiles it for `model`, loading each state's
    /// animation from `animationFolder` into the model (each file once). With a
    /// null model the animations go into a model of the graph's own (enough
    /// for frame data and checks) and attacking joints are checked against the
    /// joint names of the file. 0 when the graph can be played; otherwise
    /// ZELVANS_FAIL with one line of text per problem.
    unsigned long Compile(const char* fsmFile, const char* animationFolder, CZelvansModelAnimated* model);
    /// The same from the file's text.
    unsigned long CompileText(const char* text, std::size_t size, const char* animationFolder,
                              CZelvansModelAnimated* model);

    /// Problems of the last compile, one line each.
    unsigned NumProblems() const;
    const char* Problem(unsigned index) const;  ///< "" past the end

    /// The compiled moves, in the file's state order; 0 before a successful compile.
    unsigned NumMoves() const;
    /// The compiled move `index`; false past the end.
    bool GetMove(unsigned index, ZelvansMoveInfo* info) const;
    /// The move a round starts in; -1 before a successful compile.
    int StartingMove() const;
    /// The transitions out of a move, in slot order.
    unsigned NumTransitions(unsigned move) const;
    /// Transition `index` out of `move`; false past the end.
    bool GetTransition(unsigned move, unsigned index, ZelvansMoveCommand* command) const;
    /// The cancels out of a move: its own, then those the character's routes open.
    unsigned NumCancels(unsigned move) const;
    /// Cancel `index` out of `move`; false past the end.
    bool GetCancel(unsigned move, unsigned index, ZelvansMoveCancel* cancel) const;
    /// The first move of the type (MOVE_TYPE_HIT or MOVE_TYPE_BLOCK) of the
    /// stance, else of any stance; -1 when the graph has none.
    int ReactionMove(std::uint8_t type, std::uint8_t stance) const;
    /// The model the graph was compiled for (null for frame data only).
    CZelvansModelAnimated* Model() const;
    /// Poses Model() at `frame` of `move` as the match poses a fighter in that
    /// move that is not crossfading in from another (frames past the move's end
    /// hold its last pose), with the boxes a match gives the model: the first
    /// call sets up its hurt boxes as CZelvansMatch::Create does, and an attack's
    /// authored hit boxes (MOVE_HIT_BOX_KEY) are on it on its active frames
    /// only. The model's place and heading are left as they are. 0, or
    /// ZELVANS_FAIL (nothing posed) without a model, for a move past the end or
    /// a negative frame.
    unsigned long PoseMove(unsigned move, std::int32_t frame);

    struct Impl;
    /// Private state.
    Impl* impl;
};

/// The runtime's frame numbering: the first frame at or after `ms`
/// milliseconds, frame f starting at f x 1000/60 ms (0 for 0 and below).
ZELVANS_API std::int32_t ZelvansMoveFrameAt(double ms);

/// Settings of a match; zero means the default.
struct ZelvansMatchSettings {
    float health = 0;         ///< at the start of each round; default 100
    float startDistance = 0;  ///< between the fighters at the start; default 0.45 x the first model's height
    float bodyWidth = 0;      ///< push box width of a graph without one; default 0.2 x its model's height
    float stageWidth = 0;     ///< wall to wall, centred on the origin; default 8 x the first model's height
    std::int32_t roundFrames = 0;  ///< the round timer; default 5940 (99 s); negative: no timer
    std::int32_t roundsToWin = 0;  ///< rounds a fighter must win to take the match; default 2
};

/// What happened in a frame.
constexpr std::uint8_t MOVE_EVENT_TRANSITION = 1;
constexpr std::uint8_t MOVE_EVENT_CONTACT = 2;
constexpr std::uint8_t MOVE_EVENT_HIT = 3;
constexpr std::uint8_t MOVE_EVENT_BLOCK = 4;
constexpr std::uint8_t MOVE_EVENT_COUNTER = 5;
constexpr std::uint8_t MOVE_EVENT_KO = 6;
constexpr std::uint8_t MOVE_EVENT_TIME_OVER = 7;     ///< the round timer ran out
constexpr std::uint8_t MOVE_EVENT_ROUND_END = 8;     ///< player: the winner, or MOVE_DRAW
constexpr std::uint8_t MOVE_EVENT_MATCH_END = 9;     ///< player: the winner, or MOVE_DRAW
constexpr std::uint8_t MOVE_EVENT_ROUND_START = 10;  ///< round: the new round's number
/// A throw took the opponent: player threw, fromMove and toMove are the throw.
constexpr std::uint8_t MOVE_EVENT_THROW = 11;
/// A throw was broken: player escaped it, or MOVE_DRAW when both threw on the same frame.
constexpr std::uint8_t MOVE_EVENT_THROW_ESCAPE = 12;
constexpr std::uint8_t MOVE_DRAW = 2;

/// Why a transition happened.
constexpr std::uint8_t MOVE_CAUSE_COMMAND = 1;
constexpr std::uint8_t MOVE_CAUSE_DEFAULT = 2;  ///< a N / None transition at the ending point
constexpr std::uint8_t MOVE_CAUSE_REPEAT = 3;   ///< a Movement move without one starts again
constexpr std::uint8_t MOVE_CAUSE_RETURN = 4;   ///< any other move without one goes to the starting state
constexpr std::uint8_t MOVE_CAUSE_HIT = 5;
constexpr std::uint8_t MOVE_CAUSE_BLOCK = 6;
/// A command taken through one of the move's cancels (the target's own line
/// out of the starting state); the event's command fields are that line's.
constexpr std::uint8_t MOVE_CAUSE_CANCEL = 7;
constexpr std::uint8_t MOVE_CAUSE_LAND = 8;  ///< an airborne fighter reached the ground

/// One thing that happened in a step.
struct ZelvansMoveEvent {
    std::uint8_t kind;    ///< MOVE_EVENT_*
    std::uint8_t player;  ///< 0 or 1: who moved, attacked, or was knocked out
    std::uint8_t cause;   ///< transitions: MOVE_CAUSE_*
    std::uint8_t area;    ///< contacts, hits, blocks, counters: the attack's area
    /// Transitions: the move left; contacts, hits and blocks: the attack.
    std::int32_t fromMove, toMove;  ///< transitions; contacts, hits, blocks: the attack in both
    /// The command of a commanded transition: direction bits.
    std::uint32_t joystick, buttons;  ///< the command of a commanded transition
    float damage;                     ///< hits: after combo scaling
    Vector point;                     ///< contacts: the corner found inside
    std::uint16_t combo;              ///< hits: the hit's place in its combo (1 for the first)
    std::uint8_t round;               ///< round events: the round's number, from 1
    std::uint8_t motion;              ///< commanded transitions: the MOVE_MOTION_* entered, 0 none
};

/// What a host reads of one fighter after a step.
struct ZelvansFighterStatus {
    std::int32_t move;         ///< index in the fighter's graph
    std::int32_t frame;        ///< frames since the move started (0 on its first frame)
    std::uint8_t phase;        ///< MOVE_PHASE_*
    std::uint8_t facingRight;  ///< 1: forward is +x on the controller
    /// Health left.
    float health;
    /// Where the fighter stands.
    Vector position;
    float heading;            ///< radians about y; forward is (sin, 0, cos)
    std::int32_t stunFrames;  ///< frames of hitstun or blockstun left
    std::uint16_t combo;      ///< hits taken in the combo going on, 0 when none
    /// Rounds the fighter has won in this match.
    std::uint8_t roundsWon;
    /// MOVE_AIR_*: on the ground, in a jump's arc, or falling in a juggle.
    std::uint8_t air;
    /// Hits taken in the juggle going on, 0 when none.
    std::uint8_t juggleHits;
    /// The opponent's throw move holding this fighter, -1 when not held.
    std::int32_t heldBy;
    /// Frames left in which this held fighter can break the throw.
    std::int32_t escapeFrames;
};

/// On the ground.
constexpr std::uint8_t MOVE_AIR_GROUNDED = 0;
/// In the arc of a jump, whatever move it plays.
constexpr std::uint8_t MOVE_AIR_JUMPING = 1;
/// Falling after a hit in the air or a launch; lands in the knockdown.
constexpr std::uint8_t MOVE_AIR_JUGGLED = 2;

constexpr unsigned MAX_MOVE_EVENTS = 32;

/// A match between two compiled characters, stepped one frame at a time, with rollback-ready state.
class ZELVANS_API CZelvansMatch {
public:
    CZelvansMatch();
    ~CZelvansMatch();
    CZelvansMatch(const CZelvansMatch&) = delete;
    CZelvansMatch& operator=(const CZelvansMatch&) = delete;

    /// Starts a round between two compiled graphs on different models with
    /// clocks (models of a world). prop may be null. 0 or ZELVANS_FAIL.
    /// Sets up each model's hurt boxes: the character's authored ones
    /// (replacing the model's boxes), else the model's own, else a cube on
    /// every joint; from then on the match adds and removes the attacks' hit
    /// boxes (MOVE_HIT_BOX_KEY) as it poses.
    unsigned long Create(CZelvansMoveGraph* first, CZelvansMoveGraph* second,
                         const ZelvansMatchSettings* prop);

    /// One frame of 1/60 s: inputs, transitions, movement, posing, contacts.
    unsigned long Step(ZelvansMoveInput first, ZelvansMoveInput second);
    /// Poses both models from the match state (Step and Load do it).
    void Pose();

    std::uint32_t Frame() const;    ///< steps since Create
    bool Over() const;              ///< the round has ended (KO or time over); the next starts by itself
    bool MatchOver() const;         ///< a fighter (or both, a draw) has won the match
    int Winner() const;             ///< of the match: 0, 1, MOVE_DRAW, or -1 while it goes on
    int Round() const;              ///< from 1
    std::int32_t TimeLeft() const;  ///< frames on the round timer; -1 without one
    int HitstopLeft() const;        ///< frames both fighters stay frozen
    /// The fighter's status (player 0 or 1); false before Create or for another player.
    bool GetFighter(unsigned player, ZelvansFighterStatus* status) const;
    /// Events of the last Step, in the order they happened.
    unsigned NumEvents() const;
    /// The events of the last step, NumEvents() of them.
    const ZelvansMoveEvent* Events() const;

    /// The match state in a canonical byte form. Save writes SaveSize() bytes
    /// (0, or ZELVANS_FAIL when size is too small); Load takes them back
    /// (ZELVANS_FAIL, the match unchanged, when they are not a state of this
    /// match) and poses the models.
    std::size_t SaveSize() const;
    /// Writes the state into `buffer` (SaveSize() bytes at least): 0, or ZELVANS_FAIL.
    unsigned long Save(void* buffer, std::size_t size) const;
    /// Restores a state written by Save: 0, or ZELVANS_FAIL with the match unchanged.
    unsigned long Load(const void* buffer, std::size_t size);
    /// FNV-1a 64 of the saved form.
    std::uint64_t Hash() const;

    struct Impl;
    /// Private state.
    Impl* impl;
};
