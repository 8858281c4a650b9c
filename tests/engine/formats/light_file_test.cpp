// The light file: items, type rules, bad and cut files, and loading by path.
#include <zelvans/light.h>
#include <zelvans/result.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "formats/light_file.h"
#include "light_fixture.h"
#include "test_paths.h"

namespace {

using zelvans::testing::TempPath;
using zelvans::testing::WriteFileBytes;

std::string LightFile(const std::string& type, const std::string& position) {
    return "Name L\nType " + type + "\nUser 0\nAmbient 0.5 0.5 0.5 1\nDiffuse 1 1 1 1\nSpecular 1 1 1 1\n" +
           "Position " + position +
           "\nConstant 2\nLinear 3\nQuadratic 4\nSpotDirection 1 0 0\nSpotCutoff 30\n" + "SpotExponent 7\n";
}

CZelvansLight Read(const std::string& text) {
    CZelvansLight light(LIGHT_COLORS_ONLY, "");
    zelvans::ReadLightText(light, text.data(), text.size());
    return light;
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
        float x, w;      // lightPosition after reading
        float constant;  // constantAttenuation
        float cutoff;    // spotCutoff
    };
    const Case cases[] = {
        {"1", "5 6 7 1", 0.0f, 0.0f, 1.0f, 180.0f},     // colours only: items 7+ ignored
        {"2", "5 6 7 1", 5.0f, 0.0f, 1.0f, 180.0f},     // directional: w forced to 0
        {"4", "5 6 7 0", 5.0f, 1.0f, 2.0f, 180.0f},     // point: w forced to 1
        {"8", "5 6 7 0.5", 5.0f, 0.5f, 2.0f, 30.0f},    // spot: keeps w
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
    ASSERT_TRUE(
        WriteFileBytes(path, std::vector<unsigned char>(kSpotFile, kSpotFile + sizeof kSpotFile - 1)));
    CZelvansLight light(LIGHT_COLORS_ONLY, "");
    EXPECT_EQ(light.LoadFromFile(path.c_str()), ZELVANS_OK);
    EXPECT_STREQ(light.name, "Lamp");
    EXPECT_EQ(light.LoadFromFile(TempPath("missing.light").c_str()), ZELVANS_FAIL);
    EXPECT_EQ(light.LoadFromFile(nullptr), ZELVANS_FAIL);
}

}  // namespace
