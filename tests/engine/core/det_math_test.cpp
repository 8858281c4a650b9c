// The simulation's own inverse trigonometry against the C library's
// double-precision functions (which round almost exactly): a sweep of ratios in
// every quadrant, then the special values whose results IEEE 754 fixes. (Its
// sine and cosine are SinCosMany's portable path, tested with posing.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "math/det_math.h"

namespace {

namespace det = zelvans::det;

// Floats apart, counted along the number line (-0 and +0 are one apart).
std::int64_t UlpsApart(float a, float b) {
    const auto ordered = [](float f) {
        std::int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? -static_cast<std::int64_t>(i & 0x7FFFFFFF) - 1 : static_cast<std::int64_t>(i);
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

float Exact(double v) {
    return static_cast<float>(v);
}

TEST(DetMath, Atan2IsWithinOneUlpInEveryQuadrant) {
    for (int i = -300; i <= 300; ++i)
        for (int j = -300; j <= 300; ++j) {
            const float y = static_cast<float>(i) * 0.37f + 1e-3f * static_cast<float>(j % 5);
            const float x = static_cast<float>(j) * 0.41f - 1e-3f * static_cast<float>(i % 3);
            const float got = det::Atan2(y, x), want = Exact(std::atan2(static_cast<double>(y), x));
            ASSERT_LE(UlpsApart(got, want), 1) << y << ", " << x;
        }
    for (float y = 1e-30f; y < 1e30f; y *= 3.7f) {  // tiny and huge ratios
        ASSERT_LE(UlpsApart(det::Atan2(y, 1.0f), Exact(std::atan2(static_cast<double>(y), 1.0))), 1) << y;
        ASSERT_LE(UlpsApart(det::Atan2(1.0f, -y), Exact(std::atan2(1.0, -static_cast<double>(y)))), 1) << y;
    }
}

TEST(DetMath, Atan2SpecialValuesAreTheLibrarys) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, 1e-40f, -3e38f};
    for (const float y : values)
        for (const float x : values) {
            const float want = std::atan2(y, x), got = det::Atan2(y, x);
            EXPECT_LE(UlpsApart(got, want), 1) << y << ", " << x;
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << y << ", " << x;
        }
    EXPECT_TRUE(std::isnan(det::Atan2(std::nanf(""), 1.0f)));
    EXPECT_TRUE(std::isnan(det::Atan2(1.0f, std::nanf(""))));
}

TEST(DetMath, AcosIsWithinOneUlpOnItsDomainAndNaNOutside) {
    for (int i = -100000; i <= 100000; ++i) {
        const float x = static_cast<float>(i) / 100000.0f;
        ASSERT_LE(UlpsApart(det::Acos(x), Exact(std::acos(static_cast<double>(x)))), 1) << x;
    }
    EXPECT_EQ(det::Acos(1.0f), 0.0f);
    EXPECT_EQ(det::Acos(-1.0f), Exact(3.141592653589793));
    EXPECT_TRUE(std::isnan(det::Acos(1.0000001f)));
    EXPECT_TRUE(std::isnan(det::Acos(-2.0f)));
    EXPECT_TRUE(std::isnan(det::Acos(std::nanf(""))));
}

}  // namespace
