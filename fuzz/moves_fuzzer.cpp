// libFuzzer target for the move runtime's compile step, and for the rules on
// whatever graph compiles. A document the reader accepts is compiled against
// a small model whose joints are some of the file's joint names (all but every
// third); animation names load as empty animations of varied length, except
// those starting with x, y or z, which fail. A graph that compiles must give frame data in range,
// and a short match between two copies of it must Save, Load and step again
// to the same hashes.
#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/obb.h>
#include <zelvans/timer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "moves/move_api.h"

namespace {

struct Character {
    std::unique_ptr<CZelvansModelAnimated> model = std::make_unique<CZelvansModelAnimated>();
    std::unique_ptr<CZelvansTimer> timer = std::make_unique<CZelvansTimer>("fuzz");
    CZelvansMoveGraph graph;

    // Joint names of the file become joints with a box, all but every third.
    explicit Character(const zelvans::fsm::FsmGraph& doc) {
        model->timer = timer.get();
        for (int j = 0; j < doc.numJoints && model->numJoints < 32; ++j) {
            if (j % 3 == 2) continue;
            CZelvansJoint* joint = nullptr;
            if (model->AddNewJoint(&joint, model->numJoints == 0 ? 255u : model->numJoints - 1u) != 0) break;
            std::snprintf(joint->name, sizeof joint->name, "%s", doc.jointNames[j]);
            joint->translation[2].initial = 0.3f;
            model->AddOBB(static_cast<unsigned char>(model->numJoints - 1), 0, 0.4f, 0.4f, 0.4f, false);
        }
        model->height = 1.8f;
    }
    ~Character() { model->timer = nullptr; }

    unsigned long Compile(const zelvans::fsm::FsmGraph& doc) {
        zelvans::moves::AnimationLoader loader = [this](const std::string& name, std::uint8_t& slot,
                                                        float& ms, std::string& reason) {
            if (name.empty() || std::strchr("xyzXYZ", name[0]) != nullptr) {
                reason = name + ": cannot open: refused by the fuzzer";
                return false;
            }
            CZelvansAnimationData* a = nullptr;
            if (model->AddNewAnimation(name.c_str(), 0, &a) != 0 || a == nullptr) {
                reason = name + ": no room";
                return false;
            }
            a->duration = 50.0f * static_cast<float>(name.size() % 7);  // 0 ms for some
            slot = a->index;
            ms = a->duration;
            return true;
        };
        return zelvans::moves::CompileDocument(graph, doc, loader, model.get());
    }
};

void CheckFrameData(const CZelvansMoveGraph& graph) {
    for (unsigned i = 0; i < graph.NumMoves(); ++i) {
        ZelvansMoveInfo info;
        if (!graph.GetMove(i, &info)) std::abort();
        if (info.totalFrames < 1 || info.endingFrame < 1 || info.endingFrame > info.totalFrames) std::abort();
        if (info.startupFrames < 0 || info.activeFrames < 0 || info.recoveryFrames < 0) std::abort();
        if (info.startupFrames + info.activeFrames + info.recoveryFrames > info.totalFrames) std::abort();
    }
}

ZelvansMoveInput InputAt(const std::uint8_t* data, std::size_t size, std::size_t i) {
    if (size == 0) return ZelvansMoveInput{0, 0};
    const std::uint8_t b = data[(i * 7) % size];
    return ZelvansMoveInput{static_cast<std::uint8_t>(b & 0x0F), static_cast<std::uint8_t>(b & 0xF0)};
}

void PlayBriefly(Character& one, Character& two, const std::uint8_t* data, std::size_t size) {
    CZelvansMatch match;
    if (match.Create(&one.graph, &two.graph, nullptr) != 0)
        return;  // e.g. no joints: no clock needed, still fine
    std::vector<std::uint8_t> saved(match.SaveSize());
    std::vector<std::uint64_t> hashes;
    constexpr int kFrames = 90, kSaveAt = 30;
    for (int f = 0; f < kFrames; ++f) {
        if (f == kSaveAt && match.Save(saved.data(), saved.size()) != 0) std::abort();
        match.Step(InputAt(data, size, 2 * f), InputAt(data, size, 2 * f + 1));
        hashes.push_back(match.Hash());
    }
    if (match.Load(saved.data(), saved.size()) != 0) std::abort();
    for (int f = kSaveAt; f < kFrames; ++f) {
        match.Step(InputAt(data, size, 2 * f), InputAt(data, size, 2 * f + 1));
        if (match.Hash() != hashes[f]) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = nullptr;
    if (!zelvans::fsm::ReadFsm(reinterpret_cast<const char*>(data), size, *doc, &reason)) return 0;
    Character one(*doc), two(*doc);
    const bool compiled = one.Compile(*doc) == 0;
    if (!compiled) {
        if (one.graph.NumProblems() == 0 || one.graph.NumMoves() != 0) std::abort();
        return 0;
    }
    if (one.graph.NumProblems() != 0) std::abort();
    CheckFrameData(one.graph);
    if (two.Compile(*doc) != 0) std::abort();
    PlayBriefly(one, two, data, size);
    return 0;
}
