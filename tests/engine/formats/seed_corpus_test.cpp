// Writes the generated fixtures to <tests tmp>/corpus/{zva,ms3d,bvh}/ as seed
// corpora for the fuzzers, and checks that each one loads.
#include <gtest/gtest.h>

#include <zelvans/model.h>
#include <zelvans/result.h>
#include <filesystem>
#include "formats/bvh_loader.h"

#include "animation_test_util.h"
#include "bvh_fixture.h"
#include "fake_platform.h"
#include "formats/ms3d_reader.h"
#include "formats/zva_reader.h"
#include "ms3d_fixture.h"
#include "test_paths.h"

namespace {

// Creates the directory for the format on every call, so the first write of each format finds it.
// create_directories only reports false when the directory is already there.
std::string CorpusPath(const std::string& format, const std::string& name) {
    const std::string dir = zelvans::testing::TempPath("corpus/" + format);
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

TEST(SeedCorpus, GeneratedFixturesLoadAndAreWritten) {
    // The fake platform stays in scope for the whole test, across all three loads.
    zelvans::testing::ScopedFakePlatform fake;
    CZelvansModelAnimated model;
    animtest::AddChain(model, 3);
    CZelvansAnimationData* a = animtest::NewAnimation(model, "seed");
    // Three tracks, each with four position keys at 0, 250, 500 and 750 and four rotation keys at
    // 0, 333.3, 666.6 and 999.9.
    for (unsigned j = 0; j < 3; ++j) {
        for (int k = 0; k < 4; ++k) {
            animtest::Insert(*a->tracks[j], KEY_POSITION, 250.0f * k, 0.1f * k, 1.0f, 0.0f);
            animtest::Insert(*a->tracks[j], KEY_ROTATION, 333.3f * k, 0.5f * k, 0.0f, -0.2f);
        }
    }
    const auto zva = zelvans::WriteZva(*a);
    CZelvansAnimationData* back = nullptr;
    // Each fixture must load before it is written, so the corpus only gets files that the reader
    // accepts. ReadZva hands over the animation it built, which is deleted at once.
    ASSERT_EQ(zelvans::ReadZva(zva.data(), zva.size(), &back), zelvans::ReaderStatus::kOk);
    delete back;
    EXPECT_TRUE(zelvans::testing::WriteFileBytes(CorpusPath("zva", "keys.zva"), zva));

    const auto ms3d = animtest::WriteMs3d(animtest::SmallCharacter());
    CZelvansModelAnimated imported;
    ASSERT_EQ(zelvans::LoadMilkShape(ms3d.data(), ms3d.size(), &imported), ZELVANS_OK);
    EXPECT_TRUE(zelvans::testing::WriteFileBytes(CorpusPath("ms3d", "small.ms3d"), ms3d));

    // Uses CR LF line ends, so the corpus also covers that line ending.
    const std::string bvh = animtest::ChainBvh(3, 5, ".0333333", "\r\n");
    CZelvansModelAnimated skeleton;
    CZelvansBVHLoader loader;
    ASSERT_EQ(loader.Load(reinterpret_cast<const std::uint8_t*>(bvh.data()), bvh.size(), &skeleton, 1),
              ZELVANS_OK);
    // FromText turns the text into the byte vector that WriteFileBytes takes.
    EXPECT_TRUE(zelvans::testing::WriteFileBytes(CorpusPath("bvh", "chain.bvh"), animtest::FromText(bvh)));
}

}  // namespace
