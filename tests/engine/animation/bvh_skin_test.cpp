// A BVH skeleton loaded onto a skinned model whose skin names joints the new
// skeleton lacks: the weights stay, the next save writes them, and posing
// leaves those vertices where they rest.
#include <gtest/gtest.h>

#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/world.h>
#include <cstring>
#include <string>
#include <vector>

#include "animation_test_util.h"
#include "fake_platform.h"
#include "test_paths.h"

namespace {

using zelvans::testing::ScopedFakePlatform;

struct SkinnedPoint {
    float x, y;
    std::uint8_t joints[2];
    float weights[2];
    std::uint8_t count;  // 0: unskinned
};

// Hips, Chest, Neck, Head one unit apart up y. Vertex 2 lies far out on x
// with half its skin on the neck; vertex 3 is all head; vertex 4 is unskinned.
const SkinnedPoint kPoints[] = {
    {0, 0.5f, {0, 0}, {1, 0}, 1}, {0, 1.5f, {0, 1}, {0.5f, 0.5f}, 2}, {100, 1.5f, {1, 2}, {0.5f, 0.5f}, 2},
    {0, 3.5f, {3, 0}, {1, 0}, 1}, {0, -1, {0, 0}, {0, 0}, 0},
};

CZelvansModelAnimated* NewSkinnedChain() {
    auto* model = new CZelvansModelAnimated();
    std::strcpy(model->name, "fighter");
    const char* names[] = {"Hips", "Chest", "Neck", "Head"};
    for (unsigned j = 0; j < 4; ++j) {
        CZelvansJoint* joint = nullptr;
        model->AddNewJoint(&joint, j == 0 ? NO_INDEX : j - 1);
        std::strcpy(joint->name, names[j]);
        joint->translation[1].initial = j == 0 ? 0.0f : 1.0f;
    }
    model->numVertices = 5;
    model->vertices = new AnimatedVertex[5];
    for (unsigned i = 0; i < 5; ++i) {
        const SkinnedPoint& p = kPoints[i];
        AnimatedVertex& v = model->vertices[i];
        v.location[0] = p.x;
        v.location[1] = p.y;
        v.jointIndex = p.count == 0 ? NO_INDEX : p.joints[0];
        v.numInfluences = p.count;
        for (unsigned k = 0; k < p.count; ++k) {
            v.influences[k].jointIndex = p.joints[k];
            v.influences[k].weight = p.weights[k];
        }
    }
    model->numTriangles = 2;
    model->triangles = new Triangle[2];
    for (std::uint32_t t = 0; t < 2; ++t) {
        model->triangles[t].flags = 1;
        model->triangles[t].numIndices = 3;
        for (std::uint32_t k = 0; k < 3; ++k) model->triangles[t].indices[k] = 2 * t + k;
    }
    model->numGroups = 1;
    model->groups = new Group[1];
    model->groups[0].numTriangles = 2;
    model->groups[0].triangleIndices = new std::uint32_t[2]{0, 1};
    model->InitJoints(0);
    return model;
}

// Hips and Chest only, with a few frames of motion.
const char kTwoJointBvh[] =
    "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n"
    " CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
    " JOINT Chest\n {\n  OFFSET 0 1 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n }\n}\n"
    "MOTION\nFrames: 3\nFrame Time: 0.1\n"
    "0 0 0 0 0 0 0 0 0\n0 1 0 0 0 0 30 0 0\n0 2 0 0 0 0 60 0 0\n";

// The skin fields a save must keep: joint, influence joints and weights.
std::vector<std::uint8_t> SkinOf(const CZelvansModelAnimated& model) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t i = 0; i < model.numVertices; ++i) {
        const AnimatedVertex& v = model.vertices[i];
        out.push_back(v.jointIndex);
        out.push_back(v.numInfluences);
        for (const VertexInfluence& influence : v.influences) {
            out.push_back(influence.jointIndex);
            const auto* weight = reinterpret_cast<const std::uint8_t*>(&influence.weight);
            out.insert(out.end(), weight, weight + sizeof influence.weight);
        }
    }
    return out;
}

class BvhOntoSkinnedModel : public ::testing::Test {
protected:
    ScopedFakePlatform fake;
    CZelvansWorld world;
    CZelvansModelAnimated* model = nullptr;
    std::vector<std::uint8_t> skinBefore;

    void SetUp() override {
        CZelvansModelAnimated* made = NewSkinnedChain();
        skinBefore = SkinOf(*made);
        const std::string path = zelvans::testing::TempPath("skinned_chain.zvm");
        ASSERT_EQ(made->SaveToFile(path.c_str(), 0), static_cast<int>(ZELVANS_WRITTEN));
        delete made;
        CZelvansModel* loaded = nullptr;
        ASSERT_EQ(world.LoadModel(path.c_str(), &loaded, 0), ZELVANS_OK);
        model = static_cast<CZelvansModelAnimated*>(loaded);
        ASSERT_EQ(SkinOf(*model), skinBefore);

        const std::string bvh = zelvans::testing::TempPath("two_joints.bvh");
        ASSERT_TRUE(zelvans::testing::WriteFileBytes(bvh, animtest::FromText(kTwoJointBvh)));
        ASSERT_EQ(world.AddSkeletonAnimation(bvh.c_str(), ZELVANS_FAIL, "fighter", 1), ZELVANS_OK);
        ASSERT_EQ(model->numJoints, 2);
    }
};

TEST_F(BvhOntoSkinnedModel, WeightsOnLackingJointsSurviveTheLoadTheSaveAndTheReload) {
    EXPECT_EQ(SkinOf(*model), skinBefore);
    const std::string path = zelvans::testing::TempPath("after_bvh.zvm");
    ASSERT_EQ(world.SaveModel("fighter", path.c_str(), 0), ZELVANS_WRITTEN);
    CZelvansModel* reloaded = nullptr;
    ASSERT_EQ(world.LoadModel(path.c_str(), &reloaded, 0), ZELVANS_OK);
    const auto& again = *static_cast<CZelvansModelAnimated*>(reloaded);
    EXPECT_EQ(again.numJoints, 2);
    EXPECT_EQ(SkinOf(again), skinBefore);
}

// Bounds follow the skinned vertices: a vertex with skin on a lacking joint
// stays where it rests (as it was drawn when the import unskinned it), instead
// of being pulled towards the origin by the weights that are left.
TEST_F(BvhOntoSkinnedModel, VerticesOnLackingJointsStayWhereTheyRest) {
    model->joints[0]->translation[1].current += 10.0f;  // lift the hips
    model->UpdateJoint(0);
    model->BuildBoundingBox();
    const Box& box = model->groups[0].boundingBox;
    EXPECT_FLOAT_EQ(box.max.x, 100.0f) << "vertex 2, half on the neck, rests";
    EXPECT_FLOAT_EQ(box.min.x, 0.0f);
    EXPECT_FLOAT_EQ(box.max.y, 11.5f) << "vertex 1 follows hips and chest";
    EXPECT_FLOAT_EQ(box.min.y, -1.0f) << "the unskinned vertex";
}

}  // namespace
