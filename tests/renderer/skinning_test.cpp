// Skinning once per vertex gives the very values of skinning at every corner.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <zelvans/joint.h>

#include "renderer_fixture.h"
#include "skinning.h"

namespace zelvaner::testing {
namespace {

// The rule as the engine states it, with the engine's own Vector::Transform.
void ReferenceSkin(const CZelvansModelAnimated& model, const AnimatedVertex& v, float out[3]) {
    if (v.jointIndex == NO_INDEX) {
        std::memcpy(out, v.location, sizeof v.location);
        return;
    }
    float sum[3] = {0, 0, 0};
    for (unsigned k = 0; k < v.numInfluences; ++k) {
        const VertexInfluence& influence = v.influences[k];
        // Skin on a joint the model lacks: the vertex rests at its location.
        if (influence.jointIndex >= model.numJoints || model.joints[influence.jointIndex] == nullptr) {
            std::memcpy(out, v.location, sizeof v.location);
            return;
        }
        Vector p(influence.offset[0], influence.offset[1], influence.offset[2], 1.0f);
        p.Transform(model.joints[influence.jointIndex]->finalMatrix);
        sum[0] += influence.weight * p.x;
        sum[1] += influence.weight * p.y;
        sum[2] += influence.weight * p.z;
    }
    std::memcpy(out, sum, sizeof sum);
}

class Skinning : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        for (int j = 0; j < 5; ++j) {
            CZelvansJoint* joint = nullptr;
            ASSERT_EQ(model_.AddNewJoint(&joint, j == 0 ? NO_INDEX : 0u), 0u);
            for (float& m : joint->finalMatrix.m) m = value(random);
            for (RotationChannel& r : joint->rotation) r.initial = value(random);
        }
        model_.numVertices = 200;
        model_.vertices = new AnimatedVertex[model_.numVertices];
        for (std::uint32_t i = 0; i < model_.numVertices; ++i) {
            AnimatedVertex& v = model_.vertices[i];
            for (float& c : v.location) c = value(random);
            v.jointIndex = (i % 7 == 0) ? NO_INDEX : 0;
            v.numInfluences = static_cast<std::uint8_t>(i % 5);
            for (auto& influence : v.influences) {
                influence.weight = value(random);
                influence.jointIndex = static_cast<std::uint8_t>(random() % 5);
                for (float& c : influence.offset) c = value(random);
            }
        }
    }
    CZelvansModelAnimated model_;
};

TEST_F(Skinning, OncePerVertexMatchesEveryCornerBitForBit) {
    std::vector<float> once(3 * model_.numVertices);
    SkinVertices(model_, model_.numVertices, once.data());
    for (std::uint32_t i = 0; i < model_.numVertices; ++i) {
        float reference[3], corner[3];
        ReferenceSkin(model_, model_.vertices[i], reference);
        SkinVertexAtCorner(model_, model_.vertices[i], corner);
        EXPECT_EQ(std::memcmp(reference, &once[3 * i], sizeof reference), 0) << "vertex " << i;
        EXPECT_EQ(std::memcmp(reference, corner, sizeof reference), 0) << "vertex " << i;
    }
}

// Skin kept from another skeleton may name joints this one lacks: such a
// vertex is drawn where it rests, not pulled towards the origin by the
// weights that are left.
TEST_F(Skinning, SkinOnAJointTheModelLacksLeavesTheVertexAtItsLocation) {
    AnimatedVertex& v = model_.vertices[1];
    v.jointIndex = 0;
    v.numInfluences = 4;
    for (auto& influence : v.influences) influence.jointIndex = 1;
    CZelvansJoint* const emptied = model_.joints[3];
    model_.joints[3] = nullptr;
    for (std::uint8_t missing : {std::uint8_t{5}, std::uint8_t{77}, std::uint8_t{254}, std::uint8_t{3}}) {
        for (unsigned k = 0; k < 4; ++k) {
            v.influences[k].jointIndex = missing;
            float corner[3] = {9, 9, 9};
            SkinVertexAtCorner(model_, v, corner);
            std::vector<float> once(3 * model_.numVertices);
            SkinVertices(model_, model_.numVertices, once.data());
            EXPECT_EQ(std::memcmp(v.location, corner, sizeof corner), 0)
                << int(missing) << " in influence " << k;
            EXPECT_EQ(std::memcmp(v.location, &once[3], sizeof corner), 0)
                << int(missing) << " in influence " << k;
            v.influences[k].jointIndex = 1;
        }
    }
    model_.joints[3] = emptied;  // the model deletes its joints
}

TEST_F(Skinning, InfluencesBeyondFourAddNothing) {
    AnimatedVertex& v = model_.vertices[1];
    v.jointIndex = 0;
    float expected[3], got[3];
    v.numInfluences = 4;
    ReferenceSkin(model_, v, expected);
    v.numInfluences = 200;  // a corrupt count reads only the four records there are
    SkinVertexAtCorner(model_, v, got);
    EXPECT_EQ(std::memcmp(expected, got, sizeof got), 0);
}

// The whole-model pass takes common vertices (four influences on joints that
// exist) by a faster road: vertices of every kind, mixed in any order, still
// get the corner path's values to the bit, signs of zero included.
TEST_F(Skinning, OncePerVertexMatchesTheCornerPathOnMissingJointsAndOddCounts) {
    std::mt19937 random(11);
    CZelvansJoint* const emptied = model_.joints[3];
    model_.joints[3] = nullptr;  // an empty slot among present joints
    const std::uint8_t indices[] = {0, 1, 2, 3, 4, 5, 77, 127, 128, 254, 255};
    const std::uint8_t counts[] = {0, 1, 2, 3, 4, 4, 4, 4, 5, 200};
    for (std::uint32_t i = 0; i < model_.numVertices; ++i) {
        AnimatedVertex& v = model_.vertices[i];
        v.jointIndex = i % 11 == 0 ? NO_INDEX : 1;
        v.numInfluences = counts[random() % 10];
        for (auto& influence : v.influences) {
            // Mostly present joints, so that many vertices take the fast road.
            influence.jointIndex =
                random() % 4 != 0 ? static_cast<std::uint8_t>(random() % 3) : indices[random() % 11];
            if (random() % 9 == 0) influence.weight = -0.0f;
        }
    }
    std::vector<float> once(3 * model_.numVertices);
    SkinVertices(model_, model_.numVertices, once.data());
    for (std::uint32_t i = 0; i < model_.numVertices; ++i) {
        float corner[3];
        SkinVertexAtCorner(model_, model_.vertices[i], corner);
        EXPECT_EQ(std::memcmp(corner, &once[3 * i], sizeof corner), 0) << "vertex " << i;
    }
    model_.joints[3] = emptied;  // the model deletes its joints
}

// Every vertex from the renderer's copy of the skin against the corner path.
// Positions alone, and positions with normals, from the copy.
void ExpectCopyMatchesCorners(const CZelvansModelAnimated& model, SkinCopy& copy, const char* what) {
    std::vector<float> skinned(3 * model.numVertices), withNormals(3 * model.numVertices),
        normals(3 * model.numVertices);
    SkinVertices(model, copy, skinned.data());
    SkinVertices(model, copy, withNormals.data(), normals.data());
    RestRotations rest;
    RestRotationsOf(model, rest);
    for (std::uint32_t i = 0; i < model.numVertices; ++i) {
        float corner[3], normal[3];
        SkinVertexAtCorner(model, model.vertices[i], corner);
        SkinNormalAtCorner(model, rest, model.vertices[i], normal);
        ASSERT_EQ(std::memcmp(corner, &skinned[3 * i], sizeof corner), 0) << what << ", vertex " << i;
        ASSERT_EQ(std::memcmp(corner, &withNormals[3 * i], sizeof corner), 0) << what << ", vertex " << i;
        ASSERT_EQ(std::memcmp(normal, &normals[3 * i], sizeof normal), 0) << what << ", normal " << i;
    }
}

// Mostly common vertices (four influences on present joints) over several
// blocks of the copy, among vertices of every other kind.
AnimatedVertex* MixedSkin(std::uint32_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    const std::uint8_t odd[] = {3, 4, 5, 77, 127, 128, 254, 255};
    auto* vertices = new AnimatedVertex[count];
    for (std::uint32_t i = 0; i < count; ++i) {
        AnimatedVertex& v = vertices[i];
        for (float& c : v.location) c = value(random);
        for (float& c : v.normal) c = value(random);
        v.jointIndex = i % 53 == 0 ? NO_INDEX : 1;
        v.numInfluences = i % 17 == 0 ? static_cast<std::uint8_t>(random() % 4) : (i % 29 == 0 ? 200 : 4);
        for (auto& influence : v.influences) {
            // All four weights -0 on some vertices: the sum is +0, as it starts from +0.
            influence.weight = (i % 61 == 0 || random() % 13 == 0) ? -0.0f : value(random);
            influence.jointIndex =
                random() % 31 == 0 ? odd[random() % 8] : static_cast<std::uint8_t>(random() % 3);
            for (float& c : influence.offset) c = value(random);
        }
    }
    return vertices;
}

// Most vertices on one of a few joint lists, so that many share their
// influence joints in order (a limb's skin does): lists of every length
// (the counts MixedSkin gave), one naming the joint that comes and goes.
void ShareJointLists(AnimatedVertex* vertices, std::uint32_t count) {
    static const std::uint8_t lists[4][4] = {{0, 1, 2, 4}, {2, 0, 0, 1}, {1, 1, 1, 1}, {3, 0, 4, 2}};
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i % 7 == 6) continue;  // some keep lists of their own
        for (unsigned k = 0; k < 4; ++k) vertices[i].influences[k].jointIndex = lists[i % 4][k];
    }
}

TEST_F(Skinning, FromTheCopyMatchesEveryCornerBitForBit) {
    struct Case {
        const char* what;
        std::uint32_t count;
        bool sharedLists;
    };
    const Case cases[] = {{"no vertices", 0, false},
                          {"one vertex", 1, false},
                          {"part of a block", 301, false},
                          {"three blocks", 2500, false},
                          {"shared joint lists", 1000, true}};
    CZelvansJoint* const emptied = model_.joints[3];
    for (const Case& c : cases) {
        delete[] model_.vertices;
        model_.vertices = MixedSkin(c.count, c.count + 5);
        if (c.sharedLists) ShareJointLists(model_.vertices, c.count);
        model_.numVertices = c.count;
        SkinCopy copy;
        ExpectCopyMatchesCorners(model_, copy, c.what);
        ExpectCopyMatchesCorners(model_, copy, c.what);  // from the copy made by the first call
        model_.joints[3] = nullptr;                      // a joint some influences name leaves the skeleton
        ExpectCopyMatchesCorners(model_, copy, c.what);
        model_.joints[3] = emptied;
    }
}

// The copy follows the skin: after InitJoints derives new offsets, and when
// the model gets another vertex array.
TEST_F(Skinning, TheCopyIsMadeAgainWhenTheSkinChanges) {
    delete[] model_.vertices;
    model_.vertices = MixedSkin(1500, 3);
    model_.numVertices = 1500;
    SkinCopy copy;
    ExpectCopyMatchesCorners(model_, copy, "first");
    model_.InitJoints(0);
    ExpectCopyMatchesCorners(model_, copy, "offsets derived anew");
    // Made before the old array goes, so it cannot take its address.
    AnimatedVertex* other = MixedSkin(1500, 4);
    delete[] model_.vertices;
    model_.vertices = other;
    ExpectCopyMatchesCorners(model_, copy, "another vertex array");
    model_.numVertices = 700;
    ExpectCopyMatchesCorners(model_, copy, "fewer vertices");
    copy.Release();
    ExpectCopyMatchesCorners(model_, copy, "after release");
}

// A normal turns with its joints as its vertex does: skinning the point one
// normal away gives the same direction (the joints are rigid). Unskinned
// vertices keep theirs.
TEST(SkinnedNormals, TurnWithTheJointsAndStayForUnskinnedVertices) {
    CZelvansModelAnimated model;
    CZelvansJoint* joints[2] = {nullptr, nullptr};
    ASSERT_EQ(model.AddNewJoint(&joints[0], NO_INDEX), 0u);
    ASSERT_EQ(model.AddNewJoint(&joints[1], 0), 0u);
    const float rest[2][3] = {{0.2f, -0.4f, 0.3f}, {0.5f, 0.1f, -0.7f}};
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 3; ++k) joints[j]->rotation[k].initial = rest[j][k];
        joints[j]->translation[1].initial = 2.0f * static_cast<float>(j);
    }
    const float location[3] = {1.0f, 3.0f, -0.5f}, normal[3] = {0.6f, 0.0f, 0.8f};
    model.numVertices = 3;
    model.vertices = new AnimatedVertex[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        AnimatedVertex& v = model.vertices[i];
        for (int c = 0; c < 3; ++c) {
            v.location[c] = location[c] + (i == 1 ? normal[c] : 0.0f);
            v.normal[c] = normal[c];
        }
        v.jointIndex = i == 2 ? NO_INDEX : 0;
        v.numInfluences = 2;
        v.influences[0].jointIndex = 0;
        v.influences[0].weight = 0.25f;
        v.influences[1].jointIndex = 1;
        v.influences[1].weight = 0.75f;
    }
    model.InitJoints(0);
    joints[0]->rotation[2].current += 0.9f;
    joints[1]->rotation[0].current -= 1.3f;
    model.UpdateJoint(0);

    float positions[9], normals[9];
    SkinCopy copy;
    SkinVertices(model, copy, positions, normals);
    float expected[3], length = 0.0f;
    for (int c = 0; c < 3; ++c) {
        expected[c] = positions[3 + c] - positions[c];
        length += expected[c] * expected[c];
    }
    EXPECT_NEAR(std::sqrt(length), 1.0f, 0.2f) << "the pose bends the normal as it does the skin";
    EXPECT_GT(std::fabs(expected[0] - normal[0]) + std::fabs(expected[2] - normal[2]), 0.3f)
        << "the pose turns";
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(normals[c], expected[c], 1e-4f) << c;
        EXPECT_EQ(normals[6 + c], normal[c]) << "unskinned, " << c;
    }
}

TEST_F(Skinning, VertexWithoutInfluencesButWithAJointStandsAtTheOrigin) {
    AnimatedVertex& v = model_.vertices[2];
    v.jointIndex = 3;
    v.numInfluences = 0;
    float got[3] = {9, 9, 9};
    SkinVertexAtCorner(model_, v, got);
    EXPECT_EQ(got[0], 0.0f);
    EXPECT_EQ(got[1], 0.0f);
    EXPECT_EQ(got[2], 0.0f);
}

}  // namespace
}  // namespace zelvaner::testing
