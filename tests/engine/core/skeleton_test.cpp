/*
 * Tests joint creation and name lookup on CZelvansModelAnimated, then the rest pose and skin
 * offsets that InitJoints sets up. It also covers how UpdateJoint combines rotation order,
 * translation and parent matrices, how AdjustVertices rescales to a wanted height, how
 * BuildBoundingBox measures group and model boxes over the skinned pose, and how the world drops
 * models to a floor. AddJoint and SetVertex build joints and single-influence vertices by hand,
 * and Rig is the shared two-joint, four-vertex, two-group fixture. Tests call InitJoints before
 * UpdateJoint or BuildBoundingBox, because that is where current values and matrices first get
 * set.
 */
#include <gtest/gtest.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include <cmath>
#include <cstring>

#include "animation/rotation_order.h"
#include "fake_platform.h"
#include "world/registry.h"

namespace {

// Single-precision pi, so the default angle limits of plus or minus 3.1415927f can be compared
// exactly.
constexpr float kPi = 3.1415927f;

// Only the initial translation is set. The current values come later from InitJoints. The name is
// copied with strcpy, so it must fit the joint's name buffer.
CZelvansJoint* AddJoint(CZelvansModelAnimated& model, unsigned parent, const char* name, float tx, float ty,
                        float tz) {
    CZelvansJoint* joint = nullptr;
    EXPECT_EQ(model.AddNewJoint(&joint, parent), ZELVANS_OK);
    std::strcpy(joint->name, name);
    joint->translation[0].initial = tx;
    joint->translation[1].initial = ty;
    joint->translation[2].initial = tz;
    return joint;
}

// A vertex given NO_INDEX keeps its default influences. Any other joint gets exactly one influence
// of weight 1 on that joint.
void SetVertex(AnimatedVertex& v, float x, float y, float z, std::uint8_t joint) {
    v.location[0] = x;
    v.location[1] = y;
    v.location[2] = z;
    v.jointIndex = joint;
    if (joint != NO_INDEX) {
        v.numInfluences = 1;
        v.influences[0].weight = 1.0f;
        v.influences[0].jointIndex = joint;
    }
}

// A root at the origin and a child two units up, turned a quarter about z;
// four vertices: two on the root, one on the child, one unskinned, grouped in
// two triangles.
struct Rig {
    CZelvansModelAnimated model;
    // Parent 255 makes the first joint a root, and the arm names slot 0 as its parent.
    Rig() {
        AddJoint(model, 255, "Root", 0, 0, 0);
        CZelvansJoint* child = AddJoint(model, 0, "Arm", 0, 2, 0);
        child->rotation[2].initial = kPi / 2;
        model.numVertices = 4;
        model.vertices = new AnimatedVertex[4];
        SetVertex(model.vertices[0], 0, -1, 0, 0);
        SetVertex(model.vertices[1], 1, 0, 0, 0);
        SetVertex(model.vertices[2], 1, 2, 0, 1);
        SetVertex(model.vertices[3], -4, 0.5f, 0, NO_INDEX);
        model.numTriangles = 2;
        model.triangles = new Triangle[2];
        // Triangle t uses vertices 0, 1 and 2+t. Triangle 0 is therefore fully skinned, and
        // triangle 1 includes the unskinned vertex 3.
        for (std::uint32_t t = 0; t < 2; ++t) {
            model.triangles[t].numIndices = 3;
            model.triangles[t].indices[0] = 0;
            model.triangles[t].indices[1] = 1;
            model.triangles[t].indices[2] = 2 + t;
        }
        model.numGroups = 2;
        model.groups = new Group[2];
        for (std::uint32_t g = 0; g < 2; ++g) {
            model.groups[g].numTriangles = 1;
            // Group g holds only triangle g, so each group's box reflects a single triangle.
            model.groups[g].triangleIndices = new std::uint32_t[1]{g};
        }
    }
};

// The parent is passed as unsigned, but only its low byte is stored: 0x1FF becomes 0xFF (no
// parent) and 0x100 becomes 0. A new joint takes its slot number as index and starts with rotation
// order 1, no children and every child slot set to 255.
TEST(JointTest, DefaultsAndAddNewJoint) {
    CZelvansModelAnimated model;
    CZelvansJoint* joint = nullptr;
    ASSERT_EQ(model.AddNewJoint(&joint, 0x1FF), ZELVANS_OK);
    EXPECT_EQ(joint->index, 0);
    EXPECT_EQ(joint->parentIndex, 0xFF);
    EXPECT_EQ(joint->rotationOrder, 1);
    EXPECT_EQ(joint->numChildren, 0);
    for (std::uint8_t c : joint->children) EXPECT_EQ(c, 255);
    EXPECT_EQ(joint->absoluteMatrix.m[0], 1.0f);
    ASSERT_EQ(model.AddNewJoint(&joint, 0x100), ZELVANS_OK);
    EXPECT_EQ(joint->index, 1);
    EXPECT_EQ(joint->parentIndex, 0);

    // Filling every slot up to MAX_JOINTS makes the next add fail. That failed add leaves the out
    // pointer null and numJoints at the maximum.
    for (unsigned i = 2; i < MAX_JOINTS; ++i) ASSERT_EQ(model.AddNewJoint(&joint, 0), ZELVANS_OK);
    CZelvansJoint* untouched = nullptr;
    EXPECT_EQ(model.AddNewJoint(&untouched, 0), ZELVANS_FAIL);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(model.numJoints, MAX_JOINTS);
}

// FindJoint returns 255 for no match, which covers an empty model, a null name and a prefix such
// as "Left". Matching is whole-string and case-insensitive for A to Z, and the lowest slot wins:
// "LEFTHAND" finds slot 1, not the "lefthand" in slot 2.
TEST(JointTest, FindJointIgnoresAsciiCase) {
    CZelvansModelAnimated model;
    EXPECT_EQ(model.FindJoint("Root"), 255);
    AddJoint(model, 255, "Root", 0, 0, 0);
    AddJoint(model, 0, "LeftHand", 0, 0, 0);
    AddJoint(model, 0, "lefthand", 0, 0, 0);
    EXPECT_EQ(model.FindJoint("ROOT"), 0);
    EXPECT_EQ(model.FindJoint("LEFTHAND"), 1);
    EXPECT_EQ(model.FindJoint("Left"), 255);
    EXPECT_EQ(model.FindJoint(nullptr), 255);
    // Only A to Z fold: Latin-1 capital and small A-umlaut stay distinct
    // whatever locale the host has set.
    AddJoint(model, 0, "\xC4rm", 0, 0, 0);
    EXPECT_EQ(model.FindJoint("\xE4rm"), 255);
    EXPECT_EQ(model.FindJoint("\xC4RM"), 3);
}

// InitJoints(0) keeps angle limits already set on an axis, fills the other axes with plus or minus
// pi, and copies every initial value into current.
TEST(JointTest, InitJointsSetsLimitsCurrentValuesAndTheRestPose) {
    Rig rig;
    CZelvansJoint* arm = rig.model.joints[1];
    arm->rotation[0].maxAngle = 1.0f;
    arm->rotation[0].minAngle = -0.5f;
    rig.model.InitJoints(0);
    EXPECT_EQ(arm->rotation[0].maxAngle, 1.0f);
    EXPECT_EQ(arm->rotation[0].minAngle, -0.5f);
    EXPECT_EQ(arm->rotation[1].maxAngle, 3.1415927f);
    EXPECT_EQ(arm->rotation[1].minAngle, -3.1415927f);
    EXPECT_EQ(arm->rotation[2].current, kPi / 2);
    EXPECT_EQ(arm->translation[1].current, 2.0f);

    // The expected matrix is the yaw-pitch-roll rotation with MatrixTranslation then applied to
    // the same matrix. relativeMatrix must match it element for element.
    Matrix expected;
    MatrixRotationYawPitchRoll(&expected, kPi / 2, 0, 0);
    MatrixTranslation(&expected, 0, 2, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(arm->relativeMatrix.m[i], expected.m[i]);
        EXPECT_EQ(arm->finalMatrix.m[i], arm->absoluteMatrix.m[i]);
    }

    // The bind pose is a copy, and every skinned vertex comes back to its
    // location through its offset.
    ASSERT_NE(rig.model.bindPoseVertices, nullptr);
    EXPECT_NE(rig.model.bindPoseVertices, rig.model.vertices);
    EXPECT_EQ(rig.model.bindPoseVertices[2].location[1], 2.0f);
    // Each skinned vertex's influence offset, transformed by its joint's absolute matrix, must
    // land back on the vertex's stored location.
    for (std::uint32_t i = 0; i < 3; ++i) {
        const AnimatedVertex& v = rig.model.vertices[i];
        Vector p(v.influences[0].offset[0], v.influences[0].offset[1], v.influences[0].offset[2], 0);
        p.Transform(rig.model.joints[v.influences[0].jointIndex]->absoluteMatrix);
        EXPECT_NEAR(p.x, v.location[0], 1e-5);
        EXPECT_NEAR(p.y, v.location[1], 1e-5);
        EXPECT_NEAR(p.z, v.location[2], 1e-5);
    }
    // The unskinned vertex keeps its influences untouched.
    EXPECT_EQ(rig.model.vertices[3].influences[0].offset[0], 0.0f);
}

// Each InitJoints(1) multiplies the translations by scale: 2 becomes 4, then 8. InitJoints(0)
// leaves them at 8.
TEST(JointTest, InitJointsScalesTranslationsEachTimeItIsAsked) {
    Rig rig;
    rig.model.scale = 2.0f;
    rig.model.InitJoints(1);
    rig.model.InitJoints(1);
    EXPECT_EQ(rig.model.joints[1]->translation[1].initial, 8.0f);
    rig.model.InitJoints(0);
    EXPECT_EQ(rig.model.joints[1]->translation[1].initial, 8.0f);
    EXPECT_EQ(rig.model.ResetModel(), ZELVANS_OK);
}

// For orders 1 to 6, ApplyRotationOrder puts the three axis rotations ahead of the matrix's
// existing translation. The table row gives the order in which they act on a point; order 1 is z,
// then y, then x. Orders 0, 7 and 255 leave a default Matrix exactly as it was.
TEST(JointTest, ApplyRotationOrderFollowsItsTable) {
    const float x = 0.3f, y = -0.8f, z = 1.2f;
    Matrix rx, ry, rz;
    MatrixRotationX(&rx, x);
    MatrixRotationY(&ry, y);
    MatrixRotationZ(&rz, z);
    // The matrix that is applied first to a point comes first here.
    const Matrix* firstToLast[7][3] = {{},
                                       {&rz, &ry, &rx},
                                       {&ry, &rz, &rx},
                                       {&rz, &rx, &ry},
                                       {&rx, &rz, &ry},
                                       {&ry, &rx, &rz},
                                       {&rx, &ry, &rz}};
    for (unsigned char order = 1; order <= 6; ++order) {
        Matrix m;
        MatrixTranslation(&m, 1, 2, 3);
        zelvans::ApplyRotationOrder(order, x, y, z, &m);
        Vector viaMatrix(0.5f, -1.5f, 2.0f, 0);
        viaMatrix.Transform(m);
        Vector stepwise(0.5f, -1.5f, 2.0f, 0);
        for (const Matrix* r : firstToLast[order]) stepwise.Transform(*r);
        stepwise.x += 1;
        stepwise.y += 2;
        stepwise.z += 3;
        EXPECT_NEAR(viaMatrix.x, stepwise.x, 1e-5) << int(order);
        EXPECT_NEAR(viaMatrix.y, stepwise.y, 1e-5) << int(order);
        EXPECT_NEAR(viaMatrix.z, stepwise.z, 1e-5) << int(order);
    }
    for (unsigned char order : {0, 7, 255}) {
        Matrix m;
        zelvans::ApplyRotationOrder(order, x, y, z, &m);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], Matrix().m[i]);
    }
}

// UpdateJoint(0) rebuilds every pose from the current values. Moving the root 5 along x carries
// the arm to (5, 2), and the arm's zero z angle leaves element (0,0) at 1. Row 3 of a matrix holds
// the translation.
TEST(JointTest, UpdateJointPosesFromCurrentValues) {
    Rig rig;
    rig.model.InitJoints(0);
    CZelvansJoint* root = rig.model.joints[0];
    CZelvansJoint* arm = rig.model.joints[1];
    root->translation[0].current = 5.0f;
    arm->rotation[2].current = 0.0f;
    rig.model.UpdateJoint(0);
    EXPECT_NEAR(arm->absoluteMatrix(3, 0), 5.0f, 1e-6);
    EXPECT_NEAR(arm->absoluteMatrix(3, 1), 2.0f, 1e-6);
    EXPECT_NEAR(arm->absoluteMatrix(0, 0), 1.0f, 1e-6);
    Matrix first = arm->finalMatrix;
    // An index past the rig's two joints changes nothing, so finalMatrix stays as the previous
    // update left it.
    rig.model.UpdateJoint(7);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(arm->finalMatrix.m[i], first.m[i]);

    // An order outside 1..6 leaves the joint unrotated; translation still applies.
    arm->rotationOrder = 0;
    arm->rotation[2].current = 1.0f;
    rig.model.UpdateJoint(0);
    EXPECT_EQ(arm->relativeMatrix(0, 0), 1.0f);
    EXPECT_EQ(arm->relativeMatrix(3, 1), 2.0f);
}

// The child's own offset (1,0,0) is turned a quarter about z to (0,1,0), and the root's (0,5,0) is
// then added. The result is (0,6,0).
TEST(JointTest, ChildIsMovedByItsOwnTransformThenItsParents) {
    CZelvansModelAnimated model;
    CZelvansJoint* root = AddJoint(model, 255, "root", 0, 5, 0);
    AddJoint(model, 0, "child", 1, 0, 0);
    model.InitJoints(0);
    root->rotation[2].current = kPi / 2;  // MatrixRotationZ turns +X to +Y
    model.UpdateJoint(0);
    const Matrix& child = model.joints[1]->absoluteMatrix;
    EXPECT_NEAR(child(3, 0), 0.0f, 1e-6);
    EXPECT_NEAR(child(3, 1), 6.0f, 1e-6);
    EXPECT_NEAR(child(3, 2), 0.0f, 1e-6);
}

// Joint 0 names slot 1 as its parent, which comes after it. InitJoints treats joint 0 as a root,
// so its y stays 0 and does not pick up b's 7.
TEST(JointTest, ParentInALaterSlotIsTreatedAsARoot) {
    CZelvansModelAnimated model;
    AddJoint(model, 1, "a", 1, 0, 0);
    AddJoint(model, 255, "b", 0, 7, 0);
    model.InitJoints(0);
    EXPECT_EQ(model.joints[0]->absoluteMatrix(3, 1), 0.0f);
}

// The height measured is 3, from the zero box minimum to the top vertex, so scale becomes 4/3.
// Both axes are scaled, so (2,3) moves to (8/3, 4).
TEST(AdjustVerticesTest, ScalesToTheWantedHeight) {
    CZelvansModelAnimated model;
    model.numVertices = 2;
    model.vertices = new AnimatedVertex[2];
    SetVertex(model.vertices[0], 1, 1, 0, NO_INDEX);
    SetVertex(model.vertices[1], 2, 3, 0, NO_INDEX);
    model.height = 4.0f;
    model.AdjustVertices();
    // The zero box of a new model counts: the height is measured from 0 to 3.
    EXPECT_FLOAT_EQ(model.scale, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(model.vertices[1].location[1], 4.0f);
    EXPECT_FLOAT_EQ(model.vertices[1].location[0], 8.0f / 3.0f);
    // The box is grown from the vertices before scaling and not rescaled afterwards, so its top
    // stays at 3.
    EXPECT_EQ(model.boundingBox.max.y, 3.0f);
}

// With zero height the scale stays 1 and the vertices stay as they are, with no NaN from a
// division. A model with joints but no vertices has its scale reset to 1. A model with neither
// keeps the scale of 3 it had.
TEST(AdjustVerticesTest, FlatModelJointsOnlyAndEmptyModel) {
    CZelvansModelAnimated flat;
    flat.numVertices = 2;
    flat.vertices = new AnimatedVertex[2];
    SetVertex(flat.vertices[0], 1, 0, 0, NO_INDEX);
    SetVertex(flat.vertices[1], 2, 0, 5, NO_INDEX);
    flat.height = 10.0f;
    flat.AdjustVertices();
    EXPECT_EQ(flat.scale, 1.0f);
    EXPECT_EQ(flat.vertices[1].location[0], 2.0f);
    EXPECT_FALSE(std::isnan(flat.vertices[1].location[2]));

    CZelvansModelAnimated jointsOnly;
    jointsOnly.scale = 3.0f;
    AddJoint(jointsOnly, 255, "r", 0, 0, 0);
    jointsOnly.AdjustVertices();
    EXPECT_EQ(jointsOnly.scale, 1.0f);

    CZelvansModelAnimated empty;
    empty.scale = 3.0f;
    empty.AdjustVertices();
    EXPECT_EQ(empty.scale, 3.0f);
}

// Skinned vertices are measured at their posed positions, and vertex 3 at its stored location.
// Group 0 spans y from -1 to 2, group 1 reaches x = -4, and the model box unites the two.
TEST(BuildBoundingBoxTest, FollowsTheSkinnedPose) {
    Rig rig;
    rig.model.InitJoints(0);
    rig.model.BuildBoundingBox();
    // Group 0: vertices 0,1,2. Group 1: vertices 0,1,3 (3 unskinned).
    EXPECT_NEAR(rig.model.groups[0].boundingBox.min.y, -1.0f, 1e-5);
    EXPECT_NEAR(rig.model.groups[0].boundingBox.max.y, 2.0f, 1e-5);
    EXPECT_NEAR(rig.model.groups[1].boundingBox.min.x, -4.0f, 1e-5);
    EXPECT_NEAR(rig.model.boundingBox.min.x, -4.0f, 1e-5);
    EXPECT_NEAR(rig.model.boundingBox.max.x, 1.0f, 1e-5);
    EXPECT_NEAR(rig.model.boundingBox.max.y, 2.0f, 1e-5);

    // Lift the root: every skinned vertex follows, the unskinned one stays.
    rig.model.joints[0]->translation[1].current = 10.0f;
    rig.model.UpdateJoint(0);
    rig.model.BuildBoundingBox();
    // Raising the root by 10 moves vertex 0 from -1 to 9. Group 1's lowest point is then the
    // unskinned vertex at 0.5.
    EXPECT_NEAR(rig.model.groups[0].boundingBox.min.y, 9.0f, 1e-5);
    EXPECT_NEAR(rig.model.groups[1].boundingBox.min.y, 0.5f, 1e-5);
}

// Triangle index 77 is past the table, so group 0 has no usable triangle and keeps the empty-box
// minimum of 100000. The bad vertex index and joint index in group 1 are skipped, leaving a
// maximum x of 1.
TEST(BuildBoundingBoxTest, IndicesOutsideTheTablesAreSkipped) {
    Rig rig;
    rig.model.InitJoints(0);
    rig.model.groups[0].triangleIndices[0] = 77;
    rig.model.triangles[1].indices[2] = 1000;
    rig.model.vertices[0].influences[0].jointIndex = 99;
    rig.model.BuildBoundingBox();
    EXPECT_EQ(rig.model.groups[0].boundingBox.min.x, 100000.0f);
    EXPECT_NEAR(rig.model.groups[1].boundingBox.max.x, 1.0f, 1e-5);
}

// The fake platform is declared before the world, so it is built first and outlives the world's
// teardown. The world owns each model AddModel registers, so the tests never delete them.
class DropTest : public ::testing::Test {
protected:
    // Adds an animated model whose only vertex sits at height `lowest`.
    CZelvansModelAnimated* AddModel(const char* name, float lowest, bool withJoint = true) {
        // The triangle keeps its default indices. InitJoints runs before registration, so the
        // world receives a model whose matrices are already set.
        auto* model = new CZelvansModelAnimated();
        std::strcpy(model->name, name);
        if (withJoint) AddJoint(*model, 255, "root", 0, 0, 0);
        model->numVertices = 1;
        model->vertices = new AnimatedVertex[1];
        SetVertex(model->vertices[0], 0, lowest, 0, withJoint ? 0 : NO_INDEX);
        model->numTriangles = 1;
        model->triangles = new Triangle[1];
        model->triangles[0].numIndices = 3;
        model->numGroups = 1;
        model->groups = new Group[1];
        model->groups[0].numTriangles = 1;
        model->groups[0].triangleIndices = new std::uint32_t[1]{0};
        model->InitJoints(0);
        EXPECT_EQ(zelvans::RegisterModel(world, model, nullptr, {}), ZELVANS_OK);
        return model;
    }
    zelvans::testing::ScopedFakePlatform platform;
    CZelvansWorld world;
};

// A null name drops every animated model with joints. Each root's current y becomes floor minus
// lowest point: 0 - (-3) = 3 for a and 0 - 2 = -2 for b, and finalMatrix follows. Model c has no
// joints and is skipped.
TEST_F(DropTest, NullNameDropsEveryAnimatedModelWithJoints) {
    CZelvansModelAnimated* a = AddModel("a", -3.0f);
    CZelvansModelAnimated* b = AddModel("b", 2.0f);
    CZelvansModelAnimated* noJoints = AddModel("c", -5.0f, false);
    EXPECT_EQ(world.DropModelToFloor(nullptr, 0.0f), ZELVANS_OK);
    EXPECT_FLOAT_EQ(a->joints[0]->translation[1].current, 3.0f);
    EXPECT_FLOAT_EQ(a->joints[0]->finalMatrix(3, 1), 3.0f);
    EXPECT_FLOAT_EQ(b->joints[0]->translation[1].current, -2.0f);
    EXPECT_EQ(noJoints->boundingBox.min.y, 0.0f);  // skipped: box never rebuilt
}

// Here b's lowest point is -1 and the floor is 1, so b's root rises to 2. Names must match
// exactly, so "missing" and "B" fail, and a failed call moves nothing.
TEST_F(DropTest, NamedDropMovesOnlyThatModel) {
    CZelvansModelAnimated* a = AddModel("a", -3.0f);
    CZelvansModelAnimated* b = AddModel("b", -1.0f);
    EXPECT_EQ(world.DropModelToFloor("b", 1.0f), ZELVANS_OK);
    EXPECT_EQ(a->joints[0]->translation[1].current, 0.0f);
    EXPECT_FLOAT_EQ(b->joints[0]->translation[1].current, 2.0f);
    EXPECT_EQ(world.DropModelToFloor("missing", 0.0f), ZELVANS_FAIL);
    EXPECT_EQ(world.DropModelToFloor("B", 0.0f), ZELVANS_FAIL);
    EXPECT_EQ(a->joints[0]->translation[1].current, 0.0f);
}

}  // namespace
