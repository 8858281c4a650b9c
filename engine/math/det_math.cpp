#include "math/det_math.h"

#include <cmath>
#include <cstdint>

// Nothing here calls the C library's transcendental functions: only + - * /
// and sqrt, which IEEE 754 rounds the same everywhere, and -ffp-contract=off
// keeps the compiler from fusing a product and a sum where the target could.

namespace zelvans::det {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTanEighthPi = 0.41421356237309503;

// atan(t) for t in [0, 1]. Above tan(pi/8) by atan(t) = pi/4 + atan((t-1)/(t+1)),
// then the series t - t^3/3 + t^5/5 - ... to t^25: on |t| <= tan(pi/8) what it
// leaves out is below 2e-12, far under a float's last place.
double AtanUnit(double t) {
    double base = 0.0;
    if (t > kTanEighthPi) {
        base = kPi / 4.0;
        t = (t - 1.0) / (t + 1.0);
    }
    const double z = t * t;
    double sum = 0.0;
    for (int k = 12; k >= 0; --k) {
        const double term = (k % 2 == 0 ? 1.0 : -1.0) / static_cast<double>(2 * k + 1);
        sum = sum * z + term;
    }
    return base + sum * t;
}

// std::atan2's cases (signed zeros, infinities, NaN) in double.
double Atan2Double(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    double a;
    if (std::isinf(ax) && std::isinf(ay)) {
        a = kPi / 4.0;
    } else if (ax == 0.0 && ay == 0.0) {
        a = 0.0;
    } else if (ay <= ax) {
        a = AtanUnit(ay / ax);
    } else {
        a = kPi / 2.0 - AtanUnit(ax / ay);
    }
    if (std::signbit(x)) a = kPi - a;
    return std::copysign(a, y);
}

}  // namespace

// The vector paths of math/sin_cos.cpp do exactly this arithmetic, operation
// for operation, so that poses come out the same whichever path runs.
//
// x = q * pi/2 + r with |r| <= pi/4: pi/2 in three parts, the first two short
// enough that q times them is exact for |q| below 2^13, then polynomials for
// sin and cos on r, swapped and signed by the quadrant q mod 4. Angles beyond
// kLargestReduced are first brought into [-pi, pi] in double precision (the
// library's sine is not the same on every processor either); infinities and
// NaN give NaN.
void SinCos(float x, float* sine, float* cosine) {
    if (!(std::fabs(x) <= kLargestReduced)) {
        if (!std::isfinite(x)) {
            *sine = *cosine = x - x;
            return;
        }
        x = static_cast<float>(std::remainder(static_cast<double>(x), 6.283185307179586));
    }
    const float q = x * 0.63661977236758134f;  // 2/pi
    // Round half away from zero by truncation, whatever the rounding mode.
    const std::int32_t quadrant = static_cast<std::int32_t>(q + std::copysign(0.5f, x));
    const float n = static_cast<float>(quadrant);
    float r = x - n * 1.5703125f;
    r = r - n * 4.837512969970703125e-4f;
    r = r - n * 7.54978995489188216e-8f;
    const float z = r * r;

    float s = -1.9515295891e-4f * z + 8.3321608736e-3f;
    s = s * z + -1.6666654611e-1f;
    s = s * z * r + r;
    float c = 2.443315711809948e-5f * z + -1.388731625493765e-3f;
    c = c * z + 4.166664568298827e-2f;
    c = c * z * z;
    c = (c - z * 0.5f) + 1.0f;

    // Odd quadrants swap the two; quadrants 2 and 3 negate the sine, 1 and 2
    // the cosine.
    const bool swap = (quadrant & 1) != 0;
    const float sinR = swap ? c : s, cosR = swap ? s : c;
    *sine = (quadrant & 2) != 0 ? -sinR : sinR;
    *cosine = ((quadrant + 1) & 2) != 0 ? -cosR : cosR;
}

float Sin(float x) {
    float s, c;
    SinCos(x, &s, &c);
    return s;
}

float Cos(float x) {
    float s, c;
    SinCos(x, &s, &c);
    return c;
}

float Atan2(float y, float x) {
    return static_cast<float>(Atan2Double(y, x));
}

float Acos(float x) {
    const double d = x;
    // sin of the angle; NaN outside [-1, 1].
    return static_cast<float>(Atan2Double(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

}  // namespace zelvans::det
