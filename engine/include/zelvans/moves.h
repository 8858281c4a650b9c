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

// Held directions and buttons of one controller for one frame. The button
// bits are the .fsm button codes.
constexpr std::uint8_t MOVE_INPUT_UP = 1;
constexpr std::uint8_t MOVE_INPUT_DOWN = 2;
constexpr std::uint8_t MOVE_INPUT_LEFT = 4;
constexpr std::uint8_t MOVE_INPUT_RIGHT = 8;
constexpr std::uint8_t MOVE_BUTTON_LP = 16;
constexpr std::uint8_t MOVE_BUTTON_RP = 32;
constexpr std::uint8_t MOVE_BUTTON_LK = 64;
constexpr std::uint8_t MOVE_BUTTON_RK = 128;

struct ZelvansMoveInput {
    std::uint8_t directions;  // MOVE_INPUT_* bits held
    std::uint8_t buttons;     // MOVE_BUTTON_* bits held
};

// Move types, attack areas and phases as the .fsm codes them.
constexpr std::uint8_t MOVE_TYPE_MOVEMENT = 0;
constexpr std::uint8_t MOVE_TYPE_ATTACK = 1;
constexpr std::uint8_t MOVE_TYPE_HIT = 2;
constexpr std::uint8_t MOVE_TYPE_BLOCK = 3;
constexpr std::uint8_t MOVE_AREA_FAKE = 0;
constexpr std::uint8_t MOVE_AREA_HIGH = 1;
constexpr std::uint8_t MOVE_AREA_MID = 2;
constexpr std::uint8_t MOVE_AREA_LOW = 3;
constexpr std::uint8_t MOVE_AREA_UNBLOCKABLE = 4;
constexpr std::uint8_t MOVE_PHASE_NONE = 0;  // a move without phases
constexpr std::uint8_t MOVE_PHASE_STARTUP = 1;
constexpr std::uint8_t MOVE_PHASE_ACTIVE = 2;
constexpr std::uint8_t MOVE_PHASE_RECOVERY = 3;

// One move of a compiled graph, lengths in frames of 1/60 s.
struct ZelvansMoveInfo {
    char name[64];
    std::uint8_t type;  // MOVE_TYPE_*
    std::uint8_t area;  // MOVE_AREA_*, attacks only
    std::uint8_t stance;
    std::uint8_t blocking;     // 0 none, 1 High/Mid, 2 Low
    std::uint8_t stun;         // 0 none, 1 always, 2 on counter
    std::int32_t totalFrames;  // the move's length L
    std::int32_t startupFrames;
    std::int32_t activeFrames;
    std::int32_t recoveryFrames;
    std::int32_t endingFrame;  // where its default transition fires
    float lengthMs;
    float damage;
    float pushback;
    std::uint8_t attackJoint;  // the model joint an attack hits with; 255 none
    float minAttackDistance;  // the designer's reach of an attack; play ignores it, a computer player may not
};

// A transition out of a move, as a player would command it.
struct ZelvansMoveCommand {
    std::int32_t toMove;
    std::uint32_t joystick;    // .fsm direction bits relative to the opponent (1 U, 2 D, 4 F, 8 B); 0 = N
    std::uint32_t buttons;     // MOVE_BUTTON_* bits; 0 = None
    std::int32_t windowStart;  // first frame of the move the command is taken
    std::uint8_t commanded;    // 1 when a player can give it; 0 for a default line
};

class ZELVANS_API CZelvansMoveGraph {
public:
    CZelvansMoveGraph();
    ~CZelvansMoveGraph();
    CZelvansMoveGraph(const CZelvansMoveGraph&) = delete;
    CZelvansMoveGraph& operator=(const CZelvansMoveGraph&) = delete;

    // Reads the .fsm file and compiles it for `model`, loading each state's
    // animation from `animationFolder` into the model (each file once). With a
    // null model the animations go into a model of the graph's own (enough
    // for frame data and checks) and attacking joints are checked against the
    // joint names of the file. 0 when the graph can be played; otherwise
    // ZELVANS_FAIL with one line of text per problem.
    unsigned long Compile(const char* fsmFile, const char* animationFolder, CZelvansModelAnimated* model);
    // The same from the file's text.
    unsigned long CompileText(const char* text, std::size_t size, const char* animationFolder,
                              CZelvansModelAnimated* model);

    unsigned NumProblems() const;
    const char* Problem(unsigned index) const;  // "" past the end

    // The compiled moves, in the file's state order; 0 before a successful compile.
    unsigned NumMoves() const;
    bool GetMove(unsigned index, ZelvansMoveInfo* info) const;
    int StartingMove() const;
    // The transitions out of a move, in slot order.
    unsigned NumTransitions(unsigned move) const;
    bool GetTransition(unsigned move, unsigned index, ZelvansMoveCommand* command) const;
    // The first move of the type (MOVE_TYPE_HIT or MOVE_TYPE_BLOCK) of the
    // stance, else of any stance; -1 when the graph has none.
    int ReactionMove(std::uint8_t type, std::uint8_t stance) const;
    CZelvansModelAnimated* Model() const;

    struct Impl;
    Impl* impl;
};

// Settings of a match; zero means the default.
struct _MATCH_PROP {
    float health;         // at the start of the round; default 100
    float startDistance;  // between the fighters at the start; default 0.45 x the first model's height
    float bodyWidth;      // closest the fighters' positions come; default 0.2 x the first model's height
};

// What happened in a frame.
constexpr std::uint8_t MOVE_EVENT_TRANSITION = 1;
constexpr std::uint8_t MOVE_EVENT_CONTACT = 2;
constexpr std::uint8_t MOVE_EVENT_HIT = 3;
constexpr std::uint8_t MOVE_EVENT_BLOCK = 4;
constexpr std::uint8_t MOVE_EVENT_COUNTER = 5;
constexpr std::uint8_t MOVE_EVENT_KO = 6;

// Why a transition happened.
constexpr std::uint8_t MOVE_CAUSE_COMMAND = 1;
constexpr std::uint8_t MOVE_CAUSE_DEFAULT = 2;  // a N / None transition at the ending point
constexpr std::uint8_t MOVE_CAUSE_REPEAT = 3;   // a Movement move without one starts again
constexpr std::uint8_t MOVE_CAUSE_RETURN = 4;   // any other move without one goes to the starting state
constexpr std::uint8_t MOVE_CAUSE_HIT = 5;
constexpr std::uint8_t MOVE_CAUSE_BLOCK = 6;

struct ZelvansMoveEvent {
    std::uint8_t kind;                // MOVE_EVENT_*
    std::uint8_t player;              // 0 or 1: who moved, attacked, or was knocked out
    std::uint8_t cause;               // transitions: MOVE_CAUSE_*
    std::uint8_t area;                // contacts, hits, blocks, counters: the attack's area
    std::int32_t fromMove, toMove;    // transitions; contacts, hits, blocks: the attack in both
    std::uint32_t joystick, buttons;  // the command of a commanded transition
    float damage;                     // hits
    Vector point;                     // contacts: the corner found inside
};

struct ZelvansFighterStatus {
    std::int32_t move;         // index in the fighter's graph
    std::int32_t frame;        // frames since the move started (0 on its first frame)
    std::uint8_t phase;        // MOVE_PHASE_*
    std::uint8_t facingRight;  // 1: forward is +x on the controller
    float health;
    Vector position;
    float heading;  // radians about y; forward is (sin, 0, cos)
};

constexpr unsigned MAX_MOVE_EVENTS = 32;

class ZELVANS_API CZelvansMatch {
public:
    CZelvansMatch();
    ~CZelvansMatch();
    CZelvansMatch(const CZelvansMatch&) = delete;
    CZelvansMatch& operator=(const CZelvansMatch&) = delete;

    // Starts a round between two compiled graphs on different models with
    // clocks (models of a world). prop may be null. 0 or ZELVANS_FAIL.
    unsigned long Create(CZelvansMoveGraph* first, CZelvansMoveGraph* second, const _MATCH_PROP* prop);

    // One frame of 1/60 s: inputs, transitions, movement, posing, contacts.
    unsigned long Step(ZelvansMoveInput first, ZelvansMoveInput second);
    // Poses both models from the match state (Step and Load do it).
    void Pose();

    std::uint32_t Frame() const;  // steps since Create
    bool Over() const;            // a KO ended the round
    bool GetFighter(unsigned player, ZelvansFighterStatus* status) const;
    // Events of the last Step, in the order they happened.
    unsigned NumEvents() const;
    const ZelvansMoveEvent* Events() const;

    // The match state in a canonical byte form. Save writes SaveSize() bytes
    // (0, or ZELVANS_FAIL when size is too small); Load takes them back
    // (ZELVANS_FAIL, the match unchanged, when they are not a state of this
    // match) and poses the models.
    std::size_t SaveSize() const;
    unsigned long Save(void* buffer, std::size_t size) const;
    unsigned long Load(const void* buffer, std::size_t size);
    // FNV-1a 64 of the saved form.
    std::uint64_t Hash() const;

    struct Impl;
    Impl* impl;
};
