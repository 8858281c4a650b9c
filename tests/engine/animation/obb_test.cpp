// Oriented boxes on joints and the one-sided hit test.
#include <gtest/gtest.h>

#include <cmath>

#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>

#include "animation/pose.h"
#include "animation_test_util.h"

namespace {

// A box whose corners are exactly one given point, to probe another box.
CZelvansOBB Probe(float x, float y, float z) {
    // The size is zero and all eight corners sit on the one point, so the corner test probes only
    // that point.
    CZelvansOBB probe;
    probe.SetSize(0, 0, 0);
    for (Vector& c : probe.corners) c.SetValue(x, y, z, 0);
    return probe;
}

struct Fighter {
    CZelvansModelAnimated model;
    Fighter() {
        animtest::AddChain(model, 2);
        // Two chained joints, set up so that boxes can be posed on them.
        model.InitJoints(0);
    }
    // Returns the raw slot, which is null for an empty slot.
    CZelvansOBB* Box(int slot) { return model.obbs[slot]; }
};

TEST(OBB, CornersPlanesAndPointsInsideAtTheOrigin) {
    Fighter f;
    // A 2 × 4 × 2 box on joint 0 for id 1. Its corners are filled in at once and span x from -1 to
    // 1, y from 0 to 4 and z from -1 to 1, so the base rests on the joint.
    ASSERT_EQ(f.model.AddOBB(0, 1, 2, 4, 2, false), ZELVANS_OK);
    CZelvansOBB* box = f.Box(0);
    EXPECT_EQ(box->corners[0].x, -1.0f);
    EXPECT_EQ(box->corners[1].y, 4.0f);
    EXPECT_EQ(box->corners[1].z, 1.0f);
    zelvans::PoseBoxes(f.model);
    // Face normals point out of the box: base -y, top +y, then -x, +x, +z, -z.
    const float normals[6][3] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(box->planes[k].normal.x, normals[k][0], 1e-6) << k;
        EXPECT_NEAR(box->planes[k].normal.y, normals[k][1], 1e-6) << k;
        EXPECT_NEAR(box->planes[k].normal.z, normals[k][2], 1e-6) << k;
    }
    struct Case {
        float x, y, z;
        int hit;
    } cases[] = {{0, 2, 0, 1},     {0, 4.5f, 0, 0},  {1, 4, 1, 1},
                 {0, -0.1f, 0, 0}, {1.01f, 2, 0, 0}, {-1, 0, -1, 1}};
    for (const Case& c : cases) {
        CZelvansOBB probe = Probe(c.x, c.y, c.z);
        // The point is preset to 9s so a miss can be seen leaving it unwritten.
        Vector point(9, 9, 9, 9);
        EXPECT_EQ(f.model.CheckCollsion(&probe, &point), c.hit) << c.x << "," << c.y << "," << c.z;
        // `collided` follows each call's result, so a miss after a hit clears it.
        EXPECT_EQ(box->collided, c.hit);
        if (c.hit) {
            // On a hit, the reported point is the probe corner that lay inside.
            EXPECT_EQ(point.y, c.y);
        } else {
            EXPECT_EQ(point.x, 9.0f);
        }
        // A null point pointer is allowed and gives the same result.
        EXPECT_EQ(f.model.CheckCollsion(&probe, nullptr), c.hit);
    }
}

TEST(OBB, AddTwiceResizesOneBoxAndKeepsItsPlacement) {
    Fighter f;
    f.model.AddOBB(0, 1, 2, 4, 2, true);
    Vector t(0, 1, 0, 0), r(0, 0, 0, 0);
    EXPECT_EQ(f.model.AdjustOBBTranslationRotation(0, 1, t, r), ZELVANS_OK);
    f.Box(0)->collided = 1;
    // The same joint and id resize the existing box. The new half-width is 3, the skip flag from
    // the first call stays, the offset is kept and `collided` is cleared.
    EXPECT_EQ(f.model.AddOBB(0, 1, 6, 6, 6, false), ZELVANS_OK);
    EXPECT_EQ(f.model.numOBBs, 1);
    EXPECT_EQ(f.Box(0)->localCorners[1].x, 3.0f);
    EXPECT_TRUE(f.Box(0)->skipCollision);
    EXPECT_EQ(f.Box(0)->translation.y, 1.0f);
    EXPECT_EQ(f.Box(0)->collided, 0);
    EXPECT_EQ(f.model.AddOBB(0, 2, 1, 1, 1, false), ZELVANS_OK) << "another pair is another box";
    EXPECT_EQ(f.model.numOBBs, 2);
    // No box exists for the pair (5, 5), so there is nothing to adjust.
    EXPECT_EQ(f.model.AdjustOBBTranslationRotation(5, 5, t, r), ZELVANS_FAIL);
}

TEST(OBB, SkippedBoxesArePosedButNeverReported) {
    Fighter f;
    f.model.AddOBB(0, 1, 2, 4, 2, true);
    f.model.position.location.SetValue(10, 0, 0, 0);
    zelvans::PoseBoxes(f.model);
    // Moving the model 10 along x moves the skipped box too, so corner 0 goes from -1 to 9.
    EXPECT_FLOAT_EQ(f.Box(0)->corners[0].x, 9.0f);
    CZelvansOBB probe = Probe(10, 2, 0);
    // The probe lies inside the skipped box but is not reported.
    EXPECT_EQ(f.model.CheckCollsion(&probe, nullptr), 0);
}

TEST(OBB, HeadingTurnsBoxesAboutYOnly) {
    for (float other : {0.0f, 45.0f}) {
        Fighter f;
        f.model.AddOBB(0, 1, 2, 4, 2, false);
        Vector t(1, 0, 0, 0), r(0, 0, 0, 0);
        f.model.AdjustOBBTranslationRotation(0, 1, t, r);
        // Only the 90 on the middle axis turns the boxes. Values of 0 or 45 on the other two axes
        // give the same result.
        f.model.position.orientation.SetValue(other, 90, other, 0);
        zelvans::PoseBoxes(f.model);
        // The box centre at x = 1 turns a quarter about y: x goes to z (either sign
        // by handedness), y stays.
        Vector centre(0, 0, 0, 0);
        // The average of the eight corners is the box centre. Before the turn it is at (1, 2, 0):
        // the x offset and half of the 4-high box.
        for (const Vector& c : f.Box(0)->corners) centre += c;
        centre *= 0.125f;
        EXPECT_NEAR(centre.x, 0, 1e-5) << other;
        EXPECT_NEAR(std::fabs(centre.z), 1, 1e-5) << other;
        EXPECT_NEAR(centre.y, 2, 1e-5) << other;
    }
}

TEST(OBB, BoxesFollowTheirJointAndOffset) {
    Fighter f;
    f.model.AddOBB(1, 0, 2, 2, 2, false);
    Vector t(0, 0, 5, 0), r(0, 0, 0, 0);
    f.model.AdjustOBBTranslationRotation(1, 0, t, r);
    MatrixTranslation(&f.model.joints[1]->finalMatrix, 0, 3, 0);
    zelvans::PoseBoxes(f.model);
    // Joint 1 is raised to y = 3, and the base corner lands there. Corner z is 5 - 1 = 4 from the
    // offset of 5 less the half-depth.
    EXPECT_FLOAT_EQ(f.Box(0)->corners[0].y, 3);
    EXPECT_FLOAT_EQ(f.Box(0)->corners[0].z, 4);
    // A box on a joint the model lacks rides on the model origin.
    f.model.AddOBB(77, 0, 2, 2, 2, false);
    zelvans::PoseBoxes(f.model);
    EXPECT_FLOAT_EQ(f.Box(1)->corners[0].y, 0);
}

TEST(OBB, RemovedSlotIsSkippedAndReused) {
    Fighter f;
    f.model.AddOBB(0, 0, 2, 4, 2, false);
    f.model.AddOBB(0, 1, 2, 4, 2, false);
    EXPECT_EQ(f.model.RemoveOBB(0, 0), ZELVANS_OK);
    // The pair is already gone, so a second removal fails.
    EXPECT_EQ(f.model.RemoveOBB(0, 0), ZELVANS_FAIL);
    EXPECT_EQ(f.model.numOBBs, 1);
    zelvans::PoseBoxes(f.model);
    CZelvansOBB probe = Probe(0, 2, 0);
    // The hit comes from the box in slot 1, since the emptied slot 0 is passed over.
    EXPECT_EQ(f.model.CheckCollsion(&probe, nullptr), 1);
    EXPECT_EQ(f.Box(1)->collided, 1);
    f.model.AddOBB(3, 3, 1, 1, 1, false);
    // The next new box takes emptied slot 0.
    EXPECT_EQ(f.Box(0)->jointIndex, 3);
    CZelvansModelAnimated none;
    EXPECT_EQ(none.RemoveOBB(0, 0), ZELVANS_FAIL);
}

TEST(OBB, FullTableFails) {
    Fighter f;
    for (unsigned i = 0; i < MAX_OBBS; ++i)
        ASSERT_EQ(f.model.AddOBB(0, static_cast<unsigned char>(i), 1, 1, 1, false), ZELVANS_OK);
    EXPECT_EQ(f.model.AddOBB(1, 1, 1, 1, 1, false), ZELVANS_FAIL);
    EXPECT_EQ(f.model.numOBBs, 128);
    EXPECT_EQ(f.model.AddOBB(0, 5, 3, 3, 3, false), ZELVANS_OK) << "resizing needs no slot";
}

TEST(OBB, CrossedBoxesWithNoCornerInsideAreNotReported) {
    Fighter a, b;
    a.model.AddOBB(0, 0, 6, 2, 2, false);  // long along x
    b.model.AddOBB(0, 0, 2, 2, 6, false);  // long along z
    zelvans::PoseBoxes(a.model);
    zelvans::PoseBoxes(b.model);
    // The two boxes cross at their centres, but no corner of either lies inside the other, so the
    // corner test finds nothing in either direction.
    EXPECT_EQ(a.model.CheckCollsion(b.Box(0), nullptr), 0);
    EXPECT_EQ(b.model.CheckCollsion(a.Box(0), nullptr), 0);
    // One-sided: a small box inside a big one is found only from the big one.
    Fighter big, small;
    big.model.AddOBB(0, 0, 10, 10, 10, false);
    small.model.AddOBB(0, 0, 1, 1, 1, false);
    zelvans::PoseBoxes(big.model);
    zelvans::PoseBoxes(small.model);
    // The test checks the given box's corners against the model's own boxes. The small box's
    // corners lie inside the big one, but not the other way round.
    EXPECT_EQ(big.model.CheckCollsion(small.Box(0), nullptr), 1);
    EXPECT_EQ(small.model.CheckCollsion(big.Box(0), nullptr), 0);
}

// The overlap test the match uses finds what the corner test misses, and
// keeps apart what is apart, turned or not.
TEST(OBB, BoxesOverlapFindsCrossedAndNestedBoxesAndSeparatesTheRest) {
    const struct {
        const char* what;
        float a[3], b[3];  // sizes
        float bOffset[3];  // b's offset in its joint's space
        float bTurn;       // b's turn about y, radians
        bool overlap;
    } cases[] = {
        {"crossed, no corner inside", {6, 2, 2}, {2, 2, 6}, {0, 0, 0}, 0, true},
        {"nested", {10, 10, 10}, {1, 1, 1}, {0, 2, 0}, 0, true},
        {"side by side", {2, 2, 2}, {2, 2, 2}, {2.5f, 0, 0}, 0, false},
        {"above", {2, 2, 2}, {2, 2, 2}, {0, 2.1f, 0}, 0, false},
        {"turned, edges crossing", {2, 2, 2}, {2, 2, 2}, {2.2f, 0, 0}, 0.785398f, true},
        {"turned, apart on an edge axis", {2, 2, 2}, {2, 2, 2}, {2.5f, 0, 0}, 0.785398f, false},
    };
    for (const auto& c : cases) {
        Fighter a, b;
        a.model.AddOBB(0, 0, c.a[0], c.a[1], c.a[2], false);
        b.model.AddOBB(0, 0, c.b[0], c.b[1], c.b[2], false);
        Vector offset(c.bOffset[0], c.bOffset[1], c.bOffset[2], 0), turn(0, c.bTurn, 0, 0);
        b.model.AdjustOBBTranslationRotation(0, 0, offset, turn);
        zelvans::PoseBoxes(a.model);
        zelvans::PoseBoxes(b.model);
        Vector point(99, 99, 99, 0);
        EXPECT_EQ(zelvans::BoxesOverlap(*a.Box(0), *b.Box(0), &point), c.overlap) << c.what;
        // Unlike the corner test, the result is the same with the boxes swapped, and the point may
        // be null.
        EXPECT_EQ(zelvans::BoxesOverlap(*b.Box(0), *a.Box(0), nullptr), c.overlap) << c.what;
        if (c.overlap) {
            // On overlap the point is written near the boxes, replacing the preset 99s.
            EXPECT_LT(std::fabs(point.x) + std::fabs(point.z), 10.0f) << c.what;
        }
    }
}

}  // namespace
