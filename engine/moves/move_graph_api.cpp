// CZelvansMoveGraph: reads a .fsm, loads its animations into the character's
// model and compiles it.
#include <zelvans/animation.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/result.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_values.h"
#include "moves/move_api.h"

namespace {

using zelvans::moves::Graph;

// Null or empty folder gives the name unchanged; a separator is added only when the folder does
// not already end in '/' or '\\', so "a" and "a/" both give "a/b" for "b".
std::string JoinPath(const char* folder, const std::string& name) {
    if (folder == nullptr || folder[0] == '\0') return name;
    const std::string f = folder;
    const char last = f.back();
    return last == '/' || last == '\\' ? f + name : f + "/" + name;
}

// "" when the file opens, else why not (in the words zvtool check uses).
std::string OpenProblem(const std::string& path) {
    // errno is cleared so the message describes this fopen and not an earlier failure.
    errno = 0;
    // The file is opened only to test it and is closed at once, so a missing or unreadable file
    // gets the system's reason before the model tries to load it.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string("cannot open: ") + std::strerror(errno);
    std::fclose(file);
    return "";
}

// True only when no entry of the model's animation table is null; one free slot gives false.
bool SlotsFull(const CZelvansModelAnimated& model) {
    for (const CZelvansAnimationData* slot : model.animations)
        if (slot == nullptr) return false;
    return true;
}

}  // namespace

namespace zelvans::moves {

// The closure keeps the model by reference, so the model must outlive the loader. The cache sits
// behind a shared_ptr, so every copy of the returned std::function shares one cache, keyed by file
// name rather than joined path.
AnimationLoader FolderLoader(CZelvansModelAnimated& model, const char* folder) {
    // Each file once, however many states play it.
    auto loaded = std::make_shared<std::map<std::string, std::pair<std::uint8_t, float>>>();
    const std::string base = folder != nullptr ? folder : "";
    return [&model, base, loaded](const std::string& name, std::uint8_t& slot, float& durationMs,
                                  std::string& reason) {
        const std::string path = JoinPath(base.c_str(), name);
        // A cached name returns its first slot and duration without opening the file again or
        // taking a second slot.
        const auto found = loaded->find(name);
        if (found != loaded->end()) {
            slot = found->second.first;
            durationMs = found->second.second;
            return true;
        }
        CZelvansAnimationData* animation = nullptr;
        // The open check runs before the slot check, so a missing file is reported as missing even
        // when the model is full.
        const std::string unopened = OpenProblem(path);
        if (!unopened.empty()) {
            reason = path + ": " + unopened;
            return false;
        }
        // Checked before loading, so a full model gets its own reason rather than the generic load
        // failure below.
        if (SlotsFull(model)) {
            reason =
                path + ": the model's " + std::to_string(MAX_ANIMATIONS) + " animation slots are all taken";
            return false;
        }
        // A failing result code and a null animation are both treated as a failed load.
        if (model.LoadAnimationFromFile(path.c_str(), 0, &animation) != ZELVANS_OK || animation == nullptr) {
            reason = path + ": does not load as an animation";
            return false;
        }
        // Failures are never cached, so a later call with the same name tries the file again.
        if (animation->numJoints == 0) {
            reason = path + ": holds no joint tracks";
            return false;
        }
        slot = animation->index;
        durationMs = animation->duration;
        (*loaded)[name] = {slot, durationMs};
        return true;
    };
}

// The model is stored even when null. With no model, joints are looked up case-insensitively in
// the document's own joint names, and the list index is the joint number; 255 means not found.
unsigned long CompileDocument(CZelvansMoveGraph& graph, const zelvans::fsm::FsmGraph& doc,
                              const AnimationLoader& loader, CZelvansModelAnimated* model) {
    CZelvansMoveGraph::Impl& g = *graph.impl;
    g.model = model;
    // The lambda holds doc by reference; it is used only inside the CompileGraph call below, while
    // doc is alive.
    JointFinder findJoint = [model, &doc](const char* name) -> std::uint8_t {
        if (model != nullptr) return model->FindJoint(name);
        // Without a model the file's own joint list is the skeleton.
        for (int j = 0; j < doc.numJoints; ++j)
            if (zelvans::EqualNoCase(doc.jointNames[j], name)) return static_cast<std::uint8_t>(j);
        return 255;
    };
    // The compiled flag gates every accessor below, so a failed compile exposes problems but no
    // moves.
    g.compiled = CompileGraph(doc, loader, findJoint, g.graph, g.problems);
    return g.compiled ? ZELVANS_OK : ZELVANS_FAIL;
}

}  // namespace zelvans::moves

CZelvansMoveGraph::CZelvansMoveGraph() : impl(new Impl) {}
CZelvansMoveGraph::~CZelvansMoveGraph() {
    delete impl;
}

// Reset runs first, so problems and moves from an earlier compile are gone even if this one fails.
// A null file name is reported with an empty name before the colon.
unsigned long CZelvansMoveGraph::Compile(const char* fsmFile, const char* animationFolder,
                                         CZelvansModelAnimated* model) {
    impl->Reset();
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = "";
    if (fsmFile == nullptr || !zelvans::fsm::LoadFsmFile(fsmFile, *doc, &reason)) {
        // One problem line: the file name, a colon, then the loader's reason.
        impl->problems.push_back(std::string(fsmFile != nullptr ? fsmFile : "") + ": " + reason);
        return ZELVANS_FAIL;
    }
    return impl->CompileLoaded(*this, *doc, animationFolder, model);
}

unsigned long CZelvansMoveGraph::CompileText(const char* text, std::size_t size, const char* animationFolder,
                                             CZelvansModelAnimated* model) {
    impl->Reset();
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = "";
    // Size is checked before parsing, so oversized text is never read.
    if (size > zelvans::fsm::kMaxFsmFileSize) {
        impl->problems.push_back("the file is larger than 16 MB");
        return ZELVANS_FAIL;
    }
    if (!zelvans::fsm::ReadFsm(text, size, *doc, &reason)) {
        impl->problems.push_back(reason);
        return ZELVANS_FAIL;
    }
    return impl->CompileLoaded(*this, *doc, animationFolder, model);
}

// Clearing boxesPlaced makes the next PoseMove place hurt boxes again. A null model makes PoseMove
// fail until a compile with a model sets it.
void CZelvansMoveGraph::Impl::Reset() {
    graph = Graph();
    boxesPlaced = false;
    hitBoxesOf = -1;
    problems.clear();
    compiled = false;
    model = nullptr;
}

// With no target, animations load into an owned model, but CompileDocument still gets the null
// target. So joints come from the file, and Model() and PoseMove see no model. ownModel is not
// cleared by Reset; it is replaced on the next compile without a target.
unsigned long CZelvansMoveGraph::Impl::CompileLoaded(CZelvansMoveGraph& self,
                                                     const zelvans::fsm::FsmGraph& doc, const char* folder,
                                                     CZelvansModelAnimated* target) {
    CZelvansModelAnimated* loadInto = target;
    if (loadInto == nullptr) {
        ownModel = std::make_unique<CZelvansModelAnimated>();
        loadInto = ownModel.get();
    }
    return zelvans::moves::CompileDocument(self, doc, zelvans::moves::FolderLoader(*loadInto, folder),
                                           target);
}

unsigned CZelvansMoveGraph::NumProblems() const {
    return static_cast<unsigned>(impl->problems.size());
}

const char* CZelvansMoveGraph::Problem(unsigned index) const {
    // An index past the end gives "" rather than failing.
    return index < impl->problems.size() ? impl->problems[index].c_str() : "";
}

// Every per-move accessor bounds its index by this, so after a failed compile they all return
// false or 0.
unsigned CZelvansMoveGraph::NumMoves() const {
    return impl->compiled ? static_cast<unsigned>(impl->graph.moves.size()) : 0;
}

// The struct is zeroed first, so fields not set here stay 0. snprintf cuts a long name to the
// buffer and always terminates it.
bool CZelvansMoveGraph::GetMove(unsigned index, ZelvansMoveInfo* info) const {
    if (info == nullptr || index >= NumMoves()) return false;
    const zelvans::moves::Move& m = impl->graph.moves[index];
    *info = ZelvansMoveInfo{};
    std::snprintf(info->name, sizeof info->name, "%s", m.name.c_str());
    info->type = m.type;
    info->area = m.area;
    info->stance = m.stance;
    info->blocking = m.blocking;
    info->stun = m.stun;
    info->totalFrames = m.totalFrames;
    // Without phases all three counts are 0. With activeStart 5, recoveryStart 8 and totalFrames
    // 20: startup 5, active 3, recovery 12.
    info->startupFrames = m.hasPhases ? m.activeStart : 0;
    info->activeFrames = m.hasPhases ? m.recoveryStart - m.activeStart : 0;
    info->recoveryFrames = m.hasPhases ? m.totalFrames - m.recoveryStart : 0;
    info->endingFrame = m.endingFrame;
    info->lengthMs = m.lengthMs;
    info->damage = m.damage;
    info->pushback = m.pushback;
    info->minAttackDistance = m.minDistance;
    info->attackJoint = m.attackJoint;
    info->hitstopFrames = m.hitstop;
    info->pushbackHit = m.pushbackHit;
    info->pushbackBlock = m.pushbackBlock;
    info->releaseEnds = m.releaseEnds ? 1 : 0;
    // Stun and advantage against this graph's own standing reactions, by the
    // functions the match plays.
    using zelvans::moves::Outcome;
    // Stun is measured against this graph's own standing reactions; Reaction falls back to a
    // crouching one when no standing one exists.
    const int hit = impl->Reaction(MOVE_TYPE_HIT, MOVE_STANCE_STANDING);
    const int block = impl->Reaction(MOVE_TYPE_BLOCK, MOVE_STANCE_STANDING);
    const auto* onHit = hit >= 0 ? &impl->graph.moves[static_cast<std::size_t>(hit)] : nullptr;
    const auto* onBlock = block >= 0 ? &impl->graph.moves[static_cast<std::size_t>(block)] : nullptr;
    info->hitstunFrames = zelvans::moves::StunFrames(m, onHit, Outcome::kHit);
    info->blockstunFrames = zelvans::moves::StunFrames(m, onBlock, Outcome::kBlock);
    info->connects = zelvans::moves::Connects(m) ? 1 : 0;
    info->numHitJoints = m.numHitJoints;
    for (int i = 0; i < m.numHitJoints; ++i) info->hitJoints[i] = m.hitJoints[i];
    info->numHitBoxes = m.numHitBoxes;
    const std::int32_t knockdown = impl->graph.knockdown;
    const bool knocksDown = m.knocksDown && knockdown >= 0;
    // A launch falls for its frames, then lies in the knockdown.
    const std::int32_t down = knockdown >= 0 ? impl->graph.moves[knockdown].totalFrames : 0;
    // A launch counts its fall plus the knockdown (launchFrames 30, knockdown 40 frames: 70). If
    // the graph has no knockdown, down is 0 and only the 30 count. A knockdown alone counts 40;
    // otherwise the hitstun counts.
    info->advantageOnHit = zelvans::moves::Advantage(m, m.launchFrames > 0 ? m.launchFrames + down
                                                        : knocksDown       ? down
                                                                           : info->hitstunFrames);
    info->advantageOnBlock = zelvans::moves::Advantage(m, info->blockstunFrames);
    info->blendInFrames = zelvans::moves::FrameAt(m.blendInMs);
    info->knocksDown = knocksDown ? 1 : 0;
    // Marks the move that is this graph's knockdown move, unlike knocksDown, which marks a move
    // that sends the defender there.
    info->knockdown = static_cast<std::int32_t>(index) == knockdown ? 1 : 0;
    info->invincibleFirst = m.invincibleFirst;
    info->invincibleLast = m.invincibleLast;
    info->jumpFrames = m.jumpFrames;
    info->jumpHeight = m.jumpHeight;
    info->jumpDistance = m.jumpDistance;
    info->launchFrames = m.launchFrames;
    info->launchHeight = m.launchHeight;
    info->juggle = static_cast<std::int32_t>(index) == impl->graph.juggle ? 1 : 0;
    // Frames of landing recovery on the move's first landing line, or -1 when it has none.
    info->landingFrames = m.landingTransition >= 0
                              ? impl->graph.transitions[static_cast<std::size_t>(m.landingTransition)].landing
                              : -1;
    info->throwReach = m.throwReach;
    info->throwDamageFrame = m.throwDamageFrame;
    info->moveClass = m.moveClass;
    return true;
}

unsigned CZelvansMoveGraph::NumCancels(unsigned move) const {
    if (move >= NumMoves()) return 0;
    return static_cast<unsigned>(impl->graph.moves[move].numCancels);
}

bool CZelvansMoveGraph::GetCancel(unsigned move, unsigned index, ZelvansMoveCancel* cancel) const {
    // NumCancels returns 0 for an out-of-range move, so this one check rejects a bad move as well
    // as a bad index.
    if (cancel == nullptr || index >= NumCancels(move)) return false;
    const zelvans::moves::Cancel& c =
        impl->graph.cancels[static_cast<std::size_t>(impl->graph.moves[move].firstCancel) + index];
    *cancel = ZelvansMoveCancel{};
    cancel->toMove = c.to;
    cancel->when = c.when;
    cancel->firstFrame = c.first;
    cancel->lastFrame = c.last;
    cancel->fromRoute = c.route ? 1 : 0;
    return true;
}

// Works only when compiled against a caller's model. Hurt boxes are placed once per compile.
// PlaceHurtBoxes removes every hit-box-keyed box, so hitBoxesOf is reset to -1 to match.
unsigned long CZelvansMoveGraph::PoseMove(unsigned move, std::int32_t frame) {
    if (impl->model == nullptr || move >= NumMoves() || frame < 0) return ZELVANS_FAIL;
    CZelvansModelAnimated& model = *impl->model;
    // The boxes a match would give the model: its hurt boxes once, the
    // attack's hit boxes on its active frames.
    if (!impl->boxesPlaced) {
        zelvans::moves::PlaceHurtBoxes(impl->graph.character, model, zelvans::moves::ModelHeight(model));
        impl->boxesPlaced = true;
        impl->hitBoxesOf = -1;
    }
    // Hit boxes are swapped only when the move whose boxes should be on the model differs from
    // hitBoxesOf.
    zelvans::moves::PlaceMoveHitBoxes(impl->graph, model, static_cast<std::int32_t>(move), frame,
                                      impl->hitBoxesOf);
    zelvans::moves::PoseMoveAt(model, impl->graph.moves[move], frame);
    return ZELVANS_OK;
}

std::int32_t ZelvansMoveFrameAt(double ms) {
    return zelvans::moves::FrameAt(ms);
}

unsigned CZelvansMoveGraph::NumTransitions(unsigned move) const {
    if (move >= NumMoves()) return 0;
    return static_cast<unsigned>(impl->graph.moves[move].numTransitions);
}

bool CZelvansMoveGraph::GetTransition(unsigned move, unsigned index, ZelvansMoveCommand* command) const {
    if (command == nullptr || index >= NumTransitions(move)) return false;
    const zelvans::moves::Move& m = impl->graph.moves[move];
    const zelvans::moves::Transition& t =
        impl->graph.transitions[static_cast<std::size_t>(m.firstTransition) + index];
    *command = ZelvansMoveCommand{};
    command->toMove = t.to;
    command->joystick = t.joystick;
    command->buttons = t.buttons;
    command->windowStart = t.windowStart;
    // A line is reported as commandable only when it has a command and is not marked never.
    command->commanded = t.commanded && !t.never ? 1 : 0;
    command->motion = t.motion;
    command->landingFrames = t.landing;
    return true;
}

int CZelvansMoveGraph::StartingMove() const {
    return impl->compiled ? impl->graph.start : -1;
}

int CZelvansMoveGraph::ReactionMove(std::uint8_t type, std::uint8_t stance) const {
    // Types other than Hit and Block give -1, as does an uncompiled graph.
    if (!impl->compiled || (type != MOVE_TYPE_HIT && type != MOVE_TYPE_BLOCK)) return -1;
    return impl->Reaction(type, stance);
}

// With r = {4, 7}, stance 1 gives 7, and stance 5 gives 4, the lower index. With r = {-1, 7},
// stance 0 gives 7. Both -1 gives -1.
int CZelvansMoveGraph::Impl::Reaction(std::uint8_t type, std::uint8_t stance) const {
    const auto& r = graph.reaction[type == MOVE_TYPE_HIT ? 0 : 1];
    if (stance < 2 && r[stance] >= 0) return r[stance];
    // No reaction of that stance: the first of any stance.
    return r[0] >= 0 && r[1] >= 0 ? (r[0] < r[1] ? r[0] : r[1]) : (r[0] >= 0 ? r[0] : r[1]);
}

CZelvansModelAnimated* CZelvansMoveGraph::Model() const {
    return impl->model;
}

const char* ZelvansMotionNotation(std::uint8_t motion) {
    return zelvans::fsm::MotionNotation(motion);
}
