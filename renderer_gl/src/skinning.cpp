#include "skinning.h"

#include <new>
#include <memory>

#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

namespace zelvaner {
namespace {

constexpr unsigned kMaxInfluences = 4;

struct SkinnedModel {
    const CZelvansModelAnimated* model = nullptr;
    std::unique_ptr<float[]> positions;
    std::size_t capacity = 0;  // floats
};

SkinnedModel g_scratch[MAX_MODELS];

const CZelvansJoint* InfluenceJoint(const CZelvansModelAnimated& model, std::uint8_t index) {
    if (index >= model.numJoints || index >= MAX_JOINTS) return nullptr;
    return model.joints[index];
}

// The offset as a point (w = 1) times the joint matrix, row-vector convention:
// the same products in the same order as Vector::Transform.
inline void SkinInto(const CZelvansModelAnimated& model, const AnimatedVertex& vertex, float* out) {
    if (vertex.jointIndex == NO_INDEX) {
        out[0] = vertex.location[0];
        out[1] = vertex.location[1];
        out[2] = vertex.location[2];
        return;
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const unsigned count = vertex.numInfluences < kMaxInfluences ? vertex.numInfluences : kMaxInfluences;
    for (unsigned k = 0; k < count; ++k) {
        const VertexInfluence& influence = vertex.influences[k];
        const CZelvansJoint* joint = InfluenceJoint(model, influence.jointIndex);
        if (!joint) continue;
        const float* e = joint->finalMatrix.m;
        const float px = influence.offset[0], py = influence.offset[1], pz = influence.offset[2];
        const float tx = e[0] * px + e[4] * py + e[8] * pz + e[12];
        const float ty = e[1] * px + e[5] * py + e[9] * pz + e[13];
        const float tz = e[2] * px + e[6] * py + e[10] * pz + e[14];
        x += influence.weight * tx;
        y += influence.weight * ty;
        z += influence.weight * tz;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace

void SkinVertexAtCorner(const CZelvansModelAnimated& model, const AnimatedVertex& vertex, float out[3]) {
    SkinInto(model, vertex, out);
}

void SkinVertices(const CZelvansModelAnimated& model, std::uint32_t count, float* out) {
    const AnimatedVertex* vertices = model.vertices;
    for (std::uint32_t i = 0; i < count; ++i) SkinInto(model, vertices[i], out + 3 * static_cast<std::size_t>(i));
}

void SkinWorld(const CZelvansWorld& world) {
    for (unsigned slot = 0; slot < MAX_MODELS; ++slot) {
        SkinnedModel& entry = g_scratch[slot];
        entry.model = nullptr;
        if (slot >= world.numModels) continue;
        const CZelvansModel* model = world.models[slot];
        if (!model || model->kind != MODEL_KIND_ANIMATED) continue;
        const auto& animated = static_cast<const CZelvansModelAnimated&>(*model);
        if (!animated.vertices) continue;
        const std::size_t floats = 3 * static_cast<std::size_t>(animated.numVertices);
        if (entry.capacity < floats) {
            // Grown only, never shrunk between frames, so a steady scene
            // allocates nothing per frame.
            entry.positions.reset(new (std::nothrow) float[floats]);
            entry.capacity = entry.positions ? floats : 0;
            if (!entry.positions) continue;
        }
        SkinVertices(animated, animated.numVertices, entry.positions.get());
        entry.model = &animated;
    }
}

const float* SkinnedPositions(unsigned slot, const CZelvansModelAnimated* model) {
    if (slot >= MAX_MODELS || !model || g_scratch[slot].model != model) return nullptr;
    return g_scratch[slot].positions.get();
}

void ReleaseSkinningScratch() {
    for (SkinnedModel& entry : g_scratch) {
        entry.model = nullptr;
        entry.positions.reset();
        entry.capacity = 0;
    }
}

}  // namespace zelvaner
