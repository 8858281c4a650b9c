#include <zelvans/light.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "formats/light_file.h"
#include "test_paths.h"

namespace {

using zelvans::testing::TempPath;
using zelvans::testing::WriteFileBytes;

const char kSpotFile[] =
    "Name Lamp\n"
    "Type 12\n"
    "User 0x10\n"
    "Ambient 0.1 0.2 0.3 1\n"
    "Diffuse 0.4 0.5 0.6 1\n"
    "Specular 0.7 0.8 0.9 1\n"
    "Position 1 2 3 0.5\n"
    "Constant 2\n"
    "Linear 0.25\n"
    "Quadratic 0.125\n"
    "SpotDirection 0 -1 0\n"
    "SpotCutoff 45\n"
    "SpotExponent 3\n";

std::string LightFile(const std::string& type, const std::string& position) {
    return "Name L\nType " + type + "\nUser 0\nAmbient 0.5 0.5 0.5 1\nDiffuse 1 1 1 1\nSpecular 1 1 1 1\n" +
           "Position " + position + "\nConstant 2\nLinear 3\nQuadratic 4\nSpotDirection 1 0 0\nSpotCutoff 30\n" +
           "SpotExponent 7\n";
}

CZelvansLight Read(const std::string& text) {
    CZelvansLight light(LIGHT_COLORS_ONLY, "");
    zelvans::ReadLightText(light, text.data(), text.size());
    return light;
}

TEST(LightDefaults, InitAndConstructor) {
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

TEST(LightFile, SpotReadsAllThirteenItemsAndKeepsW) {
    const CZelvansLight light = Read(kSpotFile);
    EXPECT_STREQ(light.name, "Lamp");
    EXPECT_EQ(light.type, 12u);
    EXPECT_EQ(light.userValue, 16);  // %i takes hexadecimal
    EXPECT_FLOAT_EQ(light.ambient.y, 0.2f);
    EXPECT_FLOAT_EQ(light.specular.z, 0.9f);
    EXPECT_FLOAT_EQ(light.lightPosition.w, 0.5f);
    EXPECT_FLOAT_EQ(light.constantAttenuation, 2.0f);
    EXPECT_FLOAT_EQ(light.quadraticAttenuation, 0.125f);
    EXPECT_FLOAT_EQ(light.spotDirection.y, -1.0f);
    EXPECT_FLOAT_EQ(light.spotDirection.w, 0.0f);
    EXPECT_FLOAT_EQ(light.spotCutoff, 45.0f);
    EXPECT_FLOAT_EQ(light.spotExponent, 3.0f);
}

// The type decides how far the file is read and what w becomes.
TEST(LightFile, TypeRules) {
    struct Case {
        const char* type;
        const char* position;
        float x, w;          // lightPosition after reading
        float constant;      // constantAttenuation
        float cutoff;        // spotCutoff
    };
    const Case cases[] = {
        {"1", "5 6 7 1", 0.0f, 0.0f, 1.0f, 180.0f},   // colours only: items 7+ ignored
        {"2", "5 6 7 1", 5.0f, 0.0f, 1.0f, 180.0f},   // directional: w forced to 0
        {"4", "5 6 7 0", 5.0f, 1.0f, 2.0f, 180.0f},   // point: w forced to 1
        {"8", "5 6 7 0.5", 5.0f, 0.5f, 2.0f, 30.0f},  // spot: keeps w
        {"010", "5 6 7 0.5", 5.0f, 0.5f, 2.0f, 30.0f},  // octal 8: spot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const CZelvansLight light = Read(LightFile(c.type, c.position));
        EXPECT_FLOAT_EQ(light.lightPosition.x, c.x);
        EXPECT_FLOAT_EQ(light.lightPosition.w, c.w);
        EXPECT_FLOAT_EQ(light.constantAttenuation, c.constant);
        EXPECT_FLOAT_EQ(light.spotCutoff, c.cutoff);
        EXPECT_FLOAT_EQ(light.ambient.x, 0.5f);
    }
}

TEST(LightFile, MalformedItemLeavesTheRestAsTheyWere) {
    // The diffuse item breaks after two numbers: those two are kept, the
    // rest of the light keeps its defaults.
    const CZelvansLight light =
        Read("Name N\nType 12\nUser 1\nAmbient 0.5 0.5 0.5 1\nDiffuse 0.25 0.75 oops 1\nSpecular 0 0 0 0\n");
    EXPECT_EQ(light.type, 12u);
    EXPECT_FLOAT_EQ(light.ambient.x, 0.5f);
    EXPECT_FLOAT_EQ(light.diffuse.x, 0.25f);
    EXPECT_FLOAT_EQ(light.diffuse.y, 0.75f);
    EXPECT_FLOAT_EQ(light.diffuse.z, 1.0f);
    EXPECT_FLOAT_EQ(light.specular.x, 1.0f);
    EXPECT_FLOAT_EQ(light.spotCutoff, 180.0f);
}

TEST(LightFile, LongNameIsCutAndDoesNotShiftTheItems) {
    const std::string name(300, 'a');
    const CZelvansLight light = Read("Name " + name + "\nType 4\nUser 0\nAmbient 1 0 0 1\n");
    EXPECT_EQ(std::string(light.name), std::string(63, 'a'));
    EXPECT_EQ(light.type, 4u);
    EXPECT_FLOAT_EQ(light.ambient.x, 1.0f);
    EXPECT_FLOAT_EQ(light.lightPosition.w, 1.0f);  // the type alone sets w
}

// Every prefix of a valid file reads without fault; the fields read so far
// match the full file's and nothing past them changes.
TEST(LightFile, TruncationSweep) {
    const std::string text = kSpotFile;
    const CZelvansLight full = Read(text);
    for (std::size_t n = 0; n <= text.size(); ++n) {
        std::vector<char> bytes(text.begin(), text.begin() + static_cast<long>(n));
        CZelvansLight light(LIGHT_COLORS_ONLY, "");
        zelvans::ReadLightText(light, bytes.data(), bytes.size());
        SCOPED_TRACE(n);
        ASSERT_LE(std::strlen(light.name), 63u);
        // Each value is either still the default or the full file's value
        // (a number cut short may read as a prefix of itself, so only the
        // last value read is exempt; it is always followed by a newline here).
        const CZelvansLight fresh(LIGHT_COLORS_ONLY, "");
        const float* got = &light.ambient.x;
        const float* want = &full.ambient.x;
        const float* initial = &fresh.ambient.x;
        const std::size_t count = (sizeof(CZelvansLight) - offsetof(CZelvansLight, ambient)) / sizeof(float);
        int changedAndWrong = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (got[i] != initial[i] && got[i] != want[i]) ++changedAndWrong;
        }
        ASSERT_LE(changedAndWrong, 1);
    }
    // A whole file gives the whole light.
    EXPECT_FLOAT_EQ(full.spotExponent, 3.0f);
}

TEST(LightFile, LoadFromFileOpensOrFails) {
    const std::string path = TempPath("spot.light");
    ASSERT_TRUE(WriteFileBytes(path, std::vector<unsigned char>(kSpotFile, kSpotFile + sizeof kSpotFile - 1)));
    CZelvansLight light(LIGHT_COLORS_ONLY, "");
    EXPECT_EQ(light.LoadFromFile(path.c_str()), ZELVANS_OK);
    EXPECT_STREQ(light.name, "Lamp");
    EXPECT_EQ(light.LoadFromFile(TempPath("missing.light").c_str()), ZELVANS_FAIL);
    EXPECT_EQ(light.LoadFromFile(nullptr), ZELVANS_FAIL);
}

TEST(WorldLights, MissingFileFailsAndAddsNothing) {
    CZelvansWorld world;
    CZelvansLight* light = nullptr;
    EXPECT_EQ(world.AddLight(TempPath("nowhere.light").c_str(), &light), ZELVANS_FAIL);
    EXPECT_EQ(light, nullptr);
    EXPECT_EQ(world.numLights, 0u);
    EXPECT_EQ(world.lights[0], nullptr);
    EXPECT_EQ(world.AddLight(nullptr, &light), ZELVANS_FAIL);
    EXPECT_EQ(world.numLights, 0u);

    const std::string path = TempPath("lamp.light");
    ASSERT_TRUE(WriteFileBytes(path, std::vector<unsigned char>(kSpotFile, kSpotFile + sizeof kSpotFile - 1)));
    EXPECT_EQ(world.AddLight(path.c_str(), &light), ZELVANS_OK);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(world.lights[0], light);
    EXPECT_STREQ(light->name, "Lamp");
}

TEST(WorldLights, CapacityRemovalAndLookup) {
    CZelvansWorld world;
    CZelvansLight* none = nullptr;
    EXPECT_EQ(world.GetLight(&none), ZELVANS_FAIL);
    const char* names[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const char* name : names) ASSERT_EQ(world.AddLight(LIGHT_POINT, name), ZELVANS_OK);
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
    EXPECT_EQ(world.RemoveLight("fILL"), ZELVANS_OK);
    EXPECT_EQ(world.lights[0], first);
    EXPECT_EQ(world.lights[1], third);
    EXPECT_EQ(world.lights[2], nullptr);
    EXPECT_EQ(world.numLights, 2u);
}

}  // namespace
