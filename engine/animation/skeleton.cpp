#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "animation/rotation_order.h"
#include "formats/names.h"
#include "math/det_math.h"

namespace {

constexpr float kPi = 3.1415927f;

// Joint slots in use, never more than the table holds.
unsigned JointCount(const CZelvansModelAnimated& model) {
    return model.numJoints < MAX_JOINTS ? model.numJoints : MAX_JOINTS;
}

// Joint names fold A to Z only, whatever the host's locale.

// The parent of joint j when it sits in a lower slot; otherwise the joint is
// treated as a root (a parent in a later slot has no matrix yet).
const CZelvansJoint* ParentOf(const CZelvansModelAnimated& model, unsigned j) {
    const unsigned parent = model.joints[j]->parentIndex;
    if (parent == NO_INDEX || parent >= j) return nullptr;
    return model.joints[parent];
}

// absoluteMatrix = relativeMatrix x parent's absoluteMatrix: start from the
// parent's and apply *= with the relative one, so a point is moved by the
// joint's own transform first, then by its parent's. finalMatrix follows.
void ComposeWithParent(const CZelvansModelAnimated& model, unsigned j) {
    CZelvansJoint& joint = *model.joints[j];
    const CZelvansJoint* parent = ParentOf(model, j);
    if (parent) {
        joint.absoluteMatrix.Set(parent->absoluteMatrix);
        joint.absoluteMatrix *= joint.relativeMatrix;
    } else {
        joint.absoluteMatrix.Set(joint.relativeMatrix);
    }
    joint.finalMatrix.Set(joint.absoluteMatrix);
}

// Skinned point of a vertex under the joints' absoluteMatrix. A vertex with
// skin on a joint the skeleton lacks (one that came with another skeleton)
// stays where it rests, as the renderer draws it.
Vector SkinnedPoint(const CZelvansModelAnimated& model, const AnimatedVertex& vertex) {
    const Vector rest(vertex.location[0], vertex.location[1], vertex.location[2], 0.0f);
    if (vertex.jointIndex == NO_INDEX) return rest;
    Vector sum;
    const unsigned count = vertex.numInfluences < 4 ? vertex.numInfluences : 4;
    const unsigned joints = JointCount(model);
    for (unsigned k = 0; k < count; ++k) {
        const VertexInfluence& influence = vertex.influences[k];
        if (influence.jointIndex >= joints || !model.joints[influence.jointIndex]) return rest;
        Vector p(influence.offset[0], influence.offset[1], influence.offset[2], 0.0f);
        p.Transform(model.joints[influence.jointIndex]->absoluteMatrix);
        sum.MultAddValue(p, influence.weight);
    }
    return sum;
}

}  // namespace

namespace zelvans {

namespace {

// m *= R for a rotation R about one axis, whose only non-trivial rows p and q
// are (.. c .. s ..) and (.. -s .. c ..): only rows p and q of m change. The
// terms are added in the order the full product adds them, leaving out the
// products with zero, so each element equals the full product's but for the
// sign of a zero (and an infinite input, which the full product turns into
// NaN through 0 x inf).
void MixRows(Matrix& m, unsigned p, unsigned q, float c, float s) {
    float a[4], b[4];
    std::memcpy(a, &m.m[4 * p], sizeof a);
    std::memcpy(b, &m.m[4 * q], sizeof b);
    float mixedP[4], mixedQ[4];
    for (unsigned j = 0; j < 4; ++j) {
        mixedP[j] = c * a[j] + s * b[j];
        mixedQ[j] = -s * a[j] + c * b[j];
    }
    std::memcpy(&m.m[4 * p], mixedP, sizeof mixedP);
    std::memcpy(&m.m[4 * q], mixedQ, sizeof mixedQ);
}

}  // namespace

void ApplyRotationOrder(unsigned char order, float x, float y, float z, Matrix* m) {
    // Axes (0 = x, 1 = y, 2 = z) in the order they are applied with *=.
    static const unsigned char kSequences[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                                   {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    if (order < 1 || order > 6) return;
    const float angles[3] = {x, y, z};
    for (unsigned char axis : kSequences[order - 1]) {
        float s, c;
        zelvans::det::SinCos(angles[axis], &s, &c);
        // Rows mixed by MatrixRotationX, Y and Z; Y keeps -s in its first row.
        if (axis == 0) MixRows(*m, 1, 2, c, s);
        if (axis == 1) MixRows(*m, 0, 2, c, -s);
        if (axis == 2) MixRows(*m, 0, 1, c, s);
    }
}

}  // namespace zelvans

CZelvansJoint::CZelvansJoint()
    : reserved(0),
      index(NO_INDEX),
      parentIndex(NO_INDEX),
      numChildren(0),
      highlighted(0),
      reservedByte(0),
      rotation{},
      translation{},
      rotationOrder(1) {
    std::memset(name, 0, sizeof name);
    std::memset(children, NO_INDEX, sizeof children);
}

unsigned long CZelvansModelAnimated::AddNewJoint(CZelvansJoint** joint, unsigned int parent) {
    if (numJoints >= MAX_JOINTS) return ZELVANS_FAIL;
    CZelvansJoint* created = new (std::nothrow) CZelvansJoint();
    if (!created) return ZELVANS_FAIL;
    created->index = numJoints;
    created->parentIndex = static_cast<std::uint8_t>(parent & 0xFF);
    joints[numJoints] = created;
    ++numJoints;
    if (joint) *joint = created;
    return ZELVANS_OK;
}

unsigned char CZelvansModelAnimated::FindJoint(const char* name) {
    if (!name) return NO_INDEX;
    const unsigned count = JointCount(*this);
    for (unsigned j = 0; j < count; ++j) {
        if (joints[j] && zelvans::EqualNoCase(joints[j]->name, name)) return static_cast<unsigned char>(j);
    }
    return NO_INDEX;
}

namespace {
std::atomic<std::uint64_t> g_skinEdits{0};
}  // namespace

std::uint64_t zelvans::SkinEditCount() {
    return g_skinEdits.load(std::memory_order_acquire);
}

void CZelvansModelAnimated::InitJoints(int scaleTranslations) {
    const unsigned count = JointCount(*this);
    for (unsigned j = 0; j < count; ++j) {
        CZelvansJoint* joint = joints[j];
        if (!joint) continue;
        for (TranslationChannel& channel : joint->translation) {
            if (scaleTranslations) channel.initial *= scale;
            channel.current = channel.initial;
        }
        for (RotationChannel& channel : joint->rotation) {
            channel.current = channel.initial;
            if (channel.maxAngle == channel.minAngle) {
                channel.maxAngle = kPi;
                channel.minAngle = -kPi;
            }
        }
        // The rest pose uses the quaternion builder (z, y, x initial angles).
        MatrixRotationYawPitchRoll(&joint->relativeMatrix, joint->rotation[2].initial,
                                   joint->rotation[1].initial, joint->rotation[0].initial);
        MatrixTranslation(&joint->relativeMatrix, joint->translation[0].initial,
                          joint->translation[1].initial, joint->translation[2].initial);
        ComposeWithParent(*this, j);
    }

    if (vertices && numVertices > 0) {
        AnimatedVertex* copy = new (std::nothrow) AnimatedVertex[numVertices];
        if (copy) {
            std::memcpy(static_cast<void*>(copy), vertices, sizeof(AnimatedVertex) * numVertices);
            delete[] bindPoseVertices;
            bindPoseVertices = copy;
        }
    }

    for (std::uint32_t i = 0; vertices && i < numVertices; ++i) {
        AnimatedVertex& vertex = vertices[i];
        if (vertex.jointIndex == NO_INDEX) continue;
        const unsigned influenceCount = vertex.numInfluences < 4 ? vertex.numInfluences : 4;
        for (unsigned k = 0; k < influenceCount; ++k) {
            VertexInfluence& influence = vertex.influences[k];
            if (influence.jointIndex >= count || !joints[influence.jointIndex]) continue;
            const Matrix& absolute = joints[influence.jointIndex]->absoluteMatrix;
            Vector p(vertex.location[0], vertex.location[1], vertex.location[2], 0.0f);
            p.InverseTranslation(absolute);
            p.InverseRotation(absolute);
            influence.offset[0] = p.x;
            influence.offset[1] = p.y;
            influence.offset[2] = p.z;
        }
    }
    g_skinEdits.fetch_add(1, std::memory_order_release);
}

void CZelvansModelAnimated::UpdateJoint(int) {
    const unsigned count = JointCount(*this);
    for (unsigned j = 0; j < count; ++j) {
        CZelvansJoint* joint = joints[j];
        if (!joint) continue;
        MatrixIdentity(&joint->relativeMatrix);
        zelvans::ApplyRotationOrder(joint->rotationOrder, joint->rotation[0].current,
                                    joint->rotation[1].current, joint->rotation[2].current,
                                    &joint->relativeMatrix);
        MatrixTranslation(&joint->relativeMatrix, joint->translation[0].current,
                          joint->translation[1].current, joint->translation[2].current);
        ComposeWithParent(*this, j);
    }
}

// A flat model (zero measured height) keeps scale 1 instead of dividing by 0.
void CZelvansModelAnimated::AdjustVertices() {
    if (vertices && numVertices > 0) {
        for (std::uint32_t i = 0; i < numVertices; ++i) {
            const float* p = vertices[i].location;
            boundingBox.Resize(Vector(p[0], p[1], p[2], 0.0f));
        }
        const float measured = boundingBox.max.y - boundingBox.min.y;
        if (!(measured > 0.0f)) {
            scale = 1.0f;
            return;
        }
        scale = height / measured;
        for (std::uint32_t i = 0; i < numVertices; ++i) {
            for (float& c : vertices[i].location) c *= scale;
        }
    } else if (numJoints > 0) {
        scale = 1.0f;
    }
}

// Triangle and vertex indices that point outside their arrays are skipped.
void CZelvansModelAnimated::BuildBoundingBox() {
    boundingBox.InverseSuperSize();
    for (unsigned g = 0; groups && g < numGroups; ++g) {
        Group& group = groups[g];
        group.boundingBox.InverseSuperSize();
        for (std::uint32_t t = 0; group.triangleIndices && t < group.numTriangles; ++t) {
            const std::uint32_t triangleIndex = group.triangleIndices[t];
            if (!triangles || triangleIndex >= numTriangles) continue;
            const Triangle& triangle = triangles[triangleIndex];
            const std::uint32_t corners = triangle.numIndices < 3 ? triangle.numIndices : 3;
            for (std::uint32_t k = 0; k < corners; ++k) {
                const std::uint32_t v = triangle.indices[k];
                if (!vertices || v >= numVertices) continue;
                group.boundingBox.Resize(SkinnedPoint(*this, vertices[v]));
            }
        }
        boundingBox.Resize(group.boundingBox);
    }
}

unsigned long CZelvansModelAnimated::ResetModel() {
    InitJoints(0);
    return ZELVANS_OK;
}

unsigned long CZelvansWorld::DropModelToFloor(const char* name, float floorY) {
    bool found = false;
    for (std::uint32_t i = 0; i < numModels && i < MAX_MODELS; ++i) {
        CZelvansModel* entry = models[i];
        if (!entry || entry->kind != MODEL_KIND_ANIMATED) continue;
        if (name && std::strcmp(entry->name, name) != 0) continue;
        auto* model = static_cast<CZelvansModelAnimated*>(entry);
        if (name) found = true;
        if (model->numJoints > 0 && model->joints[0]) {
            model->BuildBoundingBox();
            model->joints[0]->translation[1].current += floorY - model->boundingBox.min.y;
            model->UpdateJoint(1);
        }
        // A name picks the first model that has it, as every lookup does.
        if (name) break;
    }
    return (name && !found) ? ZELVANS_FAIL : ZELVANS_OK;
}
