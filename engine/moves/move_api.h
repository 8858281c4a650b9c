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

namespace movegraph {
class FsmDocument;
}

struct CZelvansMoveGraph::Impl {
    zelvans::moves::Graph graph;
    std::vector<std::string> problems;
    CZelvansModelAnimated* model = nullptr;           // the character's; null for frame data only
    std::unique_ptr<CZelvansModelAnimated> ownModel;  // holds the animations when there is no model
    bool compiled = false;

    void Reset();
    unsigned long CompileLoaded(CZelvansMoveGraph& self, const movegraph::FsmDocument& doc,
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
// Compiles a document already read; `model` may be null (see Compile).
unsigned long CompileDocument(CZelvansMoveGraph& graph, const movegraph::FsmDocument& doc,
                              const AnimationLoader& loader, CZelvansModelAnimated* model);

}  // namespace zelvans::moves
