// Models imported from real MilkShape files (made by other tools) go through
// the model file and come back unchanged.
#include <gtest/gtest.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include <filesystem>
#include <string>

#include "fake_platform.h"
#include "test_paths.h"

namespace {

struct RealModel {
    const char* file;
    const char* name;
    // Vertices as imported: one per distinct normal and texture coordinate
    // pair of each file vertex's corners.
    std::uint32_t vertices, triangles;
    unsigned groups, materials, joints;
};

class ZvmRealTest : public ::testing::TestWithParam<RealModel> {};

TEST_P(ZvmRealTest, SavedAndLoadedKeepCountsAndBytes) {
    const RealModel& m = GetParam();
    ZELVANS_REQUIRE_REAL_FILE(path, std::string("ms3d/") + m.file);
    zelvans::testing::ScopedFakePlatform platform;
    CZelvansWorld world;
    ASSERT_EQ(world.AddMilkShapeModel(path.c_str(), 10.0f), ZELVANS_OK);
    const std::string first = zelvans::testing::TempPath(std::string(m.name) + "_first.zvm");
    const std::string second = zelvans::testing::TempPath(std::string(m.name) + "_second.zvm");
    ASSERT_EQ(world.SaveModel(m.name, first.c_str(), 0), ZELVANS_WRITTEN);

    CZelvansModel* loaded = nullptr;
    ASSERT_EQ(world.LoadModel(first.c_str(), &loaded, 0), ZELVANS_OK);
    auto* model = static_cast<CZelvansModelAnimated*>(loaded);
    EXPECT_STREQ(model->name, m.name);
    EXPECT_EQ(model->numVertices, m.vertices);
    EXPECT_EQ(model->numTriangles, m.triangles);
    EXPECT_EQ(model->numGroups, m.groups);
    EXPECT_EQ(model->numMaterials, m.materials);
    EXPECT_EQ(model->numJoints, m.joints);
    ASSERT_EQ(model->SaveToFile(second.c_str(), 0), 1);
    // The import builds its group boxes before the skin offsets exist, a load
    // after: the first file may differ there, and from the second file on the
    // bytes are stable.
    const std::vector<unsigned char> a = zelvans::testing::ReadFileBytes(first);
    const std::vector<unsigned char> b = zelvans::testing::ReadFileBytes(second);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a.size(), b.size());
    CZelvansModel* reloaded = nullptr;
    ASSERT_EQ(world.LoadModel(second.c_str(), &reloaded, 0), ZELVANS_OK);
    const std::string third = zelvans::testing::TempPath(std::string(m.name) + "_third.zvm");
    ASSERT_EQ(static_cast<CZelvansModelAnimated*>(reloaded)->SaveToFile(third.c_str(), 0), 1);
    EXPECT_EQ(b, zelvans::testing::ReadFileBytes(third));

    // Real-derived seeds for the fuzzer, beside the generated ones.
    const std::filesystem::path corpus = std::filesystem::path(ZELVANS_TEST_TMP) / "corpus" / "zvm";
    std::filesystem::create_directories(corpus);
    zelvans::testing::WriteFileBytes((corpus / (std::string("real_") + m.name + ".zvm")).string(), a);
}

INSTANTIATE_TEST_SUITE_P(
    MilkShape, ZvmRealTest,
    ::testing::Values(RealModel{"nehe_model.ms3d", "nehe_model", 40, 76, 1, 2, 9},
                      RealModel{"twospheres_withmats.ms3d", "twospheres_withmats", 178, 240, 2, 2, 0},
                      RealModel{"modelpillu.ms3d", "modelpillu", 234, 336, 2, 1, 0},
                      RealModel{"empty_model.ms3d", "empty_model", 0, 0, 0, 1, 0},
                      RealModel{"Wuson.ms3d", "Wuson", 2117, 3732, 1, 0, 0}),
    [](const ::testing::TestParamInfo<RealModel>& model) { return std::string(model.param.name); });

}  // namespace
