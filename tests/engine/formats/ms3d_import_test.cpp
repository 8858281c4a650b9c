// MilkShape import: generated fixtures, bad files, a truncation sweep and the
// real files made by other tools.
#include <gtest/gtest.h>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/world.h>
#include <cmath>
#include <cstring>

#include "fake_platform.h"
#include "formats/ms3d_reader.h"
#include "ms3d_fixture.h"
#include "test_paths.h"

namespace {

using animtest::Ms3dRecipe;
using animtest::SmallCharacter;
using animtest::WriteMs3d;

// Hands the reader a null pointer for an empty buffer, so the zero-length cases in the truncation
// sweeps test the null-and-zero path and not whatever data() gives for an empty vector.
unsigned long Load(const std::vector<std::uint8_t>& bytes, CZelvansModelAnimated& model) {
    return zelvans::LoadMilkShape(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &model);
}

TEST(Ms3dImport, BuildsMeshSkeletonAndAnimationFromAFixture) {
    // SmallCharacter gives no corners, so the writer makes them up: corner k gets normal (0, 1, k)
    // and s = 0.25·k, and every corner of triangle i gets t = i. Triangle 1 {1,3,2} then disagrees
    // with triangle 0 at vertex 1 (normal z 0 against 1) and at vertex 2 (t 1 against 0), which
    // makes copies 4 and 5. Vertex 3 is first met there, so it keeps its place.
    const auto bytes = WriteMs3d(SmallCharacter());
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(bytes, model), ZELVANS_OK);
    EXPECT_EQ(model.flags & 1u, 1u);
    // Vertices 1 and 2 are shared by corners that disagree (each corner has
    // its own normal and texture coordinates): each gets a copy, appended.
    ASSERT_EQ(model.numVertices, 6u);
    EXPECT_EQ(model.vertices[2].jointIndex, 1);
    // The writer stores bone -1 as one byte, 255, so an unskinned vertex reads back joint index
    // 255 in both places.
    EXPECT_EQ(model.vertices[3].jointIndex, 255) << "bone -1: unskinned";
    EXPECT_EQ(model.vertices[3].influences[0].jointIndex, 255);
    EXPECT_EQ(model.vertices[0].numInfluences, 1);
    EXPECT_EQ(model.vertices[0].influences[0].weight, 1.0f);
    // The first triangle's corners keep the original vertices; t counts from
    // the image's top row, v from its bottom row.
    EXPECT_EQ(model.vertices[1].u, 0.25f);
    // v = 1 − t: triangle 0's corners have t = 0 and get v = 1; the copies from triangle 1 have t
    // = 1 and get v = 0.
    EXPECT_EQ(model.vertices[1].v, 1.0f);
    EXPECT_EQ(model.vertices[1].normal[2], 1.0f);
    EXPECT_EQ(model.vertices[2].normal[2], 2.0f);
    EXPECT_EQ(model.vertices[2].v, 1.0f);
    ASSERT_EQ(model.numTriangles, 2u);
    EXPECT_EQ(model.triangles[1].numIndices, 3u);
    // Triangle 1 {1,3,2} becomes {4,3,5}: vertex 1's copy, the untouched vertex 3, then vertex 2's
    // copy.
    EXPECT_EQ(model.triangles[1].indices[0], 4u);
    EXPECT_EQ(model.triangles[1].indices[1], 3u);
    EXPECT_EQ(model.triangles[1].indices[2], 5u);
    // The copies carry the second triangle's values and their source's skin.
    EXPECT_EQ(model.vertices[4].u, 0.0f);
    // Copy 4 is vertex 1 at (1,0,0) with triangle 1's corner 0 values: normal z 0, s 0, v 0, and
    // vertex 1's joint 0.
    EXPECT_EQ(model.vertices[4].v, 0.0f);
    EXPECT_EQ(model.vertices[4].normal[2], 0.0f);
    EXPECT_EQ(model.vertices[4].location[0], 1.0f);
    EXPECT_EQ(model.vertices[4].jointIndex, 0);
    // Copy 5 is vertex 2 at (0,2,0), keeping joint 1, with corner 2's normal z 2 and v 0.
    EXPECT_EQ(model.vertices[5].v, 0.0f);
    EXPECT_EQ(model.vertices[5].normal[2], 2.0f);
    EXPECT_EQ(model.vertices[5].jointIndex, 1);
    EXPECT_EQ(model.vertices[5].location[1], 2.0f);
    ASSERT_EQ(model.numGroups, 2);
    EXPECT_STREQ(model.groups[0].name, "body");
    EXPECT_EQ(model.groups[0].numTriangles, 2u);
    EXPECT_EQ(model.groups[0].triangleIndices[1], 1u);
    EXPECT_EQ(model.groups[0].materialIndices[0], 0);
    // The extra group's material -1 is written as the byte 255 and kept as it is.
    EXPECT_EQ(model.groups[1].materialIndices[0], 255);
    ASSERT_EQ(model.numMaterials, 1);
    EXPECT_STREQ(model.materials[0].textureFile, "data/Wood.bmp");
    EXPECT_EQ(model.materials[0].textureId, -1);
    // textureId is still -1 after the reader alone, and the writer gives every material shininess
    // 12.5.
    EXPECT_EQ(model.materials[0].shininess, 12.5f);

    ASSERT_EQ(model.numJoints, 2);
    EXPECT_STREQ(model.joints[1]->name, "Spine");
    EXPECT_EQ(model.joints[1]->parentIndex, 0) << "parent names match ignoring case";
    EXPECT_EQ(model.joints[0]->numChildren, 1);
    EXPECT_EQ(model.joints[0]->children[0], 1);
    // The rest builder turns by the inverse of its angles' Rz · Ry · Rx, so
    // the file's 0.1 about x is stored as -0.1.
    EXPECT_NEAR(model.joints[1]->rotation[0].initial, -0.1f, 1e-7);
    // Rest translations come straight from the file's pos, here (0, 1, 0).
    EXPECT_EQ(model.joints[0]->translation[1].initial, 1.0f);

    ASSERT_EQ(model.numAnimations, 1);
    const CZelvansAnimationData& a = *model.animations[0];
    EXPECT_STREQ(a.name, "Default MS3D Animation");
    EXPECT_EQ(a.framesPerSecond, 24.0f);
    // 48 frames at 24 per second give 48 / 24 = 2 s, stored as 2000 ms.
    EXPECT_EQ(a.numFrames, 48.0f);
    EXPECT_EQ(a.duration, 2000.0f);
    EXPECT_EQ(a.model, &model);
    // Uneven key counts: every key of both kinds, and the next joint read from
    // its right place; each ring ends with its last key held at 2000 ms.
    EXPECT_EQ(a.tracks[0]->numRotationKeys, 4u);
    // Hips has 3 rotation keys in the file plus the held end key, making 4, and 1 position key
    // plus it, making 2. Spine has 1 + 1 = 2 and 2 + 1 = 3.
    EXPECT_EQ(a.tracks[0]->numPositionKeys, 2u);
    EXPECT_EQ(a.tracks[1]->numRotationKeys, 2u);
    EXPECT_EQ(a.tracks[1]->numPositionKeys, 3u);
    EXPECT_EQ(a.tracks[0]->rotationKeys->next->key->time, 500.0f) << "0.5 s is 500 ms";
    EXPECT_FLOAT_EQ(a.tracks[0]->rotationKeys->next->key->value[0], 0.1f);
    // The ring is circular: the first key's previous is the last one, which is the 1.0 s key
    // (value 0.2) held at 2000 ms.
    EXPECT_EQ(a.tracks[0]->rotationKeys->previous->key->time, 2000.0f);
    EXPECT_FLOAT_EQ(a.tracks[0]->rotationKeys->previous->key->value[0], 0.2f);
    // Position keys are relative to the rest pose: rest translation plus the
    // key turned by the rest rotation (0.1 about x).
    const Key& moved = *a.tracks[1]->positionKeys->next->key;
    // Spine's key at 0.5 s is (0, 1.5, 0). Turned 0.1 about x it becomes (0, 1.5·cos 0.1, 1.5·sin
    // 0.1), and the rest translation then adds 1 to y.
    EXPECT_FLOAT_EQ(moved.value[1], 1.0f + 1.5f * std::cos(0.1f));
    EXPECT_FLOAT_EQ(moved.value[2], 1.5f * std::sin(0.1f));
}

// A cube with one vertex per corner whose faces each carry their own normal
// and a whole texture: every corner of every face is its own vertex.
Ms3dRecipe SharedCornerCube() {
    Ms3dRecipe s;
    // Vertex i sits at (bit 0, bit 1, bit 2) of i, so 0 is the origin and 7 is (1,1,1). Bone -1
    // leaves every vertex unskinned.
    for (int i = 0; i < 8; ++i)
        s.vertices.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1), -1});
    // Each face as four vertex numbers, counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    // Texture corners in the same order as a face's four vertices; the first two have t = 1, so
    // after v = 1 − t they land on v = 0.
    const float st[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int f = 0; f < 6; ++f) {
        // Each quad splits along its 0–2 diagonal, so both triangles of a face use its corners 0
        // and 2 with the same normal and coordinates.
        const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& tri : tris) {
            s.triangles.push_back({faces[f][tri[0]], faces[f][tri[1]], faces[f][tri[2]]});
            std::vector<Ms3dRecipe::C> corners;
            for (int k : tri)
                corners.push_back({{normals[f][0], normals[f][1], normals[f][2]}, st[k][0], st[k][1]});
            s.corners.push_back(corners);
        }
    }
    // One group holds all twelve triangles with material -1, and clearing the joints leaves the
    // file with none.
    s.groups = {{"cube", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, -1}};
    s.joints.clear();
    return s;
}

TEST(Ms3dImport, CornersThatDisagreeSplitTheirVertexAndCornersThatAgreeShareIt) {
    const Ms3dRecipe cube = SharedCornerCube();
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(WriteMs3d(cube), model), ZELVANS_OK);
    ASSERT_EQ(model.numTriangles, 12u);
    EXPECT_EQ(model.numVertices, 24u) << "three faces meet at each of the 8 corners";
    for (unsigned t = 0; t < 12; ++t) {
        const Ms3dRecipe::T& in = cube.triangles[t];
        const int source[3] = {in.a, in.b, in.c};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "triangle " << t << " corner " << k);
            const std::uint32_t index = model.triangles[t].indices[k];
            ASSERT_LT(index, model.numVertices);
            const AnimatedVertex& v = model.vertices[index];
            const Ms3dRecipe::C& c = cube.corners[t][static_cast<std::size_t>(k)];
            EXPECT_EQ(v.location[0], cube.vertices[static_cast<std::size_t>(source[k])].x);
            EXPECT_EQ(v.location[1], cube.vertices[static_cast<std::size_t>(source[k])].y);
            EXPECT_EQ(v.location[2], cube.vertices[static_cast<std::size_t>(source[k])].z);
            for (int a = 0; a < 3; ++a) EXPECT_EQ(v.normal[a], c.normal[a]);
            EXPECT_EQ(v.u, c.s);
            // The reader flips t, so v is checked against 1 − t.
            EXPECT_EQ(v.v, 1.0f - c.t);
            EXPECT_EQ(v.jointIndex, NO_INDEX);
        }
        // The two triangles of a face share their diagonal's vertices.
        if (t % 2 == 1) {
            // Triangle 1's corner 0 is the face's corner 0 and its corner 1 is the face's corner
            // 2, which are triangle 0's corners 0 and 2.
            EXPECT_EQ(model.triangles[t].indices[0], model.triangles[t - 1].indices[0]);
            EXPECT_EQ(model.triangles[t].indices[1], model.triangles[t - 1].indices[2]);
        }
    }
    // The first face met keeps its original vertices in their places.
    for (unsigned t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_LT(model.triangles[t].indices[k], 8u);
}

// Corner values are compared as numbers: -0 agrees with 0, and a NaN agrees
// with nothing, not even the same bits, so each NaN corner after a vertex's
// first gets a vertex of its own.
TEST(Ms3dImport, CornerValuesAreComparedAsNumbers) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        float firstX, secondX;  // the normal's x at vertex 0's two corners
        float otherX;           // the normal's x at vertex 2's second corner
        std::uint32_t vertices;
        std::uint32_t secondTriangle[3];
    };
    const Case cases[] = {
        {"all agree", 0.0f, 0.0f, 0.0f, 4, {0, 2, 3}},
        {"-0 agrees with 0", 0.0f, -0.0f, -0.0f, 4, {0, 2, 3}},
        {"a different normal splits", 0.0f, 0.5f, 0.0f, 5, {4, 2, 3}},
        {"the same NaN twice splits", nan, nan, 0.0f, 5, {4, 2, 3}},
        {"a NaN after a number splits", 0.0f, nan, 0.0f, 5, {4, 2, 3}},
        {"copies keep the order corners are met", 0.5f, nan, 0.5f, 6, {4, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ms3dRecipe quad;
        // Vertices at (0,0), (1,0), (0,1) and (1,1); both triangles use vertices 0 and 2.
        for (int i = 0; i < 4; ++i) quad.vertices.push_back({float(i & 1), float(i >> 1), 0, -1});
        quad.triangles = {{0, 1, 2}, {0, 2, 3}};
        const Ms3dRecipe::C plain{{0, 0, 1}, 0, 0};
        quad.corners = {{plain, plain, plain}, {plain, plain, plain}};
        // Vertex 0 is met at triangle 0 corner 0 and at triangle 1 corner 0. Vertex 2 is met at
        // triangle 0 corner 2, which stays plain, and at triangle 1 corner 1. So firstX and
        // secondX decide whether vertex 0 splits, and otherX decides whether vertex 2 does.
        quad.corners[0][0].normal[0] = c.firstX;
        quad.corners[1][0].normal[0] = c.secondX;
        quad.corners[1][1].normal[0] = c.otherX;
        quad.groups = {{"quad", {0, 1}, -1}};
        quad.joints.clear();
        CZelvansModelAnimated model;
        ASSERT_EQ(Load(WriteMs3d(quad), model), ZELVANS_OK);
        // In the last case both split: 0.5 against NaN for vertex 0 and 0 against 0.5 for vertex
        // 2. Copies 4 and 5 follow the order in which triangle 1's corners are met, giving 6
        // vertices.
        EXPECT_EQ(model.numVertices, c.vertices);
        ASSERT_EQ(model.numTriangles, 2u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(model.triangles[0].indices[k], static_cast<std::uint32_t>(k));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(model.triangles[1].indices[k], c.secondTriangle[k]) << "corner " << k;
        // Every corner reads back its own normal (NaN as NaN).
        for (unsigned t = 0; t < 2; ++t) {
            // The bound on the index stops a wrong index, already reported above, from reading
            // past the vertices.
            for (unsigned k = 0; k < 3 && model.triangles[t].indices[k] < model.numVertices; ++k) {
                const float x = model.vertices[model.triangles[t].indices[k]].normal[0];
                const float want = quad.corners[t][k].normal[0];
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(x)) << t << "," << k;
                else
                    EXPECT_EQ(x, want) << t << "," << k;
            }
        }
    }
}

TEST(Ms3dImport, ParentMatchingNoJointMakesARootAndATenthChildIsNotListed) {
    Ms3dRecipe s = SmallCharacter();
    // Spine's parent now names no joint. Ten more joints, kid0 to kid9 at indices 2 to 11, name
    // Hips as parent, so with Spine detached Hips has exactly ten children but lists only nine.
    s.joints[1].parent = "nobody";
    for (int i = 0; i < 10; ++i) s.joints.push_back({"kid" + std::to_string(i), "Hips", {}, {}, {}, {}});
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(WriteMs3d(s), model), ZELVANS_OK);
    EXPECT_EQ(model.joints[1]->parentIndex, 255);
    EXPECT_EQ(model.joints[0]->numChildren, 9);
    // children[8] is kid8 at joint 10; kid9 at joint 11 is left out of the list.
    EXPECT_EQ(model.joints[0]->children[8], 10);
    EXPECT_EQ(model.joints[11]->parentIndex, 0) << "the tenth child still links to its parent";
}

TEST(Ms3dImport, FileWithoutJointsHoldsOneDefaultAnimation) {
    Ms3dRecipe s = SmallCharacter();
    s.joints.clear();
    // All bones are set to -1 so that no vertex names a joint the file no longer has.
    for (auto& v : s.vertices) v.bone = -1;
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(WriteMs3d(s), model), ZELVANS_OK);
    EXPECT_EQ(model.numJoints, 0);
    ASSERT_EQ(model.numAnimations, 1);
    // The writer still puts 24 fps and 48 frames in the file, yet with no joints the animation is
    // the default one: 1000 ms at 30 fps, no name, no tracks.
    EXPECT_EQ(model.animations[0]->duration, 1000.0f);
    EXPECT_EQ(model.animations[0]->framesPerSecond, 30.0f);
    EXPECT_EQ(model.animations[0]->name[0], '\0');
    EXPECT_EQ(model.animations[0]->numJoints, 0);
}

TEST(Ms3dImport, BadFilesAreRejectedAndDanglingReferencesBecomeNone) {
    struct Case {
        const char* what;
        void (*change)(Ms3dRecipe&);
        unsigned long result;
    } cases[] = {
        {"version 3", [](Ms3dRecipe& s) { s.version = 3; }, ZELVANS_E_FILE},
        {"vertex index past the vertices", [](Ms3dRecipe& s) { s.triangles[1].c = 4; }, ZELVANS_E_FILE},
        {"largest vertex index in the first corner", [](Ms3dRecipe& s) { s.triangles[0].a = 0xFFFF; },
         ZELVANS_E_FILE},
        {"triangles without vertices", [](Ms3dRecipe& s) { s.vertices.clear(); }, ZELVANS_E_FILE},
        {"triangle index past the triangles", [](Ms3dRecipe& s) { s.groups[1].triangles = {2}; },
         ZELVANS_E_FILE},
        {"129 joints",
         [](Ms3dRecipe& s) {
             // Bones are set to -1 so that only the joint count, one past 128, is at stake.
             s.joints.resize(129);
             for (auto& v : s.vertices) v.bone = -1;
         },
         ZELVANS_E_FILE},
        {"128 joints", [](Ms3dRecipe& s) { s.joints.resize(128); }, ZELVANS_OK},
        {"trailing extension data", [](Ms3dRecipe& s) { s.trailing = 1780; }, ZELVANS_OK},
    };
    // Each case edits a fresh SmallCharacter, so the changes never stack.
    for (const Case& c : cases) {
        Ms3dRecipe s = SmallCharacter();
        c.change(s);
        CZelvansModelAnimated model;
        EXPECT_EQ(Load(WriteMs3d(s), model), c.result) << c.what;
    }
    std::vector<std::uint8_t> wrongId = WriteMs3d(SmallCharacter());
    // Lowering the id's first letter is enough to reject the file.
    wrongId[0] = 'm';
    CZelvansModelAnimated model;
    EXPECT_EQ(Load(wrongId, model), ZELVANS_E_FILE);

    Ms3dRecipe s = SmallCharacter();
    // Dangling references are not errors: a bone or material number past the file's lists loads as
    // 255, the same as none.
    s.vertices[0].bone = 2;    // the file has two joints
    s.groups[0].material = 1;  // and one material
    CZelvansModelAnimated loose;
    ASSERT_EQ(Load(WriteMs3d(s), loose), ZELVANS_OK);
    EXPECT_EQ(loose.vertices[0].jointIndex, 255);
    EXPECT_EQ(loose.vertices[0].influences[0].jointIndex, 255);
    EXPECT_EQ(loose.groups[0].materialIndices[0], 255);
}

TEST(Ms3dImport, EveryTruncationBeforeTheJointsEndIsRejected) {
    const auto full = WriteMs3d(SmallCharacter());
    // Covers every prefix from 0 bytes, a null pointer, up to one byte short. SmallCharacter
    // writes no trailing bytes, so each cut ends inside data the reader needs.
    for (std::size_t n = 0; n < full.size(); ++n) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        CZelvansModelAnimated model;
        EXPECT_EQ(Load(cut, model), ZELVANS_E_FILE) << n;
    }
    CZelvansModelAnimated model;
    EXPECT_EQ(Load(full, model), ZELVANS_OK);
}

TEST(Ms3dImport, CountsBeyondTheFileAreRejectedWithoutAllocating) {
    animtest::Bytes b;
    // 65535 vertices at 15 bytes each (flag byte, three floats, bone byte, one more byte) need
    // 983,025 bytes, but only 30 follow. vertices staying null shows the count was checked against
    // the size before any allocation.
    b.text("MS3D000000", 10).u32(4).u16(65535).zeros(30);
    CZelvansModelAnimated model;
    EXPECT_EQ(Load(b.data, model), ZELVANS_E_FILE);
    EXPECT_EQ(model.vertices, nullptr);
}

// Vertex counts and indices are unsigned 16-bit: a mesh of more than 32,767
// vertices must read whole, its highest indices included.
TEST(Ms3dImport, ReadsMeshesBeyondSignedSixteenBitVertexCounts) {
    animtest::Ms3dRecipe s;
    // 200 × 200 = 40,000 vertices, above 32,767.
    const int n = 200;  // 40,000 vertices
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) s.vertices.push_back({float(x), float(y), 0.0f, -1});
    const int last = n * n - 1;
    // The two triangles share no vertex, so no corner copies are made and the count stays 40,000;
    // last is 39,999 and last − n is 39,799.
    s.triangles = {{0, 1, n}, {last - n, last - 1, last}};
    s.groups = {{"all", {0, 1}, -1}};
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(animtest::WriteMs3d(s), model), ZELVANS_OK);
    EXPECT_EQ(model.numVertices, 40000u);
    ASSERT_EQ(model.numTriangles, 2u);
    EXPECT_EQ(model.triangles[1].indices[2], static_cast<std::uint32_t>(last));
    // Vertex 39,999 is the grid's far corner, x = 199.
    EXPECT_EQ(model.vertices[last].location[0], float(n - 1));
}

class Ms3dWorld : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the fake platform exists before the
    // world and is destroyed after it.
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansWorld world;
};

TEST_F(Ms3dWorld, AddMilkShapeModelScalesNamesAndRegisters) {
    // The model registers under the file name's text before its first dot, "Fighter".
    const std::string path = zelvans::testing::TempPath("Fighter.Left.ms3d");
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(path, WriteMs3d(SmallCharacter())));
    ASSERT_EQ(world.AddMilkShapeModel(path.c_str(), 10.0f), ZELVANS_OK);
    ASSERT_EQ(world.numModels, 1u);
    CZelvansModelAnimated* model = nullptr;
    ASSERT_EQ(world.GetModel("Fighter", &model), ZELVANS_OK);
    EXPECT_EQ(model->kind, MODEL_KIND_ANIMATED);
    EXPECT_NE(model->timer, nullptr);
    // The fixture spans y from 0 to 2, so a wanted height of 10 needs scale 5. Vertex 2 at y 2
    // becomes 10, and Hips' rest translation 1 becomes 5.
    EXPECT_FLOAT_EQ(model->scale, 5.0f) << "2 units tall, wanted 10";
    EXPECT_FLOAT_EQ(model->vertices[2].location[1], 10.0f);
    EXPECT_FLOAT_EQ(model->joints[0]->translation[1].initial, 5.0f) << "rest translations scaled too";
    // 6 vertices after the corner splits and 2 triangles.
    EXPECT_EQ(world.totalVertices, 6u);
    EXPECT_EQ(world.totalTriangles, 2u);
    // The imported animation plays.
    model->LoadFrame(model->animations[0], 0);
    // 250 ms is halfway between Hips' rotation keys at 0 ms (0) and 500 ms (0.1), so it is turned
    // 0.05 about x and element 5 of its matrix is cos 0.05.
    EXPECT_EQ(model->AdvanceAnimation(250), ZELVANS_OK);
    EXPECT_NEAR(model->joints[0]->finalMatrix.m[5], std::cos(0.05f), 1e-5);
}

TEST_F(Ms3dWorld, FailuresLeaveTheWorldUnchanged) {
    EXPECT_EQ(world.AddMilkShapeModel(zelvans::testing::TempPath("missing.ms3d").c_str(), 1.0f),
              ZELVANS_FAIL);
    Ms3dRecipe s = SmallCharacter();
    // Vertex index 99 with only 4 vertices: the reader's file error reaches the caller as
    // ZELVANS_FAIL, the same as the missing file.
    s.triangles[0].a = 99;
    const std::string path = zelvans::testing::TempPath("bad.ms3d");
    zelvans::testing::WriteFileBytes(path, WriteMs3d(s));
    EXPECT_EQ(world.AddMilkShapeModel(path.c_str(), 1.0f), ZELVANS_FAIL);
    // Neither failure registers a model or adds to the vertex total.
    EXPECT_EQ(world.numModels, 0u);
    EXPECT_EQ(world.totalVertices, 0u);
}

// Holds one real file's header counts, its frames and fps, and the vertex count it should have
// after corner splits.
struct RealMs3d {
    const char* file;
    unsigned vertices, triangles, groups, materials, joints;
    float frames, fps;
    // Vertices once every distinct normal and texture coordinate pair of a
    // vertex's corners has its own (counted from the file by hand).
    unsigned splitVertices;
};

class Ms3dRealFiles : public ::testing::TestWithParam<RealMs3d> {};

TEST_P(Ms3dRealFiles, ImportWithTheCountsOfTheirHeaders) {
    const RealMs3d& r = GetParam();
    ZELVANS_REQUIRE_REAL_FILE(path, std::string("ms3d/") + r.file);
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansWorld world;
    ASSERT_EQ(world.AddMilkShapeModel(path.c_str(), 2.0f), ZELVANS_OK);
    CZelvansModelAnimated* model = static_cast<CZelvansModelAnimated*>(world.models[0]);
    // Only the count after splits is compared; the file's own count goes in the message.
    EXPECT_EQ(model->numVertices, r.splitVertices) << r.vertices << " in the file";
    EXPECT_EQ(model->numTriangles, r.triangles);
    EXPECT_EQ(model->numGroups, r.groups);
    EXPECT_EQ(model->numMaterials, r.materials);
    EXPECT_EQ(model->numJoints, r.joints);
    ASSERT_EQ(model->numAnimations, 1);
    // Frames and fps are checked only for files with joints, since a jointless file gets the
    // default animation whatever its header says.
    if (r.joints > 0) {
        EXPECT_EQ(model->animations[0]->numFrames, r.frames);
        EXPECT_EQ(model->animations[0]->framesPerSecond, r.fps);
    }
}

// Columns follow RealMs3d: file, vertices, triangles, groups, materials, joints, frames, fps,
// split vertices. twospheres grows from 124 to 178 vertices, while Wuson keeps its 2117.
INSTANTIATE_TEST_SUITE_P(Files, Ms3dRealFiles,
                         ::testing::Values(RealMs3d{"nehe_model.ms3d", 40, 76, 1, 2, 9, 24, 24, 40},
                                           RealMs3d{"twospheres_withmats.ms3d", 124, 240, 2, 2, 0, 30, 24,
                                                    178},
                                           RealMs3d{"Wuson.ms3d", 2117, 3732, 1, 0, 0, 30, 24, 2117},
                                           RealMs3d{"modelpillu.ms3d", 172, 336, 2, 1, 0, 24, 24, 234},
                                           RealMs3d{"empty_model.ms3d", 0, 0, 0, 1, 0, 24, 24, 0}));

TEST(Ms3dRealFile, NeheModelPlaysItsAnimationWithFinitePoses) {
    ZELVANS_REQUIRE_REAL_FILE(path, "ms3d/nehe_model.ms3d");
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansWorld world;
    ASSERT_EQ(world.AddMilkShapeModel(path.c_str(), 2.0f), ZELVANS_OK);
    CZelvansModelAnimated* model = static_cast<CZelvansModelAnimated*>(world.models[0]);
    const CZelvansAnimationData& a = *model->animations[0];
    unsigned rotationKeys = 0, positionKeys = 0;
    // Keys are summed over every track. Each ring also gains a held end key, so the totals are
    // checked as at least 21.
    for (unsigned j = 0; j < a.numJoints; ++j) {
        rotationKeys += a.tracks[j]->numRotationKeys;
        positionKeys += a.tracks[j]->numPositionKeys;
    }
    // The file's 21 keys of each kind, and each ring's last key held until
    // the end, 1000 ms.
    EXPECT_GE(rotationKeys, 21u);
    EXPECT_GE(positionKeys, 21u);
    EXPECT_STREQ(model->materials[0].textureFile, "data/Wood.bmp");
    model->LoadFrame(model->animations[0], 0);
    ASSERT_EQ(world.StartAllAnimation(4), ZELVANS_OK);
    Matrix previous = model->joints[model->numJoints - 1]->finalMatrix;
    bool moved = false;
    // 60 steps of 25 ms make 1500 ms, past the 1000 ms end, so playback crosses the animation's
    // end. Each step checks that every joint's matrix is finite and whether the last joint's pose
    // has changed.
    for (int step = 0; step < 60; ++step) {
        fake->AdvanceMs(25);
        ASSERT_EQ(world.AdvanceAllAnimation(4), ZELVANS_OK);
        for (unsigned j = 0; j < model->numJoints; ++j)
            for (float f : model->joints[j]->finalMatrix.m) ASSERT_TRUE(std::isfinite(f)) << "joint " << j;
        const Matrix& now = model->joints[model->numJoints - 1]->finalMatrix;
        moved = moved || std::memcmp(previous.m, now.m, sizeof now.m) != 0;
    }
    EXPECT_TRUE(moved);
}

TEST(Ms3dRealFile, EveryTruncationOfARealFileIsHandled) {
    ZELVANS_REQUIRE_REAL_FILE(path, "ms3d/nehe_model.ms3d");
    const auto full = zelvans::testing::ReadFileBytes(path);
    // Every seventh prefix is tried. A cut that keeps everything through the joints can load,
    // since the trailing-data case shows that extra bytes after them are accepted, so
    // ZELVANS_E_FILE and ZELVANS_OK both pass.
    for (std::size_t n = 0; n < full.size(); n += 7) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        CZelvansModelAnimated model;
        const unsigned long result = Load(cut, model);
        EXPECT_TRUE(result == ZELVANS_E_FILE || result == ZELVANS_OK) << n;
    }
}

}  // namespace
