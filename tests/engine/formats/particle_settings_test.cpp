// The particle settings file: writing, reading back, and bad or cut files.
#include <zelvans/particles.h>
#include <zelvans/result.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/particle_settings.h"
#include "test_paths.h"

namespace {

using zelvans::testing::TempPath;

// Gives every settings field a non-zero value and sets each vector's fourth component to zero;
// most values differ from one another, so fields that get swapped in writing or reading usually
// show up as a mismatch.
void FillSettings(CZelvansParticleSystem& s) {
    s.colorStart.SetValue(0.25f, 0.5f, 0.75f, 0.0f);
    s.colorEnd.SetValue(1.0f, 0.125f, 0.0f, 0.0f);
    s.colorVariation.SetValue(0.1f, 0.2f, 0.3f, 0.0f);
    s.alphaStart = 1.0f;
    s.alphaEnd = 0.5f;
    s.alphaVariation = 0.01f;
    s.sizeStart = 2.0f;
    s.sizeEnd = 3.0f;
    s.sizeVariation = 0.5f;
    s.speedStart = 7.0f;
    s.speedVariation = 1.5f;
    s.lifeStart = 4.0f;
    s.lifeVariation = 0.75f;
    s.gravityStart.SetValue(0.1f, -1.0f, 0.2f, 0.0f);
    s.gravityEnd.SetValue(0.3f, -2.0f, 0.4f, 0.0f);
    s.gravityVariation = 0.05f;
    s.particlesPerSec = 250;
}

// Compares through two parallel pointer tables, so both tables must list the same members in the
// same order, because entry i of one is checked against entry i of the other. Only some vector
// components are listed, such as x and z of colorVariation and y of gravityStart.
void ExpectSameSettings(const CZelvansParticleSystem& a, const CZelvansParticleSystem& b) {
    const float* fa[] = {&a.colorStart.x,    &a.colorStart.y,  &a.colorStart.z,     &a.colorEnd.x,
                         &a.colorEnd.y,      &a.colorEnd.z,    &a.colorVariation.x, &a.colorVariation.z,
                         &a.alphaStart,      &a.alphaEnd,      &a.alphaVariation,   &a.sizeStart,
                         &a.sizeEnd,         &a.sizeVariation, &a.speedStart,       &a.speedVariation,
                         &a.lifeStart,       &a.lifeVariation, &a.gravityStart.y,   &a.gravityEnd.z,
                         &a.gravityVariation};
    const float* fb[] = {&b.colorStart.x,    &b.colorStart.y,  &b.colorStart.z,     &b.colorEnd.x,
                         &b.colorEnd.y,      &b.colorEnd.z,    &b.colorVariation.x, &b.colorVariation.z,
                         &b.alphaStart,      &b.alphaEnd,      &b.alphaVariation,   &b.sizeStart,
                         &b.sizeEnd,         &b.sizeVariation, &b.speedStart,       &b.speedVariation,
                         &b.lifeStart,       &b.lifeVariation, &b.gravityStart.y,   &b.gravityEnd.z,
                         &b.gravityVariation};
    // The table has 21 entries, and the index streamed on failure names the one that differs. The
    // 1e-6 tolerance absorbs values that are not exact in binary: 0.01 is written as "0.010000"
    // and comes back as the nearest float, not bit for bit.
    for (std::size_t i = 0; i < sizeof fa / sizeof fa[0]; ++i) EXPECT_NEAR(*fa[i], *fb[i], 1e-6) << i;
    EXPECT_EQ(a.particlesPerSec, b.particlesPerSec);
}

// The settings file is a text file: on Windows its lines end in CR LF, which
// the reader takes as well. Compared here with plain line ends.
std::vector<unsigned char> SettingsFileBytes(const std::string& path) {
    std::vector<unsigned char> bytes = zelvans::testing::ReadFileBytes(path);
#if defined(_WIN32)
    // Removing every CR lets the newline count and the substring checks below hold on every
    // platform.
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
#endif
    return bytes;
}

TEST(ParticleSettings, RoundTripAndLineFormat) {
    CZelvansParticleSystem written("w");
    FillSettings(written);
    const std::string path = TempPath("sparks.txt");
    ASSERT_EQ(written.SaveSetting(path.c_str()), ZELVANS_OK);
    const std::vector<unsigned char> bytes = SettingsFileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // rfind with start position 0 returns 0 only when the text begins with the needle, so this is
    // a prefix check. It also fixes the format: the name, two spaces, then six decimals, so 0.25
    // becomes "0.250000".
    EXPECT_EQ(text.rfind("ColorRedStart  0.250000\nColorRedEnd  1.000000\n", 0), 0u);
    // The integer field is written without decimals, and as the last line it is followed by a
    // newline.
    EXPECT_NE(text.find("\nGravityVariation  0.050000\nParticlesPerSec  250\n"), std::string::npos);
    // Each line ends in '\n', so 27 newlines means exactly 27 lines, with ParticlesPerSec last as
    // the previous check shows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 27);

    CZelvansParticleSystem read("r");
    ASSERT_EQ(read.LoadSetting(path.c_str()), ZELVANS_OK);
    ExpectSameSettings(written, read);
    // Nothing in the file touches spread, so this passes only while construction leaves it at 100.
    EXPECT_FLOAT_EQ(read.spread, 100.0f);  // not in the file

    // A path that does not exist makes the load return ZELVANS_FAIL.
    EXPECT_EQ(read.LoadSetting(TempPath("none.txt").c_str()), ZELVANS_FAIL);
    // The directory "no/such" is never created, so opening the file for writing fails.
    EXPECT_EQ(written.SaveSetting(TempPath("no/such/dir.txt").c_str()), ZELVANS_FAIL);
}

// Lines are taken by position, not by name: "A 0.5" lands in colorStart.x, and the ninth line "I
// 1" lands in colorVariation.z. The tenth line, "AlphaStart x", has no number, so reading stops
// there.
TEST(ParticleSettings, MalformedValueStopsTheReading) {
    CZelvansParticleSystem system("s");
    system.alphaStart = 9.0f;
    system.particlesPerSec = 5;
    const std::string text = "A 0.5\nB 0.25\nC 0.125\nD 1\nE 1\nF 1\nG 1\nH 1\nI 1\nAlphaStart x\nK 3\n";
    zelvans::ReadParticleSettings(system, text.data(), text.size());
    EXPECT_FLOAT_EQ(system.colorStart.x, 0.5f);
    EXPECT_FLOAT_EQ(system.colorVariation.z, 1.0f);
    // The failed line leaves alphaStart at the 9 set above.
    EXPECT_FLOAT_EQ(system.alphaStart, 9.0f);
    // alphaEnd keeps the value it had after construction, because the reader never got to the line
    // after the bad one.
    EXPECT_FLOAT_EQ(system.alphaEnd, 0.0f);
    // The "K 3" line is after the stop, so the value set before reading stays.
    EXPECT_EQ(system.particlesPerSec, 5);
}

// Feeds the reader every prefix of a real file, from empty to whole. Each prefix is an exact-size
// vector, so reading past it would go outside the buffer.
TEST(ParticleSettings, TruncationSweep) {
    CZelvansParticleSystem written("w");
    FillSettings(written);
    const std::string path = TempPath("sweep.txt");
    ASSERT_EQ(written.SaveSetting(path.c_str()), ZELVANS_OK);
    const std::vector<unsigned char> bytes = SettingsFileBytes(path);
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        std::vector<char> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        CZelvansParticleSystem system("t");
        zelvans::ReadParticleSettings(system, prefix.data(), prefix.size());
        // The last field is read only once its whole line is there.
        if (n + 1 < bytes.size()) {
            ASSERT_NE(system.particlesPerSec, 250) << n;
        }
    }
    CZelvansParticleSystem whole("t");
    std::vector<char> all(bytes.begin(), bytes.end());
    // With the whole file, every compared field must come back as written.
    zelvans::ReadParticleSettings(whole, all.data(), all.size());
    ExpectSameSettings(written, whole);
}

}  // namespace
