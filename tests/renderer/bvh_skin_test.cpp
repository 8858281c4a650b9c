// A BVH skeleton loaded onto a skinned model with more joints keeps the skin
// on the joints it lacks; the played model still draws exactly as it did
// when the import unskinned those vertices.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include "formats/bvh_loader.h"

#include "skinning.h"

namespace zelvaner::testing {
namespace {

// Hips and Chest only, with the chest turning and the hips rising.
const char kTwoJointBvh[] =
    "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n"
    " CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
    " JOINT Chest\n {\n  OFFSET 0 1 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n }\n}\n"
    "MOTION\nFrames: 3\nFrame Time: 0.1\n"
    "0 0 0 0 0 0 0 0 0\n0 1 0 10 0 0 30 0 5\n0.5 2 0 0 20 0 60 -10 0\n";

// What the import did before it kept the skin: a vertex whose joint or any
// influence lies beyond the new skeleton was made unskinned.
void UnskinLikeTheOldImport(AnimatedVertex* vertices, std::uint32_t count, unsigned joints) {
    for (std::uint32_t i = 0; i < count; ++i) {
        AnimatedVertex& v = vertices[i];
        bool lost = v.jointIndex != NO_INDEX && v.jointIndex >= joints;
        for (unsigned k = 0; k < v.numInfluences && k < 4; ++k)
            lost = lost || (v.jointIndex != NO_INDEX && v.influences[k].jointIndex >= joints);
        if (lost) v.jointIndex = NO_INDEX;
    }
}

TEST(SkinningAfterBvh, SkinOnLackingJointsDrawsAsWhenItWasRemoved) {
    CZelvansModelAnimated model;
    for (unsigned j = 0; j < 4; ++j) {
        CZelvansJoint* joint = nullptr;
        ASSERT_EQ(model.AddNewJoint(&joint, j == 0 ? NO_INDEX : j - 1), ZELVANS_OK);
        joint->translation[1].initial = j == 0 ? 0.0f : 1.0f;
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-2.0f, 4.0f);
    model.numVertices = 64;
    model.vertices = new AnimatedVertex[model.numVertices];
    for (std::uint32_t i = 0; i < model.numVertices; ++i) {
        AnimatedVertex& v = model.vertices[i];
        for (float& c : v.location) c = coordinate(random);
        if (i % 9 == 0) continue;  // unskinned
        v.numInfluences = static_cast<std::uint8_t>(1 + random() % 4);
        for (unsigned k = 0; k < v.numInfluences; ++k) {
            // Mostly hips and chest, which the new skeleton has.
            const unsigned joint = random() % 3 != 0 ? random() % 2 : 2 + random() % 2;
            v.influences[k].jointIndex = static_cast<std::uint8_t>(joint);
            v.influences[k].weight = 1.0f / v.numInfluences;
        }
        v.jointIndex = v.influences[0].jointIndex;
    }
    model.InitJoints(0);

    CZelvansBVHLoader loader;
    ASSERT_EQ(
        loader.Load(reinterpret_cast<const std::uint8_t*>(kTwoJointBvh), sizeof kTwoJointBvh - 1, &model, 1),
        ZELVANS_OK);
    model.InitJoints(0);
    ASSERT_EQ(model.numJoints, 2);
    model.LoadFrame(model.animations[0], 0);
    ASSERT_EQ(model.AdvanceAnimation(150.0f), ZELVANS_OK);

    std::vector<float> kept(3 * model.numVertices), unskinned(3 * model.numVertices);
    SkinVertices(model, model.numVertices, kept.data());
    std::vector<AnimatedVertex> old(model.vertices, model.vertices + model.numVertices);
    UnskinLikeTheOldImport(old.data(), model.numVertices, model.numJoints);
    AnimatedVertex* const own = model.vertices;
    model.vertices = old.data();
    SkinVertices(model, model.numVertices, unskinned.data());
    model.vertices = own;

    unsigned moved = 0, resting = 0;
    for (std::uint32_t i = 0; i < model.numVertices; ++i) {
        EXPECT_EQ(std::memcmp(&kept[3 * i], &unskinned[3 * i], 3 * sizeof(float)), 0) << "vertex " << i;
        const bool atRest = std::memcmp(&kept[3 * i], model.vertices[i].location, 3 * sizeof(float)) == 0;
        (atRest ? resting : moved) += 1;
        float corner[3];
        SkinVertexAtCorner(model, model.vertices[i], corner);
        EXPECT_EQ(std::memcmp(&kept[3 * i], corner, sizeof corner), 0) << "vertex " << i;
    }
    EXPECT_GT(moved, 10u) << "the played joints move the vertices on them";
    EXPECT_GT(resting, 10u) << "vertices with skin on the neck or head, and unskinned ones, rest";
}

}  // namespace
}  // namespace zelvaner::testing
