// Import by file name: the kind from the extension, each kind's import, and
// failures that leave the world as it was.
#include <gtest/gtest.h>

#include <zelvans/animation.h>
#include <zelvans/file_import.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bvh_fixture.h"
#include "chunk_writer.h"
#include "ms3d_fixture.h"
#include "test_paths.h"
#include "zvm_fixture.h"

namespace {

using zelvans::testing::Chunk;
using zelvans::testing::TempPath;
using zelvans::testing::WriteFileBytes;
using Bytes = std::vector<unsigned char>;

// The loaders are given unsigned char bytes, so each fixture is copied into that type.
Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Ms3dBytes() {
    const std::vector<std::uint8_t> bytes = animtest::WriteMs3d(animtest::SmallCharacter());
    return Bytes(bytes.begin(), bytes.end());
}

Bytes ZvmBytes() {
    const std::vector<std::uint8_t> bytes = zelvans::testing::FixtureBytes();
    return Bytes(bytes.begin(), bytes.end());
}

// One triangle in one mesh.
Bytes TriangleFile3ds() {
    // The points chunk holds a count of 3, then the vertices (0,0,0), (1,0,0) and (0,1,0) as nine
    // floats.
    Chunk points(0x4110);
    points.U16(3).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0);
    Chunk faces(0x4120);
    // The faces chunk holds a count of 1 and one face of four 16-bit words, the first three
    // indexing the points.
    faces.U16(1).U16(0).U16(1).U16(2).U16(7);
    Chunk mesh(0x4100);
    mesh.Add(points).Add(faces);
    Chunk object(0x4000);
    object.Text("Tri").Add(mesh);
    Chunk editor(0x3D3D);
    // The object named "Tri" holds the mesh. The editor and main chunks each begin with a small
    // sub-chunk before their content.
    editor.Add(Chunk(0x3D3E).U16(3).U16(0)).Add(object);
    Chunk main(0x4D4D);
    main.Add(Chunk(0x0002).U16(3).U16(0)).Add(editor);
    return main.Encode();
}

std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = TempPath(name);
    // A failed write is recorded, but the path is still returned so the caller's own checks run.
    EXPECT_TRUE(WriteFileBytes(path, bytes)) << path;
    return path;
}

// What a failed import must leave alone.
struct WorldState {
    // A snapshot of the model count, vertex and triangle totals, the whole model pointer table and
    // the raw bytes of the world's bounds.
    explicit WorldState(const CZelvansWorld& w)
        : numModels(w.numModels), totalVertices(w.totalVertices), totalTriangles(w.totalTriangles) {
        std::memcpy(models, w.models, sizeof models);
        std::memcpy(bounds, &w.bounds, sizeof bounds);
    }
    // Bytes are compared, so any change at all to the bounds or to a table slot counts as a
    // difference.
    bool operator==(const WorldState& o) const {
        return numModels == o.numModels && totalVertices == o.totalVertices &&
               totalTriangles == o.totalTriangles && std::memcmp(models, o.models, sizeof models) == 0 &&
               std::memcmp(bounds, o.bounds, sizeof bounds) == 0;
    }
    std::uint32_t numModels, totalVertices, totalTriangles;
    CZelvansModel* models[MAX_MODELS];
    unsigned char bounds[sizeof(Box)];
};

// Only the text after the last dot counts, in any case, and only when that dot comes after the
// last '/' or '\'. Empty and null names are unknown.
TEST(ImportKind, TellsTheKindFromTheExtensionInEitherCase) {
    const struct {
        const char* name;
        std::uint32_t kind;
    } cases[] = {
        {"fighter.zvm", IMPORT_FILE_ZVM},
        {"FIGHTER.ZVM", IMPORT_FILE_ZVM},
        {"a/b.ms3d", IMPORT_FILE_MS3D},
        {"a\\b.MS3D", IMPORT_FILE_MS3D},
        {"walk.bvh", IMPORT_FILE_BVH},
        {"walk.Bvh", IMPORT_FILE_BVH},
        {"lantern.3ds", IMPORT_FILE_3DS},
        {"LANTERN.3DS", IMPORT_FILE_3DS},
        {"two.dots.ms3d", IMPORT_FILE_MS3D},
        {"fighter.ms3d.bak", IMPORT_FILE_UNKNOWN},
        {"folder.ms3d/fighter", IMPORT_FILE_UNKNOWN},
        {"folder.ms3d\\fighter", IMPORT_FILE_UNKNOWN},
        {"fighter", IMPORT_FILE_UNKNOWN},
        {"fighter.", IMPORT_FILE_UNKNOWN},
        {"sky.bmp", IMPORT_FILE_UNKNOWN},
        {"model.zvmx", IMPORT_FILE_UNKNOWN},
        {"", IMPORT_FILE_UNKNOWN},
        {nullptr, IMPORT_FILE_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(ZelvansImportKind(c.name), c.kind);
    }
}

class ImportFile : public ::testing::Test {
protected:
    CZelvansWorld world;
};

TEST_F(ImportFile, EachKindBecomesTheNewLastModel) {
    const struct {
        const char* name;
        Bytes bytes;
        std::uint32_t joints, vertices;
    } cases[] = {
        {"model.zvm", ZvmBytes(), 3, 5},
        {"MODEL_UPPER.ZVM", ZvmBytes(), 3, 5},
        {"character.ms3d", Ms3dBytes(), 2, 6},
        {"CHARACTER_UPPER.MS3D", Ms3dBytes(), 2, 6},
        {"chain.bvh", TextBytes(animtest::ChainBvh(2, 3)), 4, 0},
        {"triangle.3DS", TriangleFile3ds(), 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        const std::uint32_t before = world.numModels;
        CZelvansModelAnimated* model = nullptr;
        const char* reason = "unset";
        // On success the reason is set to an empty string, which replaces "unset".
        ASSERT_EQ(ZelvansImportFile(&world, path.c_str(), 0.0f, &model, &reason), ZELVANS_OK) << reason;
        EXPECT_STREQ(reason, "");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(world.numModels, before + 1);
        // The new model is placed in the slot just past the models that were there before.
        EXPECT_EQ(world.models[before], model);
        EXPECT_EQ(model->numJoints, c.joints);
        EXPECT_EQ(model->numVertices, c.vertices);
    }
}

TEST_F(ImportFile, BvhBringsItsMotion) {
    const std::string path = Write("motion.bvh", TextBytes(animtest::ChainBvh(1, 5)));
    CZelvansModelAnimated* model = nullptr;
    ASSERT_EQ(ZelvansImportFile(&world, path.c_str(), 0.0f, &model, nullptr), ZELVANS_OK);
    ASSERT_NE(model->animations[0], nullptr);
    // ChainBvh(1, 5) gives 5 frames.
    EXPECT_EQ(model->animations[0]->numFrames, 5u);
}

// An import's first animation is the one that plays: the world's frame loop
// (AdvanceAnimation from the clock) poses the model with no LoadFrame first.
TEST_F(ImportFile, TheFirstAnimationPlaysWithoutBeingChosen) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"played.bvh", TextBytes(animtest::ChainBvh(1, 5))}, {"played.ms3d", Ms3dBytes()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZelvansModelAnimated* model = nullptr;
        ASSERT_EQ(ZelvansImportFile(&world, Write(c.name, c.bytes).c_str(), 0.0f, &model, nullptr),
                  ZELVANS_OK);
        ASSERT_NE(model->animations[0], nullptr);
        // Import selects animation 0, so advancing the clock poses the model at once.
        EXPECT_EQ(model->currentAnimation, 0);
        EXPECT_EQ(model->AdvanceAnimation(0.0f), ZELVANS_OK);
    }
}

TEST_F(ImportFile, MilkShapeKeepsItsOwnSizeOrTakesTheGivenHeight) {
    // The small character spans y 0 to 2.
    const std::string path = Write("sized.ms3d", Ms3dBytes());
    float own = 0.0f;
    // The height is read from the file alone. No model is added.
    ASSERT_EQ(ZelvansMilkShapeHeight(path.c_str(), &own), ZELVANS_OK);
    EXPECT_FLOAT_EQ(own, 2.0f);
    EXPECT_EQ(world.numModels, 0u);

    CZelvansModelAnimated* kept = nullptr;
    ASSERT_EQ(ZelvansImportFile(&world, path.c_str(), 0.0f, &kept, nullptr), ZELVANS_OK);
    // Height 0 keeps the file's own size, so the scale is 1 and the top vertex stays at y 2.
    EXPECT_FLOAT_EQ(kept->scale, 1.0f);
    EXPECT_FLOAT_EQ(kept->vertices[2].location[1], 2.0f);
    CZelvansModelAnimated* scaled = nullptr;
    // Asking for height 8 against an own height of 2 gives scale 8 / 2 = 4, so that vertex moves
    // to y 8.
    ASSERT_EQ(ZelvansImportFile(&world, path.c_str(), 8.0f, &scaled, nullptr), ZELVANS_OK);
    EXPECT_FLOAT_EQ(scaled->scale, 4.0f);
    EXPECT_FLOAT_EQ(scaled->vertices[2].location[1], 8.0f);
}

// Learning a MilkShape file's own height must not touch a model that shares
// the file's name.
TEST_F(ImportFile, OwnSizeImportLeavesAModelOfTheSameNameAlone) {
    const std::string path = Write("fighter.ms3d", Ms3dBytes());
    CZelvansModelAnimated* first = nullptr;
    ASSERT_EQ(ZelvansImportFile(&world, path.c_str(), 0.0f, &first, nullptr), ZELVANS_OK);
    ASSERT_STREQ(first->name, "fighter");
    first->position.location.x = 5.0f;  // tells this model apart

    // Importing the same file again adds a second, separate model. The first keeps its marked
    // position.
    CZelvansModelAnimated* second = nullptr;
    ASSERT_EQ(ZelvansImportFile(&world, path.c_str(), 0.0f, &second, nullptr), ZELVANS_OK);
    ASSERT_EQ(world.numModels, 2u);
    EXPECT_EQ(world.models[0], first);
    EXPECT_EQ(world.models[1], second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->position.location.x, 5.0f);
}

// One model is imported first, so the world being checked is not empty.
TEST_F(ImportFile, FailuresSayWhyAndLeaveTheWorldAsItWas) {
    const std::string kept = Write("kept.ms3d", Ms3dBytes());
    ASSERT_EQ(ZelvansImportFile(&world, kept.c_str(), 0.0f, nullptr, nullptr), ZELVANS_OK);
    const Bytes garbage(64, 'x');
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {TempPath("absent.ms3d"), "cannot open the file"},
        {TempPath("absent.bmp"), "unknown file kind (expected .zvm, .ms3d, .bvh or .3ds)"},
        {Write("picture.bmp", garbage), "unknown file kind (expected .zvm, .ms3d, .bvh or .3ds)"},
        {Write("noextension", garbage), "unknown file kind (expected .zvm, .ms3d, .bvh or .3ds)"},
        {Write("garbage.zvm", garbage), "not a valid model file (.zvm)"},
        {Write("garbage.MS3D", garbage), "not a MilkShape 3D version 4 file"},
        {Write("garbage.3ds", garbage), "not a readable 3D Studio file"},
        {Write("empty.bvh", {}), "no HIERARCHY with joints in the BVH file"},
        {Write("nohierarchy.bvh", TextBytes("MOTION\nFrames: 0\nFrame Time: 0.1\n")),
         "no HIERARCHY with joints in the BVH file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const WorldState before(world);
        // Preset to a non-null address so the test can see that a failure resets the output to
        // null.
        CZelvansModelAnimated* model = reinterpret_cast<CZelvansModelAnimated*>(&world);  // must be reset
        const char* reason = nullptr;
        EXPECT_EQ(ZelvansImportFile(&world, c.path.c_str(), 0.0f, &model, &reason), ZELVANS_FAIL);
        EXPECT_EQ(model, nullptr);
        EXPECT_STREQ(reason, c.reason);
        // Each failure must leave the snapshot unchanged.
        EXPECT_TRUE(WorldState(world) == before);
    }
}

TEST_F(ImportFile, AJointlessBvhLeavesAnEmptyWorldAsItWas) {
    // A HIERARCHY with no joints also fails without changing the empty world.
    const std::string path =
        Write("jointless.bvh", TextBytes("HIERARCHY\nMOTION\nFrames: 0\nFrame Time: 0.1\n"));
    const WorldState before(world);
    EXPECT_EQ(ZelvansImportFile(&world, path.c_str(), 0.0f, nullptr, nullptr), ZELVANS_FAIL);
    EXPECT_TRUE(WorldState(world) == before);
}

TEST_F(ImportFile, FullModelTableIsSaidSo) {
    const std::string path = Write("many.ms3d", Ms3dBytes());
    for (unsigned i = 0; i < MAX_MODELS; ++i)
        ASSERT_EQ(ZelvansImportFile(&world, path.c_str(), 1.0f, nullptr, nullptr), ZELVANS_OK);
    const char* reason = nullptr;
    EXPECT_EQ(ZelvansImportFile(&world, path.c_str(), 1.0f, nullptr, &reason), ZELVANS_FAIL);
    EXPECT_STREQ(reason, "the world's model table is full");
    EXPECT_EQ(world.numModels, MAX_MODELS);
}

// A null world or file name fails, and so does a missing file for ZelvansMilkShapeHeight.
TEST_F(ImportFile, NullArgumentsAreRefused) {
    const char* reason = nullptr;
    EXPECT_EQ(ZelvansImportFile(nullptr, "a.ms3d", 0.0f, nullptr, &reason), ZELVANS_FAIL);
    EXPECT_STREQ(reason, "no world or no file name");
    EXPECT_EQ(ZelvansImportFile(&world, nullptr, 0.0f, nullptr, nullptr), ZELVANS_FAIL);
    float height = -1.0f;
    EXPECT_EQ(ZelvansMilkShapeHeight(nullptr, &height), ZELVANS_FAIL);
    EXPECT_EQ(ZelvansMilkShapeHeight(TempPath("absent.ms3d").c_str(), &height), ZELVANS_FAIL);
    // Neither failed height query writes the output.
    EXPECT_EQ(height, -1.0f);
}

}  // namespace
