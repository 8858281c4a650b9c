#include <zelvans/camera.h>
#include <zelvans/light.h>
#include <zelvans/overlay2d.h>
#include <zelvans/particles.h>
#include <zelvans/water.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

using zelvans::testing::ScopedFakePlatform;

// A world holding one of every scene element is torn down by
// ZelvansShutdown, each object with its own class's teardown (the sanitizer
// build reports any leak or mismatched release).
TEST(SceneWorld, ShutdownReleasesEveryKindOfSceneElement) {
    ScopedFakePlatform platform;
    CZelvansWorld* world = nullptr;
    ASSERT_EQ(ZelvansStartup(&world), ZELVANS_OK);
    for (unsigned kind = 0; kind < 4; ++kind) ASSERT_EQ(world->AddCamera(kind, nullptr), ZELVANS_OK);
    ASSERT_EQ(world->AddLight(LIGHT_SPOT, "spot"), ZELVANS_OK);
    ASSERT_EQ(world->AddLight(LIGHT_POINT, "lamp"), ZELVANS_OK);
    ASSERT_EQ(world->AddFlatGround(10.0f, 10.0f, 4, "ground.bmp"), ZELVANS_OK);
    ASSERT_EQ(world->AddSkyDome(100.0f, 8, 8, "sky.bmp"), ZELVANS_OK);
    ASSERT_EQ(world->AddWater(16, 16, 1.0f, 0.05f, 0.5f, "water.bmp"), ZELVANS_OK);
    CZelvansParticleSystem* sparks = nullptr;
    ASSERT_EQ(world->AddParticleSystem("Sparks", &sparks), ZELVANS_OK);
    sparks->Init();
    sparks->lifeStart = 1.0f;
    sparks->particlesPerSec = 200;
    sparks->AddMaterial("spark.bmp");
    sparks->Show(-1.0f);
    const char* textures[] = {"a.bmp", "b.bmp"};
    const float rect[4] = {0, 0, 10, 10};
    _TWOD_OBJECT_PROP prop{};
    prop.name = "hud";
    prop.textureNames = textures;
    prop.numTextures = 2;
    prop.startRect = rect;
    prop.endRect = rect;
    prop.duration = 100.0f;
    ASSERT_EQ(world->Add2DObject(&prop, nullptr), ZELVANS_OK);
    EXPECT_EQ(world->numModels, 4u);
    EXPECT_EQ(world->timers->count, 1u);

    // A few frames: the world updates water and particles and advances the
    // 2D object, which hides itself after its 100 ms.
    ASSERT_EQ(world->StartAllAnimation(MODEL_KIND_DYNAMIC), ZELVANS_OK);
    EXPECT_TRUE(world->twoDObjects[0]->visible);
    for (int frame = 0; frame < 5; ++frame) {
        platform->AdvanceMs(40.0);
        ASSERT_EQ(world->AdvanceAllAnimation(MODEL_KIND_DYNAMIC), ZELVANS_OK);
    }
    EXPECT_GT(sparks->numAlive, 0u);
    EXPECT_FALSE(world->twoDObjects[0]->visible);

    // Removing through the world's operations, then shutting down.
    EXPECT_EQ(world->RemoveCamera(world->cameras[0]), ZELVANS_OK);
    EXPECT_EQ(world->RemoveLight("SPOT"), ZELVANS_OK);
    EXPECT_EQ(world->DeleteModel(sparks->name), ZELVANS_OK);
    EXPECT_EQ(ZelvansShutdown(), ZELVANS_OK);
}

}  // namespace
