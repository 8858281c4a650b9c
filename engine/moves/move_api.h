// Internal: what the public move classes hold, and the compile entry that
// tests and the fuzzer use with animations of their own.
#pragma once

#include <zelvans/model.h>
#include <zelvans/moves.h>

#include <memory>
#include <string>
#include <vector>

#include "moves/move_graph.h"
#include "moves/move_rules.h"
#include "moves/move_state.h"

namespace zelvans::fsm {
struct FsmGraph;
}

struct CZelvansMoveGraph::Impl {
    zelvans::moves::Graph graph;
    std::vector<std::string> problems;
    CZelvansModelAnimated* model = nullptr;           // the character's; null for frame data only
    std::unique_ptr<CZelvansModelAnimated> ownModel;  // holds the animations when there is no model
    bool compiled = false;
    // PoseMove: the model's boxes set up as a match sets them, and the move
    // whose hit boxes it holds.
    bool boxesPlaced = false;
    std::int32_t hitBoxesOf = -1;

    void Reset();
    unsigned long CompileLoaded(CZelvansMoveGraph& self, const zelvans::fsm::FsmGraph& doc,
                                const char* folder, CZelvansModelAnimated* target);
    int Reaction(std::uint8_t type, std::uint8_t stance) const;
};

// Settings of a match, defaults applied; fixed from Create on.
struct MatchRules {
    float health = 100;
    float startDistance = 0;
    float pushWidth[2] = {0, 0};  // each fighter's push box width
    float stageHalfWidth = 0;     // walls at -/+ this on x
    std::int32_t roundFrames = 5940;
    std::uint8_t roundsToWin = 2;
    float groundY[2] = {0, 0};
};

struct CZelvansMatch::Impl {
    zelvans::moves::MatchState state;
    const CZelvansMoveGraph::Impl* graphs[2] = {nullptr, nullptr};
    CZelvansModelAnimated* models[2] = {nullptr, nullptr};
    MatchRules rules;
    ZelvansMoveEvent events[MAX_MOVE_EVENTS] = {};
    unsigned numEvents = 0;
    // The move whose hit boxes are on each model now, -1 none: follows the
    // state, so it is not part of it.
    std::int32_t hitBoxesOf[2] = {-1, -1};
};

namespace zelvans::moves {

// Loads animation files from a folder into the model, each file once.
AnimationLoader FolderLoader(CZelvansModelAnimated& model, const char* folder);
// Compiles a graph already read; `model` may be null (see Compile).
unsigned long CompileDocument(CZelvansMoveGraph& graph, const zelvans::fsm::FsmGraph& doc,
                              const AnimationLoader& loader, CZelvansModelAnimated* model);
// Poses the model at a frame of the move as the match poses a fighter that is
// not blending in from another move (the move's time held at its end).
void PoseMoveAt(CZelvansModelAnimated& model, const Move& move, std::int32_t frame);
// An attack's authored hit boxes are on the model exactly on its active
// frames, so what is drawn is what is tested; `placed` is the move whose hit
// boxes the model holds (-1 none), updated.
void PlaceMoveHitBoxes(const Graph& g, CZelvansModelAnimated& model, std::int32_t move, std::int32_t frame,
                       std::int32_t& placed);
// The character's hurt boxes: authored ones replace the model's boxes; a
// model without boxes and a character without them get a cube on every joint
// (an eighth of `height` on a side). Hit boxes left on the model go.
void PlaceHurtBoxes(const Character& character, CZelvansModelAnimated& model, float height);
void AddBox(CZelvansModelAnimated& model, const JointBox& box, std::uint8_t key, bool skipCollision);
float ModelHeight(const CZelvansModelAnimated& model);
void Rewind(CZelvansAnimationData* animation);

}  // namespace zelvans::moves
