/*
 * Tests the ZVM model reader and writer. It covers round trips through the world and through the
 * model's own save and load, the byte layout of each section, and version 2 joint records against
 * later ones. It also checks that foreign, truncated, oversized and out-of-range input is refused.
 * Byte offsets come from Sections, which walks the counts of an intact encoded file, and each
 * damage lambda then changes one field at such an offset. ReadExact gives the reader a heap buffer
 * of exactly the input's size so sanitizer builds catch overreads. ExpectUntouched and
 * ZvmTest::ExpectLoadRefused check that a refusal leaves neither the model nor the world changed.
 */
#include <gtest/gtest.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/timer.h>
#include <zelvans/world.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "formats/zvm_reader.h"
#include "test_paths.h"
#include "world/registry.h"
#include "zvm_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using zelvans::ReaderStatus;
using zelvans::ReadZvm;
using zelvans::testing::EncodeToBytes;
using zelvans::testing::FixtureBytes;
using zelvans::testing::NewZvmFixture;
using zelvans::testing::ReadFileBytes;
using zelvans::testing::WriteFileBytes;

// A scratch path of this test's own: ctest runs tests in parallel processes
// that share the scratch folder.
std::string TempPath(const std::string& name) {
    // current_test_info is null outside a running test, so this helper may only be called from
    // inside a test body or fixture method.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return zelvans::testing::TempPath(std::string(test->test_suite_name()) + "_" + test->name() + "_" + name);
}

// Little-endian read. The top byte is cast first because a uint8_t promotes to int, and shifting
// 0x80 or more into bit 31 of an int overflows. For example, bytes 01 00 00 80 give 0x80000001.
std::uint32_t GetU32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Inverse of GetU32: it writes the low byte first, so PutU32 then GetU32 at the same offset
// returns v.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reinterprets the stored bits through memcpy rather than a pointer cast, which keeps the read
// free of aliasing problems.
float GetF32(const Bytes& b, std::size_t at) {
    const std::uint32_t bits = GetU32(b, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Where the sections of a file start, found by walking its counts.
struct Sections {
    // The header is 86 bytes, ending in the 32-bit vertex count at offset 82, so vertex records
    // start at 86.
    std::size_t vertices = 86, triangleCount = 0, groupCount = 0, groups = 0, materialCount = 0,
                jointCount = 0, joints = 0;
    // Does no bounds checks, so b must be a complete, well-formed file. For five vertices and
    // three triangles: triangleCount = 86 + 620 = 706, groupCount = 706 + 4 + 72 = 782, groups =
    // 786.
    explicit Sections(const Bytes& b) {
        triangleCount = vertices + 124 * static_cast<std::size_t>(GetU32(b, 82));
        groupCount = triangleCount + 4 + 24 * static_cast<std::size_t>(GetU32(b, triangleCount));
        groups = groupCount + 4;
        std::size_t at = groups;
        // Only the low byte of the group count is used, as the reader does. Each group record is
        // 120 fixed bytes, plus 4 bytes per triangle index (count at +72), plus 1 byte per
        // material index (count at +84).
        for (unsigned g = 0; g < b[groupCount]; ++g)
            at += 120 + 4 * std::size_t{GetU32(b, at + 72)} + b[at + 84];
        materialCount = at;
        // The material count is also taken from its low byte, and each material occupies 400
        // bytes. The joint records follow the joint count's 4 bytes.
        jointCount = materialCount + 4 + 400 * std::size_t{b[materialCount]};
        joints = jointCount + 4;
    }
};

// Reads `bytes` from a fresh heap buffer of exactly their size, so the
// sanitizer sees any read past the end.
ReaderStatus ReadExact(const Bytes& bytes, CZelvansModelAnimated& model) {
    // Allocates at least one byte so the buffer is never zero-sized, but empty input still reaches
    // the reader as a null pointer with size 0.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return ReadZvm(bytes.empty() ? nullptr : buffer.get(), bytes.size(), model);
}

// A refused read must leave the model as default-constructed: no name, no counts and no arrays
// allocated.
void ExpectUntouched(const CZelvansModelAnimated& model) {
    EXPECT_STREQ(model.name, "");
    EXPECT_EQ(model.numVertices, 0u);
    EXPECT_EQ(model.vertices, nullptr);
    EXPECT_EQ(model.numTriangles, 0u);
    EXPECT_EQ(model.triangles, nullptr);
    EXPECT_EQ(model.numGroups, 0);
    EXPECT_EQ(model.groups, nullptr);
    EXPECT_EQ(model.numMaterials, 0);
    EXPECT_EQ(model.numJoints, 0);
    EXPECT_EQ(model.joints[0], nullptr);
}

// translationScale multiplies b's translations so that scaled output can be compared with an
// unscaled model. All comparisons are exact because the file keeps the bits. The highlight flag
// and finalMatrix are not compared here.
void ExpectSameJoint(const CZelvansJoint& a, const CZelvansJoint& b, float translationScale = 1.0f) {
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.reserved, b.reserved);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.parentIndex, b.parentIndex);
    EXPECT_EQ(a.numChildren, b.numChildren);
    EXPECT_EQ(0, std::memcmp(a.children, b.children, sizeof a.children));
    EXPECT_EQ(a.reservedByte, b.reservedByte);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.rotation[k].maxAngle, b.rotation[k].maxAngle);
        EXPECT_EQ(a.rotation[k].minAngle, b.rotation[k].minAngle);
        EXPECT_EQ(a.rotation[k].initial, b.rotation[k].initial);
        EXPECT_EQ(a.rotation[k].current, b.rotation[k].current);
        EXPECT_EQ(a.translation[k].initial, b.translation[k].initial * translationScale);
        EXPECT_EQ(a.translation[k].current, b.translation[k].current * translationScale);
    }
    EXPECT_EQ(0, std::memcmp(a.relativeMatrix.m, b.relativeMatrix.m, sizeof a.relativeMatrix.m));
    EXPECT_EQ(a.rotationOrder, b.rotationOrder);
}

class ZvmTest : public ::testing::Test {
protected:
    // Loads a file that must be refused, and checks the world did not change.
    void ExpectLoadRefused(const Bytes& bytes, const std::string& label) {
        // Refusals go through a real file so that the world's LoadModel path, not just ReadZvm, is
        // exercised.
        const std::string path = TempPath("refused.zvm");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        CZelvansModel* out = nullptr;
        EXPECT_EQ(world.LoadModel(path.c_str(), &out, 0), ZELVANS_FAIL) << label;
        EXPECT_EQ(out, nullptr) << label;
        EXPECT_EQ(world.numModels, 0u) << label;
        // No timer, model or vertex total may be left behind by a failed load.
        EXPECT_EQ(world.timers->count, 0u) << label;
        EXPECT_EQ(world.totalVertices, 0u) << label;
    }
    // Declared before world, so the fake platform is built before the world and destroyed after
    // it.
    zelvans::testing::ScopedFakePlatform platform;
    CZelvansWorld world;
};

TEST_F(ZvmTest, SaveAndLoadThroughTheWorldKeepEveryField) {
    CZelvansModelAnimated* original = NewZvmFixture();
    // The fixture becomes models[0], so the loaded copy must become models[1].
    ASSERT_EQ(zelvans::RegisterModel(world, original, nullptr, {}), ZELVANS_OK);
    const std::string path = TempPath("roundtrip.zvm");
    ASSERT_EQ(world.SaveModel("fighter", path.c_str(), 0), ZELVANS_WRITTEN);

    CZelvansModel* out = nullptr;
    ASSERT_EQ(world.LoadModel(path.c_str(), &out, 0), ZELVANS_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(world.numModels, 2u);
    EXPECT_EQ(world.models[1], out);
    ASSERT_EQ(out->kind, MODEL_KIND_ANIMATED);
    auto* loaded = static_cast<CZelvansModelAnimated*>(out);
    ASSERT_NE(loaded->timer, nullptr);
    EXPECT_STREQ(loaded->timer->name, "fighter");
    EXPECT_EQ(world.totalVertices, 5u);
    EXPECT_EQ(world.totalTriangles, 3u);

    EXPECT_STREQ(loaded->name, "fighter");
    EXPECT_EQ(loaded->flags, original->flags);
    EXPECT_EQ(loaded->height, original->height);
    ASSERT_EQ(loaded->numVertices, original->numVertices);
    for (std::uint32_t i = 0; i < loaded->numVertices; ++i) {
        const AnimatedVertex& a = loaded->vertices[i];
        const AnimatedVertex& b = original->vertices[i];
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.referenceCount, b.referenceCount);
        EXPECT_EQ(0, std::memcmp(a.location, b.location, sizeof a.location));
        EXPECT_EQ(0, std::memcmp(a.normal, b.normal, sizeof a.normal));
        EXPECT_EQ(a.u, b.u);
        EXPECT_EQ(a.v, b.v);
        EXPECT_EQ(a.jointIndex, b.jointIndex);
        EXPECT_EQ(a.selected, b.selected);
        EXPECT_EQ(a.numInfluences, b.numInfluences);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(a.influences[k].weight, b.influences[k].weight);
            EXPECT_EQ(a.influences[k].jointIndex, b.influences[k].jointIndex);
            EXPECT_EQ(0, std::memcmp(a.influences[k].offset, b.influences[k].offset, 12));
        }
    }
    ASSERT_EQ(loaded->numTriangles, 3u);
    for (std::uint32_t t = 0; t < 3; ++t) {
        EXPECT_EQ(loaded->triangles[t].flags, original->triangles[t].flags);
        EXPECT_EQ(loaded->triangles[t].numIndices, 3u);
        EXPECT_EQ(0, std::memcmp(loaded->triangles[t].indices, original->triangles[t].indices, 12));
        EXPECT_EQ(loaded->triangles[t].reserved, original->triangles[t].reserved);
    }
    ASSERT_EQ(loaded->numGroups, 2);
    for (int g = 0; g < 2; ++g) {
        const Group& a = loaded->groups[g];
        const Group& b = original->groups[g];
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.reserved, b.reserved);
        EXPECT_EQ(a.numVertices, b.numVertices);
        ASSERT_EQ(a.numTriangles, b.numTriangles);
        EXPECT_EQ(0, std::memcmp(a.triangleIndices, b.triangleIndices, 4 * a.numTriangles));
        ASSERT_EQ(a.numMaterialIndices, b.numMaterialIndices);
        if (a.numMaterialIndices) {
            EXPECT_EQ(0, std::memcmp(a.materialIndices, b.materialIndices, a.numMaterialIndices));
        }
        EXPECT_EQ(a.boundingBox.max.y, b.boundingBox.max.y);
    }
    // The second group has no material indices, so the reader must leave its pointer null rather
    // than allocate an empty array.
    EXPECT_EQ(loaded->groups[1].materialIndices, nullptr);
    ASSERT_EQ(loaded->numMaterials, 2);
    for (int m = 0; m < 2; ++m) {
        const Material& a = loaded->materials[m];
        const Material& b = original->materials[m];
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.materialFlags, b.materialFlags);
        EXPECT_EQ(0, std::memcmp(&a.ambient, &b.ambient, sizeof(Vector) * 4));
        EXPECT_EQ(a.shininess, b.shininess);
        EXPECT_EQ(a.textureId, b.textureId);
        EXPECT_STREQ(a.textureFile, b.textureFile);
    }
    ASSERT_EQ(loaded->numJoints, 3);
    for (int j = 0; j < 3; ++j) ExpectSameJoint(*loaded->joints[j], *original->joints[j]);
    EXPECT_NE(loaded->bindPoseVertices, nullptr);
    EXPECT_EQ(loaded->boundingBox.min.y, original->boundingBox.min.y);
    EXPECT_EQ(ZelvansShutdown(), ZELVANS_OK);  // not the current world: nothing happens
}

TEST_F(ZvmTest, SecondSaveIsByteIdenticalAndSoIsASaveOfTheLoadedModel) {
    CZelvansModelAnimated* model = NewZvmFixture();
    ASSERT_EQ(zelvans::RegisterModel(world, model, nullptr, {}), ZELVANS_OK);
    const std::string first = TempPath("first.zvm"), second = TempPath("second.zvm"),
                      third = TempPath("third.zvm");
    // SaveToFile reports success as 1, while the world's SaveModel reports ZELVANS_WRITTEN. Both
    // files must match byte for byte.
    ASSERT_EQ(model->SaveToFile(first.c_str(), 0), 1);
    ASSERT_EQ(world.SaveModel(nullptr, second.c_str(), 0), ZELVANS_WRITTEN);
    const Bytes a = ReadFileBytes(first);
    EXPECT_EQ(a.size(), zelvans::ZvmEncodedSize(*model));
    EXPECT_EQ(a, ReadFileBytes(second));
    // The first 10 bytes are the magic, and its last character (byte 9) is the version digit that
    // the reader checks.
    EXPECT_EQ(0, std::memcmp(a.data(), "ZELVAN0003", 10));

    CZelvansModel* loaded = nullptr;
    ASSERT_EQ(world.LoadModel(first.c_str(), &loaded, 0), ZELVANS_OK);
    ASSERT_EQ(static_cast<CZelvansModelAnimated*>(loaded)->SaveToFile(third.c_str(), 0), 1);
    // A save of the loaded copy equals the first save, so no field is lost or changed by one load.
    EXPECT_EQ(a, ReadFileBytes(third));
}

TEST_F(ZvmTest, JointScaleScalesTheWrittenJointsAndLeavesTheModelAsItWas) {
    std::unique_ptr<CZelvansModelAnimated> model(NewZvmFixture());
    model->ScaleJoints(2.0f);
    // Encoding twice gives the same bytes, so the joint scale is applied to the output only and
    // never compounds in the model.
    const Bytes once = EncodeToBytes(*model);
    const Bytes twice = EncodeToBytes(*model);
    const Sections s(once);
    // Joint 2's y translation (rest 1.0): initial at record offset 332.
    EXPECT_EQ(GetF32(once, s.joints + 2 * 544 + 332), 2.0f);
    EXPECT_EQ(twice, once);
    EXPECT_EQ(model->jointScale, 2.0f);
    EXPECT_EQ(model->joints[2]->translation[1].initial, 1.0f);
}

TEST_F(ZvmTest, SaveClearsHighlightAndWritesZerosInUninterpretedPlaces) {
    std::unique_ptr<CZelvansModelAnimated> model(NewZvmFixture());
    // The highlight flag is set on joint 1 so the test can check that saving clears it.
    model->joints[1]->highlighted = 1;
    const Bytes b = EncodeToBytes(*model);
    const Sections s(b);
    // Encoding clears the highlight on the model itself as a side effect, not only in the output
    // bytes.
    EXPECT_EQ(model->joints[1]->highlighted, 0);
    // Offset 80 of joint 1's record holds the highlight, written as zero. The next byte and offset
    // 540 are written from the joint's fields.
    EXPECT_EQ(b[s.joints + 544 + 80], 0);
    EXPECT_EQ(b[s.joints + 544 + 81], 41);  // reservedByte
    EXPECT_EQ(b[s.joints + 544 + 540], 3);  // rotationOrder
    // These vertex bytes carry nothing the model keeps and must be written as zero.
    for (std::size_t at : {s.vertices + 5, s.vertices + 6, s.vertices + 7, s.vertices + 43})
        EXPECT_EQ(b[at], 0);
    EXPECT_EQ(GetU32(b, s.groups + 76), 0u);  // array references
    EXPECT_EQ(GetU32(b, s.groups + 80), 0u);
    EXPECT_EQ(b[s.groupCount + 1], 0);
}

TEST_F(ZvmTest, EmptySectionsAreTheirCountFieldAlone) {
    CZelvansModelAnimated empty;
    std::strcpy(empty.name, "nothing");
    const Bytes b = EncodeToBytes(empty);
    // The 86-byte header includes the vertex count. It is followed by the triangle, group,
    // material and joint counts, so the file is 102 bytes.
    ASSERT_EQ(b.size(), 86u + 4 * 4);
    // Every byte from the vertex count on is zero: five zero counts and no records.
    for (std::size_t at = 82; at < b.size(); ++at) EXPECT_EQ(b[at], 0);
    CZelvansModelAnimated read;
    ASSERT_EQ(ReadExact(b, read), ReaderStatus::kOk);
    EXPECT_STREQ(read.name, "nothing");
    EXPECT_EQ(read.numJoints, 0);
}

TEST_F(ZvmTest, VersionTwoFilesHave540ByteJoints) {
    const Bytes v3 = FixtureBytes();
    const Sections s(v3);
    // Builds a version 2 file by copying everything before the joints, setting the version digit,
    // and appending the first 540 bytes of each 544-byte record.
    Bytes v2(v3.begin(), v3.begin() + static_cast<std::ptrdiff_t>(s.joints));
    v2[9] = '2';
    for (int j = 0; j < 3; ++j) {
        auto record = v3.begin() + static_cast<std::ptrdiff_t>(s.joints + 544 * j);
        v2.insert(v2.end(), record, record + 540);
    }
    CZelvansModelAnimated fromV2, fromV3;
    ASSERT_EQ(ReadExact(v2, fromV2), ReaderStatus::kOk);
    ASSERT_EQ(ReadExact(v3, fromV3), ReaderStatus::kOk);
    ASSERT_EQ(fromV2.numJoints, 3);
    for (int j = 0; j < 3; ++j) {
        // Version 2 records carry no rotation order, and the reader gives 1. The value is copied
        // from the version 3 read before the other fields are compared.
        EXPECT_EQ(fromV2.joints[j]->rotationOrder, 1);
        fromV2.joints[j]->rotationOrder = fromV3.joints[j]->rotationOrder;
        ExpectSameJoint(*fromV2.joints[j], *fromV3.joints[j]);
        // Equal final matrices show that joint set-up does not depend on the record size.
        EXPECT_EQ(0, std::memcmp(fromV2.joints[j]->finalMatrix.m, fromV3.joints[j]->finalMatrix.m, 64));
    }

    // Any other digit reads 544-byte joints.
    Bytes v7 = v3;
    v7[9] = '7';
    CZelvansModelAnimated fromV7;
    ASSERT_EQ(ReadExact(v7, fromV7), ReaderStatus::kOk);
    EXPECT_EQ(fromV7.joints[2]->rotationOrder, 4);
    // A 540-byte-joint file that claims version 3 is short.
    Bytes lying = v2;
    // Three 540-byte records are 12 bytes short of three 544-byte ones, so a version 3 claim runs
    // off the end.
    lying[9] = '3';
    CZelvansModelAnimated refused;
    EXPECT_EQ(ReadExact(lying, refused), ReaderStatus::kTruncated);
}

TEST_F(ZvmTest, HighCountBytesAndTrailingBytesAreIgnored) {
    Bytes b = FixtureBytes();
    const Sections s(b);
    // Corrupts the upper bytes of three counts; the reader must use only each count's low byte.
    b[s.groupCount + 1] = 0xAB;
    b[s.materialCount + 2] = 0xCD;
    b[s.jointCount + 3] = 0xEF;
    // 100 trailing bytes after the last joint must not affect the read.
    b.insert(b.end(), 100, 0x5A);
    CZelvansModelAnimated model;
    ASSERT_EQ(ReadExact(b, model), ReaderStatus::kOk);
    EXPECT_EQ(model.numGroups, 2);
    EXPECT_EQ(model.numMaterials, 2);
    EXPECT_EQ(model.numJoints, 3);
}

TEST_F(ZvmTest, ForeignFileIsRefusedInsteadOfAddingAnEmptyModel) {
    Bytes b = FixtureBytes();
    // One wrong magic byte makes the reader report another format, not a damaged ZVM.
    b[0] = 'X';
    CZelvansModelAnimated model;
    EXPECT_EQ(ReadExact(b, model), ReaderStatus::kNotThisFormat);
    ExpectUntouched(model);
    const std::string path = TempPath("foreign.zvm");
    ASSERT_TRUE(WriteFileBytes(path, b));
    CZelvansModelAnimated direct;
    EXPECT_EQ(static_cast<std::uint32_t>(direct.ReadFromFile(path.c_str(), 0)), ZELVANS_E_FILE);
    ExpectLoadRefused(b, "foreign");
    // Input shorter than the magic, and an empty file, must also be refused by the world without
    // adding a model.
    ExpectLoadRefused(Bytes{'Z', 'E', 'L'}, "three bytes");
    ExpectLoadRefused(Bytes{}, "empty file");
}

TEST_F(ZvmTest, MissingFileAndUnwritablePath) {
    CZelvansModelAnimated model;
    EXPECT_EQ(static_cast<std::uint32_t>(model.ReadFromFile("no/such/file.zvm", 0)), ZELVANS_E_FILE);
    // Uses the LoadModel call that takes no output pointer; a missing file must still fail.
    EXPECT_EQ(world.LoadModel("no/such/file.zvm", 0), ZELVANS_FAIL);

    std::unique_ptr<CZelvansModelAnimated> fixture(NewZvmFixture());
    // Scale 3 would make joint 1's rest y of 0.5 become 1.5. A failed save must not apply it to
    // the model.
    fixture->ScaleJoints(3.0f);
    EXPECT_EQ(static_cast<std::uint32_t>(fixture->SaveToFile("no/such/dir/out.zvm", 0)), ZELVANS_E_FILE);
    EXPECT_EQ(fixture->joints[1]->translation[1].initial, 0.5f);  // unchanged
}

TEST_F(ZvmTest, SaveModelNeedsAnAnimatedModel) {
    const std::string path = TempPath("nothing.zvm");
    // The world is empty here, so there is nothing to save.
    EXPECT_EQ(world.SaveModel(nullptr, path.c_str(), 0), ZELVANS_FAIL);
    auto* ground = new CZelvansModelStatic();
    std::strcpy(ground->name, "ground");
    ASSERT_EQ(zelvans::RegisterModel(world, ground, nullptr, {}), ZELVANS_OK);
    // Only static models are registered, so SaveModel fails whether it is given no name or the
    // static model's own name. Fighter is not registered yet.
    EXPECT_EQ(world.SaveModel(nullptr, path.c_str(), 0), ZELVANS_FAIL);
    EXPECT_EQ(world.SaveModel("ground", path.c_str(), 0), ZELVANS_FAIL);
    EXPECT_EQ(world.SaveModel("fighter", path.c_str(), 0), ZELVANS_FAIL);
    ASSERT_EQ(zelvans::RegisterModel(world, NewZvmFixture(), nullptr, {}), ZELVANS_OK);
    EXPECT_EQ(world.SaveModel("fighter", path.c_str(), 0), ZELVANS_WRITTEN);
}

TEST_F(ZvmTest, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    const Bytes whole = FixtureBytes();
    // Every proper prefix, including length 0 (a null pointer), must be refused as truncated.
    // ASSERT stops at the first length that is not.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        CZelvansModelAnimated model;
        const ReaderStatus status = ReadExact(prefix, model);
        ASSERT_EQ(status, ReaderStatus::kTruncated) << "length " << length;
        ExpectUntouched(model);
    }
    CZelvansModelAnimated model;
    EXPECT_EQ(ReadExact(whole, model), ReaderStatus::kOk);
    // Through the world at a few lengths, one inside each section.
    const Sections s(whole);
    // One length falls inside each part of the file, from just after the magic to one byte short
    // of the end.
    for (std::size_t length : {std::size_t{10}, std::size_t{85}, s.vertices + 200, s.groupCount + 2,
                               s.groups + 125, s.materialCount + 300, s.joints + 543, whole.size() - 1}) {
        ExpectLoadRefused(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
                          "length " + std::to_string(length));
    }
}

// A model whose last group's index arrays end just before the two empty
// count fields, so the group counts can point past the end.
Bytes SmallGroupAtTheEnd() {
    // Three vertices, one triangle and one group holding that triangle, with no materials or
    // joints. After the group's 120 fixed bytes come 4 bytes of triangle index and then the 8
    // bytes of the two empty counts.
    CZelvansModelAnimated model;
    model.numVertices = 3;
    model.vertices = new AnimatedVertex[3];
    model.numTriangles = 1;
    model.triangles = new Triangle[1];
    model.triangles[0].indices[1] = 1;
    model.triangles[0].indices[2] = 2;
    model.numGroups = 1;
    model.groups = new Group[1];
    model.groups[0].numTriangles = 1;
    model.groups[0].triangleIndices = new std::uint32_t[1]{0};
    return EncodeToBytes(model);
}

TEST_F(ZvmTest, CountsTheRemainingBytesCannotHoldAreRefusedBeforeAllocating) {
    struct Case {
        const char* label;
        std::function<void(Bytes&, const Sections&)> damage;
        ReaderStatus status;
    };
    // Each count claims more records than the remaining bytes can hold. A reader that allocated
    // before checking would try gigabytes, for example 0x40000000 triangles of 24 bytes.
    const Case cases[] = {
        {"vertex count", [](Bytes& b, const Sections&) { PutU32(b, 82, 0xFFFFFFFFu); },
         ReaderStatus::kTruncated},
        {"triangle count", [](Bytes& b, const Sections& s) { PutU32(b, s.triangleCount, 0x40000000u); },
         ReaderStatus::kTruncated},
        {"group count", [](Bytes& b, const Sections& s) { b[s.groupCount] = 255; }, ReaderStatus::kTruncated},
        {"group triangle indices", [](Bytes& b, const Sections& s) { PutU32(b, s.groups + 72, 0xFFFFFFFFu); },
         ReaderStatus::kTruncated},
        {"material count", [](Bytes& b, const Sections& s) { b[s.materialCount] = 255; },
         ReaderStatus::kTruncated},
        {"one joint more than present", [](Bytes& b, const Sections& s) { b[s.jointCount] = 4; },
         ReaderStatus::kTruncated},
        {"129 joints", [](Bytes& b, const Sections& s) { b[s.jointCount] = 129; }, ReaderStatus::kTooMany},
        {"255 joints", [](Bytes& b, const Sections& s) { b[s.jointCount] = 255; }, ReaderStatus::kTooMany},
    };
    for (const Case& c : cases) {
        Bytes b = FixtureBytes();
        // Sections(b) is built before the lambda runs, so the offsets come from the intact file.
        c.damage(b, Sections(b));
        CZelvansModelAnimated model;
        EXPECT_EQ(ReadExact(b, model), c.status) << c.label;
        ExpectUntouched(model);
        ExpectLoadRefused(b, c.label);
    }

    const Bytes small = SmallGroupAtTheEnd();
    const Sections s(small);
    CZelvansModelAnimated ok;
    ASSERT_EQ(ReadExact(small, ok), ReaderStatus::kOk);
    Bytes moreTriangles = small;
    PutU32(moreTriangles, s.groups + 72, 3);  // 12 bytes of indices, 12 left in all
    CZelvansModelAnimated a;
    EXPECT_EQ(ReadExact(moreTriangles, a), ReaderStatus::kTruncated);
    ExpectLoadRefused(moreTriangles, "group triangle indices past the end");
    Bytes moreMaterials = small;
    moreMaterials[s.groups + 84] = 9;  // 9 bytes of material indices, 8 left
    CZelvansModelAnimated m;
    EXPECT_EQ(ReadExact(moreMaterials, m), ReaderStatus::kTruncated);
    ExpectLoadRefused(moreMaterials, "group material indices past the end");
}

TEST_F(ZvmTest, IndicesOutsideTheirTablesAreRefused) {
    struct Case {
        const char* label;
        std::function<void(Bytes&, const Sections&)> damage;
    };
    const Case cases[] = {
        {"triangle corner", [](Bytes& b, const Sections& s) { PutU32(b, s.triangleCount + 4 + 16, 5); }},
        {"group triangle", [](Bytes& b, const Sections& s) { PutU32(b, s.groups + 120 + 4, 3); }},
        {"group material", [](Bytes& b, const Sections& s) { b[s.groups + 120 + 8] = 2; }},
        {"five influences", [](Bytes& b, const Sections& s) { b[s.vertices + 42] = 5; }},
        {"joint slot", [](Bytes& b, const Sections& s) { b[s.joints + 68] = 1; }},
        {"parent after child", [](Bytes& b, const Sections& s) { b[s.joints + 69] = 2; }},
        {"parent is itself", [](Bytes& b, const Sections& s) { b[s.joints + 544 + 69] = 1; }},
        {"ten children", [](Bytes& b, const Sections& s) { b[s.joints + 70] = 10; }},
        {"child outside", [](Bytes& b, const Sections& s) { b[s.joints + 71] = 3; }},
    };
    // Each case changes one field so that an index names an entry its table lacks or breaks joint
    // order. Examples are a parent at or after its child, a joint slot that differs from its
    // position, or an influence or child count too large. All are refused as kBadIndex.
    for (const Case& c : cases) {
        Bytes b = FixtureBytes();
        c.damage(b, Sections(b));
        CZelvansModelAnimated model;
        EXPECT_EQ(ReadExact(b, model), ReaderStatus::kBadIndex) << c.label;
        ExpectUntouched(model);
        ExpectLoadRefused(b, c.label);
    }
}

// Skin kept from another skeleton names joints this one lacks: the file is
// read as stored, and loading it (bounds, joint set-up) follows no such joint.
TEST_F(ZvmTest, SkinOnJointsTheSkeletonLacksIsReadAsStored) {
    Bytes b = FixtureBytes();
    const Sections s(b);
    // Vertex 0 names joint 3, and vertex 3's second influence (20 bytes past the first) names
    // joint 200. Neither exists among the three joints.
    b[s.vertices + 40] = 3;
    b[s.vertices + 3 * 124 + 44 + 20 + 4] = 200;
    CZelvansModelAnimated model;
    ASSERT_EQ(ReadExact(b, model), ReaderStatus::kOk);
    ASSERT_EQ(model.numJoints, 3);
    EXPECT_EQ(model.vertices[0].jointIndex, 3);
    EXPECT_EQ(model.vertices[3].influences[1].jointIndex, 200);
    EXPECT_EQ(model.vertices[3].influences[1].weight, GetF32(b, s.vertices + 3 * 124 + 44 + 20));

    const std::string path = TempPath("foreign_skin.zvm");
    ASSERT_TRUE(WriteFileBytes(path, b));
    CZelvansModel* loaded = nullptr;
    // Loading into the world must still succeed and keep the stored joint numbers.
    ASSERT_EQ(world.LoadModel(path.c_str(), &loaded, 0), ZELVANS_OK);
    const auto& animated = *static_cast<CZelvansModelAnimated*>(loaded);
    EXPECT_EQ(animated.vertices[3].influences[1].jointIndex, 200);
}

TEST_F(ZvmTest, UnterminatedNamesAreCutToTheirField) {
    Bytes b = FixtureBytes();
    const Sections s(b);
    // Fills the model name and joint 0's name with 64 bytes and no terminator. The reader keeps 63
    // characters and terminates them.
    std::memset(&b[10], 'n', 64);
    std::memset(&b[s.joints], 'j', 64);
    CZelvansModelAnimated model;
    ASSERT_EQ(ReadExact(b, model), ReaderStatus::kOk);
    EXPECT_EQ(std::string(model.name), std::string(63, 'n'));
    EXPECT_EQ(std::string(model.joints[0]->name), std::string(63, 'j'));
}

TEST_F(ZvmTest, ShutdownReleasesLoadedModels) {
    CZelvansWorld* current = nullptr;
    // Starts the current world, which is separate from the test's world member, so that
    // ZelvansShutdown has models to free.
    ASSERT_EQ(ZelvansStartup(&current), ZELVANS_OK);
    const std::string path = TempPath("leak.zvm");
    ASSERT_TRUE(WriteFileBytes(path, FixtureBytes()));
    ASSERT_EQ(current->LoadModel(path.c_str(), 0), ZELVANS_OK);
    ASSERT_EQ(current->LoadModel(path.c_str(), 0), ZELVANS_OK);
    // Two models were loaded under the same name; one is deleted and the other is left for
    // shutdown to free.
    EXPECT_EQ(current->DeleteModel("fighter"), ZELVANS_OK);
    EXPECT_EQ(current->timers->count, 2u);     // timers stay until the world ends
    EXPECT_EQ(ZelvansShutdown(), ZELVANS_OK);  // the sanitizer build reports any leak
}

// Seeds for the fuzzer: the fixtures this suite builds, written where
// fuzz/CMakeLists.txt looks for them (tests/tmp/corpus/zvm in the build tree).
TEST(ZvmCorpus, WritesTheFixturesAsSeeds) {
    // ZELVANS_TEST_TMP is the build tree's scratch folder; the corpus goes under corpus/zvm there.
    const std::filesystem::path folder = std::filesystem::path(ZELVANS_TEST_TMP) / "corpus" / "zvm";
    std::filesystem::create_directories(folder);
    const Bytes full = FixtureBytes();
    CZelvansModelAnimated empty;
    const Sections s(full);
    // Builds the same version 2 variant as VersionTwoFilesHave540ByteJoints, by truncating each
    // joint record to 540 bytes.
    Bytes v2(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(s.joints));
    v2[9] = '2';
    for (int j = 0; j < 3; ++j) {
        auto record = full.begin() + static_cast<std::ptrdiff_t>(s.joints + 544 * j);
        v2.insert(v2.end(), record, record + 540);
    }
    const std::pair<const char*, Bytes> seeds[] = {{"fighter.zvm", full},
                                                   {"empty.zvm", EncodeToBytes(empty)},
                                                   {"fighter_v2.zvm", v2},
                                                   {"small_group.zvm", SmallGroupAtTheEnd()}};
    // Each seed is also read back here, so the fuzzer starts only from inputs the reader accepts.
    for (const auto& seed : seeds) {
        ASSERT_TRUE(WriteFileBytes((folder / seed.first).string(), seed.second));
        CZelvansModelAnimated check;
        EXPECT_EQ(ReadExact(seed.second, check), ReaderStatus::kOk) << seed.first;
    }
}

}  // namespace
