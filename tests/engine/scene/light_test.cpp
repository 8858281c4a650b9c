/*
 * Checks lights built in code and lights loaded from a light file into the world. The world holds
 * eight lights in a packed table. Removal looks a light up by name without regard to case and
 * shifts the later lights down one slot. Failed adds leave both the count and the out pointer as
 * they were.
 */
#include <zelvans/light.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "../formats/light_fixture.h"
#include "test_paths.h"

namespace {

using zelvans::testing::TempPath;
using zelvans::testing::WriteFileBytes;

TEST(LightDefaults, InitAndConstructor) {
    // A new light starts disabled, with the defaults listed below. A name is cut to 63 characters,
    // and a null name becomes the empty string.
    CZelvansLight light(LIGHT_POINT, "Key");
    EXPECT_STREQ(light.name, "Key");
    EXPECT_EQ(light.type, LIGHT_POINT);
    EXPECT_EQ(light.enabled, 0);
    EXPECT_FLOAT_EQ(light.ambient.w, 1.0f);
    EXPECT_FLOAT_EQ(light.diffuse.x, 1.0f);
    EXPECT_FLOAT_EQ(light.lightPosition.z, 1.0f);
    EXPECT_FLOAT_EQ(light.spotDirection.z, -1.0f);
    EXPECT_FLOAT_EQ(light.spotCutoff, 180.0f);
    EXPECT_FLOAT_EQ(light.constantAttenuation, 1.0f);

    const std::string longName(100, 'n');
    CZelvansLight named(LIGHT_COLORS_ONLY, longName.c_str());
    EXPECT_EQ(std::strlen(named.name), 63u);
    CZelvansLight unnamed(LIGHT_SPOT, nullptr);
    EXPECT_STREQ(unnamed.name, "");
}

TEST(WorldLights, MissingFileFailsAndAddsNothing) {
    CZelvansWorld world;
    CZelvansLight* light = nullptr;
    // A missing file and a null path both fail without touching the out pointer or the table.
    EXPECT_EQ(world.AddLight(TempPath("nowhere.light").c_str(), &light), ZELVANS_FAIL);
    EXPECT_EQ(light, nullptr);
    EXPECT_EQ(world.numLights, 0u);
    EXPECT_EQ(world.lights[0], nullptr);
    EXPECT_EQ(world.AddLight(nullptr, &light), ZELVANS_FAIL);
    EXPECT_EQ(world.numLights, 0u);

    const std::string path = TempPath("lamp.light");
    // The fixture bytes are written without their trailing string terminator, and loading them
    // yields the light named Lamp.
    ASSERT_TRUE(
        WriteFileBytes(path, std::vector<unsigned char>(kSpotFile, kSpotFile + sizeof kSpotFile - 1)));
    EXPECT_EQ(world.AddLight(path.c_str(), &light), ZELVANS_OK);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(world.lights[0], light);
    EXPECT_STREQ(light->name, "Lamp");
}

TEST(WorldLights, CapacityRemovalAndLookup) {
    CZelvansWorld world;
    CZelvansLight* none = nullptr;
    // Asking for a light from an empty world fails.
    EXPECT_EQ(world.GetLight(&none), ZELVANS_FAIL);
    const char* names[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const char* name : names) ASSERT_EQ(world.AddLight(LIGHT_POINT, name), ZELVANS_OK);
    // The table holds eight lights, so a ninth added by name fails. A file load with a null out
    // pointer also fails, and the count stays at 8.
    EXPECT_EQ(world.AddLight(LIGHT_POINT, "i"), ZELVANS_FAIL);
    EXPECT_EQ(world.AddLight(TempPath("x.light").c_str(), nullptr), ZELVANS_FAIL);
    EXPECT_EQ(world.numLights, 8u);

    CZelvansLight* second = world.lights[1];
    // Removing the first moves all seven others down.
    EXPECT_EQ(world.RemoveLight("A"), ZELVANS_OK);
    EXPECT_EQ(world.numLights, 7u);
    EXPECT_EQ(world.lights[0], second);
    EXPECT_STREQ(world.lights[6]->name, "h");
    EXPECT_EQ(world.lights[7], nullptr);
    EXPECT_EQ(world.RemoveLight("a"), ZELVANS_FAIL);
    EXPECT_EQ(world.RemoveLight(nullptr), ZELVANS_FAIL);
}

TEST(WorldLights, RemovingTheSecondOfThree) {
    CZelvansWorld world;
    for (const char* name : {"Key", "Fill", "Rim"}) ASSERT_EQ(world.AddLight(LIGHT_SPOT, name), ZELVANS_OK);
    CZelvansLight* first = world.lights[0];
    CZelvansLight* third = world.lights[2];
    // "fILL" matches "Fill", and "Rim" moves into the freed second slot.
    EXPECT_EQ(world.RemoveLight("fILL"), ZELVANS_OK);
    EXPECT_EQ(world.lights[0], first);
    EXPECT_EQ(world.lights[1], third);
    EXPECT_EQ(world.lights[2], nullptr);
    EXPECT_EQ(world.numLights, 2u);
}

}  // namespace
